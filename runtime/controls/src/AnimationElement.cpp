/*
 * Plays a sequence of images inside a control, each shown for its own duration. SetAnimation fills
 * two parallel lists of images and durations, the first Draw requests the images and starts the
 * timer, and each DoAnimate call moves one frame on and restarts the timer. An optional tag starts
 * and stops playback through the observer. Stopping or hiding goes through Rewind before the timer
 * is stopped, and hiding also gives the images back until the next Draw.
 */
#include <controls/AnimationElement.h>
#include <controls/ControlBase.h>
#include <controls/SubscriptionHost.h>

#include <runner/RunnerGUI.h>

#include <render/GraphicsFacade.h>

#include <tags/Value.h>

#include <services/SystemMessages.h>

#include <kit/GUIObject.h>
#include <kit/GUIResourceManager.h>

#include <algorithm>

namespace Controls {

namespace {

constexpr int32_t AnimationElementKind = 4;
constexpr uint32_t NoPendingIntervalMs = 1000;

} // namespace

// Updates that arrive before the images are loaded are dropped without loss, because Draw asks
// ShouldRun itself when it loads them.
void AnimationElement::StartStopObserver::OnUpdate(DataModel::DataAbs*)
{
    if (m_Element.m_Enabled && m_Element.m_Loaded)
        m_Element.Run(m_Element.ShouldRun());
}

AnimationElement::AnimationElement(ControlBase* owner, Element* bound,
                                   const AnimationSettings& settings)
    : TimedElement(owner, bound, AnimationElementKind), m_Observer(*this)
{
    SetAnimation(settings);
}

AnimationElement::~AnimationElement()
{
    StopAnimationTimer();
    ReleaseFrames();
    DetachStartStop();
}

// Reads m_Owner whenever a tag is attached, so the owner must still be usable when the destructor
// gets here. The pointer is cleared even without a host, which makes a second call do nothing.
void AnimationElement::DetachStartStop()
{
    if (m_StartStop != nullptr && m_Owner->GetHost() != nullptr)
        m_Owner->GetHost()->RemoveSubscription(m_StartStop, &m_Observer);
    m_StartStop = nullptr;
}

void AnimationElement::SetAnimation(const AnimationSettings& settings)
{
    // The frames of the animation shown so far are not this one's: release them and start over.
    StopAnimationTimer();
    ReleaseFrames();
    m_Frame = 0;
    m_Counter = 0;
    m_Settings = settings;
    Relayout();
    // ReleaseFrames needed these ids to free the images, so the list may only be emptied after it.
    m_Images.clear();
    m_Durations.clear();
    RunnerGUI* runner = RunnerGUI::Instance();
    const AnimationEntry* entry =
        runner != nullptr ? runner->FindAnimation(settings.animationId) : nullptr;
    if (entry == nullptr) {
        SystemMessage::PostTextWithDetail("Animation not found. ID:",
                                          static_cast<int>(settings.animationId));
        return;
    }
    for (const AnimationEntry::Frame& frame : entry->frames) {
        m_Images.push_back(static_cast<uint32_t>(runner->GetImage(frame.imageNumber, false)));
        // Durations below ShortestFrameMs are raised to it, which bounds how often the timer can
        // fire.
        m_Durations.push_back(std::max(frame.durationMs, ShortestFrameMs));
    }
    if (!m_Durations.empty())
        m_Interval = m_Durations.front();
    DetachStartStop();
    if (settings.startStopTag != -1) {
        m_StartStop = m_Owner->AttachTagById(settings.startStopTag);
        if (m_StartStop != nullptr && m_Owner->GetHost() != nullptr)
            m_Owner->GetHost()->AddSubscription(m_StartStop, &m_Observer);
    }
}

// Without a tag, being enabled is enough. With one, a value of 5 runs the animation if
// RunsWhenTagTrue is set, and a value of 0 runs it if the flag is clear.
bool AnimationElement::ShouldRun() const
{
    if (!m_Enabled)
        return false;
    if (m_StartStop == nullptr)
        return true;
    const bool runsWhenTrue = (m_Settings.animationFlags & AnimationSettings::RunsWhenTagTrue) != 0;
    return (m_StartStop->AsDouble() != 0.0) == runsWhenTrue;
}

bool AnimationElement::Draw()
{
    // m_Loaded becomes true only with at least one image in the list, so the size() - 1 further
    // down cannot wrap around.
    if (!m_Loaded) {
        if (m_Images.empty())
            return false;
        for (uint32_t image : m_Images)
            CGUIResourceManager::Instance().RequestImageResource(static_cast<int32_t>(image));
        m_Loaded = true;
        if (ShouldRun() && !m_Durations.empty())
            StartAnimationTimer(m_Interval);
    }
    CGUIRect rect = InnerRect();
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    if ((m_Settings.options & AnimationSettings::NoBackground) == 0) {
        const uint32_t colour =
            m_Owner->IsColourRuleActive() ? m_Owner->GetRuleParameter() : m_Settings.background;
        Graphics::DrawRectangle(gfx, rect, ApplyElementAlpha(colour), 1.0f);
    }
    const auto image =
        static_cast<int32_t>(m_Images[std::min<size_t>(m_Frame, m_Images.size() - 1)]);
    PlaceImage(*this, rect, m_Settings.placement, image);
    PressedDimming dimming(*this);
    gfx.BlitImgRect(image, rect, m_Settings.placement != PlaceNatural, m_Alpha);
    return true;
}

// A repeatCount of 0 plays endlessly. With 3 frames and a repeatCount of 2, the sixth tick wraps
// to frame 0 for the second time and leaves the timer stopped, with the counter cleared for the
// next start.
void AnimationElement::DoAnimate(uint32_t)
{
    if (m_Durations.empty())
        return;
    ++m_Frame;
    if (m_Frame >= m_Durations.size()) {
        m_Frame = 0;
        if (m_Settings.repeatCount != 0)
            ++m_Counter;
    }
    if (m_Owner->GetOwner()->IsVisible())
        m_Owner->GetOwner()->InvalidateArea();
    // Each frame has its own duration, so the timer is set anew for every step.
    StopAnimationTimer();
    m_Interval = m_Durations[m_Frame];
    if (m_Settings.repeatCount != 0 && m_Counter >= m_Settings.repeatCount) {
        m_Counter = 0;
        return;
    }
    StartAnimationTimer(m_Interval);
}

// Must run while the timer is still going: with StopKeepsTiming the current frame stays and the
// remaining time becomes the next interval, or 1000 ms if nothing is pending. Otherwise playback
// returns to the first frame, with a redraw only if another one was showing.
void AnimationElement::Rewind()
{
    if (m_Settings.animationFlags & AnimationSettings::StopKeepsTiming) {
        m_Interval = CGUITimer::Instance().GetTimeToNextDue().value_or(NoPendingIntervalMs);
        return;
    }
    const bool moved = m_Frame != 0;
    m_Frame = 0;
    if (!m_Durations.empty())
        m_Interval = m_Durations.front();
    if (moved)
        m_Owner->GetOwner()->InvalidateArea();
}

void AnimationElement::Run(bool start)
{
    if (!m_Loaded)
        return;
    if (start) {
        StartAnimationTimer(m_Interval);
        return;
    }
    Rewind();
    StopAnimationTimer();
    m_Counter = 0;
}

void AnimationElement::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    Run(enabled);
}

// The m_Loaded test pairs each request made in Draw with one release, so repeated calls do not
// free an image twice.
void AnimationElement::ReleaseFrames()
{
    if (!m_Loaded)
        return;
    for (uint32_t image : m_Images)
        CGUIResourceManager::Instance().FreeImageResource(static_cast<int32_t>(image));
    m_Loaded = false;
}

void AnimationElement::OnScreenHidden()
{
    Rewind();
    StopAnimationTimer();
    m_Counter = 0;
    ReleaseFrames();
}

} // namespace Controls
