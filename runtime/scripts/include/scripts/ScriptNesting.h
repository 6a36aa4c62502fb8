// The process-wide depth of running script calls, bounded so that a script that calls itself
// ends with a message instead of exhausting the stack.
#pragma once

#include <cstdint>

namespace Scripting {

class ScriptNesting
{
public:
    static constexpr std::uint32_t MaxDepth = 64;

    // Enters one level unless MaxDepth levels run already; the level is left on destruction.
    ScriptNesting();
    ~ScriptNesting();
    ScriptNesting(const ScriptNesting&) = delete;
    ScriptNesting& operator=(const ScriptNesting&) = delete;

    bool Entered() const { return m_Entered; }
    // The level index this call got (the depth before it entered).
    std::uint32_t Level() const { return m_Level; }
    static std::uint32_t Depth();

private:
    bool m_Entered = false;
    std::uint32_t m_Level = 0;
};

} // namespace Scripting
