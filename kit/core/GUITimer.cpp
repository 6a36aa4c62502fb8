/*
 * Keeps one list of animation timers for the whole process, with at most one entry per animatable,
 * and calls DoAnimate on the due ones when Process runs. Process works from a snapshot and looks
 * each entry up again before running it, so a callback may add or remove timers, its own included.
 * Times are 32-bit millisecond ticks, compared by signed difference.
 */
#include <kit/GUITimer.h>

#include <platform/Clock.h>

#include <algorithm>

namespace {
bool IsDue(uint32_t now, uint32_t due)
{
    // The signed difference survives the wrap of the tick counter: now 5 and due 0xFFFFFFFE give
    // 7, so the entry is due. This holds while the two lie less than 2^31 ms apart, about 24 days.
    return static_cast<int32_t>(now - due) >= 0;
}
} // namespace

CGUIAnimatable::~CGUIAnimatable()
{
    // The list holds raw pointers, so an entry must not outlive its object.
    CGUITimer::Instance().RemoveAnimationCallback(this);
}

void CGUIAnimatable::StartAnimationTimer(uint32_t periodMs, bool oneShot)
{
    CGUITimer::Instance().AddAnimationCallback(periodMs, this, oneShot);
}

void CGUIAnimatable::StopAnimationTimer()
{
    CGUITimer::Instance().RemoveAnimationCallback(this);
}

bool CGUIAnimatable::IsAnimating() const
{
    return CGUITimer::Instance().IsAnimating(this);
}

CGUITimer& CGUITimer::Instance()
{
    // Never destroyed: animatables with static lifetime unregister during exit.
    static CGUITimer* timer = new CGUITimer();
    return *timer;
}

uint32_t CGUITimer::GetTime()
{
    return Platform::Clock().TickMs();
}

CGUITimer::Entry* CGUITimer::Find(const CGUIAnimatable* callback)
{
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                           [callback](const Entry& e) { return e.callback == callback; });
    return it == m_Entries.end() ? nullptr : &*it;
}

void CGUITimer::AddAnimationCallback(uint32_t periodMs, CGUIAnimatable* callback, bool oneShot)
{
    if (!callback)
        return;
    const uint32_t now = GetTime();
    // Registering again replaces the entry and restarts its period. The new generation makes a
    // running Process pass skip the entry it had collected before.
    Entry entry{callback, periodMs, now + periodMs, now, oneShot, ++m_Generation};
    if (Entry* existing = Find(callback))
        *existing = entry;
    else
        m_Entries.push_back(entry);
}

bool CGUITimer::RemoveAnimationCallback(CGUIAnimatable* callback)
{
    auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                           [callback](const Entry& e) { return e.callback == callback; });
    if (it == m_Entries.end())
        return false;
    m_Entries.erase(it);
    return true;
}

bool CGUITimer::IsAnimating(const CGUIAnimatable* callback) const
{
    return std::any_of(m_Entries.begin(), m_Entries.end(),
                       [callback](const Entry& e) { return e.callback == callback; });
}

void CGUITimer::Process()
{
    const uint32_t now = GetTime();
    struct Due
    {
        CGUIAnimatable* callback;
        uint64_t generation;
        uint32_t dueTick;
    };
    std::vector<Due> due;
    for (const Entry& e : m_Entries) {
        if (IsDue(now, e.dueTick))
            due.push_back({e.callback, e.generation, e.dueTick});
    }
    // Longest overdue first; equal due ticks keep their list order.
    std::stable_sort(due.begin(), due.end(), [now](const Due& a, const Due& b) {
        return static_cast<int32_t>(a.dueTick - now) < static_cast<int32_t>(b.dueTick - now);
    });
    for (const Due& d : due) {
        // Removed or re-registered by an earlier callback of this pass: not ours to run.
        Entry* e = Find(d.callback);
        if (!e || e->generation != d.generation)
            continue;
        const uint32_t elapsed = now - e->lastTick;
        CGUIAnimatable* callback = e->callback;
        // The entry is settled before DoAnimate runs, because the callback may change the vector
        // and leave e dangling. A one-shot is removed first so that its callback can register
        // again.
        if (e->oneShot) {
            RemoveAnimationCallback(callback);
        } else {
            e->lastTick = now;
            if (e->periodMs == 0) {
                e->dueTick = now;
            } else {
                // Missed periods are dropped but the rhythm is kept: due 1000, period 100 and now
                // 1250 give late 250 and a next due tick of 1300.
                const uint32_t late = now - e->dueTick;
                e->dueTick = now - (late % e->periodMs) + e->periodMs;
            }
        }
        callback->DoAnimate(elapsed);
    }
}

std::optional<uint32_t> CGUITimer::GetTimeToNextDue() const
{
    if (m_Entries.empty())
        return std::nullopt;
    const uint32_t now = GetTime();
    uint32_t best = UINT32_MAX;
    for (const Entry& e : m_Entries) {
        // Negative means overdue, reported as 0.
        const int32_t left = static_cast<int32_t>(e.dueTick - now);
        best = std::min<uint32_t>(best, left <= 0 ? 0u : static_cast<uint32_t>(left));
    }
    return best;
}
