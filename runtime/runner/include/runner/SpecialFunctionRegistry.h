// The special-function registry as the runner GUI holds it, and the empty registry that stands
// in until special functions are registered.
#pragma once

#include <cstdint>
#include <string>

class SpecialFunctionRegistryAbs
{
public:
    virtual ~SpecialFunctionRegistryAbs() = default;
    // Runs a registered function; an unknown id is reported and ignored (false).
    virtual bool Execute(uint32_t id, const std::string& param1, const std::string& param2,
                         uint32_t caller, uint16_t value) = 0;
};

class EmptySpecialFunctionRegistry final : public SpecialFunctionRegistryAbs
{
public:
    bool Execute(uint32_t id, const std::string& param1, const std::string& param2, uint32_t caller,
                 uint16_t value) override;
};
