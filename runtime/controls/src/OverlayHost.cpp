/*
 * Keeps one process-wide host pointer, not owned, null until Install sets it.
 */
#include <controls/OverlayHost.h>

namespace Controls {

namespace {
OverlayHostAbs* g_Host = nullptr;
}

OverlayHostAbs* OverlayHostAbs::Instance()
{
    return g_Host;
}

void OverlayHostAbs::Install(OverlayHostAbs* host)
{
    g_Host = host;
}

} // namespace Controls
