// The project's script engine as special functions start its scripts.
#pragma once

#include <cstdint>

namespace SF {

class ScriptRunnerAbs
{
public:
    virtual ~ScriptRunnerAbs() = default;
    virtual bool Execute(std::uint16_t script, std::uint32_t first, std::uint32_t second) = 0;
};

} // namespace SF
