// The animation element: the frames of a project animation shown one after the other on the kit
// timer, optionally started and stopped by a tag and limited to a number of runs.
#pragma once

#include <controls/ImageHelpers.h>

#include <tags/UpdateObserver.h>

#include <cstdint>
#include <vector>

namespace Tag {
class Value;
}

namespace Controls {

struct AnimationSettings
{
    enum Options : uint8_t
    {
        NoBackground = 0x04,
    };
    enum AnimationFlags : uint8_t
    {
        IsAnimation = 0x01,
        // A stop keeps the frame and takes the kit timer's next pending interval.
        StopKeepsTiming = 0x02,
        // The start/stop tag runs the animation while true; without the bit, while false.
        RunsWhenTagTrue = 0x04,
    };

    uint32_t animationId = 0;
    uint8_t options = 0;
    uint32_t background = 0xFFC0C0C0u;
    uint8_t placement = PlaceStretched;
    uint8_t animationFlags = 0;
    uint16_t repeatCount = 0; // 0 endless
    int32_t startStopTag = -1;
};

class AnimationElement final : public TimedElement
{
public:
    static constexpr uint32_t ShortestFrameMs = 50;

    AnimationElement(ControlBase* owner, Element* bound, const AnimationSettings& settings);
    ~AnimationElement() override;

    // Looks the animation up; an unknown one is reported and changes nothing.
    void SetAnimation(const AnimationSettings& settings);
    bool ShouldRun() const;
    bool Draw() override;
    void DoAnimate(uint32_t elapsedMs) override;
    void Run(bool start);
    void SetEnabled(bool enabled);
    void OnScreenHidden() override;

    uint32_t GetNaturalWidth(int32_t imageId) const override { return GetImageWidth(imageId); }
    uint32_t GetNaturalHeight(int32_t imageId) const override { return GetImageHeight(imageId); }
    uint16_t GetFrame() const { return m_Frame; }
    uint32_t GetInterval() const { return m_Interval; }
    const std::vector<uint32_t>& GetFrameImages() const { return m_Images; }
    const std::vector<uint32_t>& GetDurations() const { return m_Durations; }
    bool IsLoaded() const { return m_Loaded; }

private:
    class StartStopObserver final : public Tag::UpdateObserver
    {
    public:
        explicit StartStopObserver(AnimationElement& element) : m_Element(element) {}
        void OnUpdate(DataModel::DataAbs*) override;

    private:
        AnimationElement& m_Element;
    };

    void ReleaseFrames();
    void Rewind();
    void DetachStartStop();

    AnimationSettings m_Settings;
    uint16_t m_Frame = 0;
    std::vector<uint32_t> m_Images;
    std::vector<uint32_t> m_Durations;
    Tag::Value* m_StartStop = nullptr;
    uint32_t m_Interval = 0;
    bool m_Enabled = false;
    bool m_Loaded = false;
    StartStopObserver m_Observer;
};

} // namespace Controls
