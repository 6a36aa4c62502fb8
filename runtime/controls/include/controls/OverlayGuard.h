// Held while something the runtime lays over the front screen (the system-message banner) is up:
// when it goes, the screen's video and overlay-sensitive content are switched on again through
// the deferred calls, unless the content was replaced meanwhile and the guard detached.
#pragma once

namespace Tiller::Utility {
class DeferredCallQueue;
}

namespace Controls {

class OverlayGuard
{
public:
    static constexpr int RestoreVideoHandler = 6;
    static constexpr int RestoreContentHandler = 7;

    // Either may be null: without a queue nothing is restored.
    OverlayGuard(Tiller::Utility::DeferredCallQueue* calls, void* screen);
    ~OverlayGuard();
    OverlayGuard(const OverlayGuard&) = delete;
    OverlayGuard& operator=(const OverlayGuard&) = delete;

    void Detach() { m_Detached = true; }
    bool IsDetached() const { return m_Detached; }

private:
    Tiller::Utility::DeferredCallQueue* m_Calls;
    void* m_Screen;
    bool m_Detached = false;
};

} // namespace Controls
