/*
 * Holds one program-wide root pointer without owning it; it stays null until Install sets it, so
 * callers must test it.
 */
#include <screens/ScreenRoot.h>

namespace Screens {

namespace {
ScreenRootAbs* g_Root = nullptr;
}

ScreenRootAbs* ScreenRootAbs::Instance()
{
    return g_Root;
}

void ScreenRootAbs::Install(ScreenRootAbs* root)
{
    g_Root = root;
}

} // namespace Screens
