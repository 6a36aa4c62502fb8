#include <controls/OverlayGuard.h>

#include <services/DeferredCallQueue.h>

namespace Controls {

// The screens have no video or overlay-sensitive content of their own yet, so taking the guard
// switches nothing off; its end still asks for both to be restored.
OverlayGuard::OverlayGuard(Tiller::Utility::DeferredCallQueue* calls, void* screen)
    : m_Calls(calls), m_Screen(screen)
{}

OverlayGuard::~OverlayGuard()
{
    if (m_Detached || m_Calls == nullptr)
        return;
    m_Calls->Post(RestoreVideoHandler, m_Screen, 0);
    m_Calls->Post(RestoreContentHandler, m_Screen, 0);
}

} // namespace Controls
