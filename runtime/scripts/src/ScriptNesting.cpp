#include <scripts/ScriptNesting.h>

namespace Scripting {

namespace {

// GUI thread only, like every script run.
std::uint32_t g_Depth = 0;

} // namespace

ScriptNesting::ScriptNesting() : m_Level(g_Depth)
{
    if (g_Depth < MaxDepth) {
        ++g_Depth;
        m_Entered = true;
    }
}

ScriptNesting::~ScriptNesting()
{
    if (m_Entered) {
        --g_Depth;
    }
}

std::uint32_t ScriptNesting::Depth()
{
    return g_Depth;
}

} // namespace Scripting
