// The vertical marker of a trend graph: it stands at one sample, shows its time in the ruler
// texts and a save-time tag, follows drags, special-function moves and an enable tag.
#pragma once

#include <trend/GraphPieces.h>

#include <graphs/ConstDynamic.h>
#include <tags/UpdateObserver.h>

#include <cstdint>

namespace Controls {
class SubscriptionHostAbs;
}

namespace Graphs {

class GraphAxis;
class GraphDataSource;

// The graph item's ruler settings.
struct RulerSettings
{
    enum Mode : std::uint8_t
    {
        Always = 0,
        None = 1,
        ByEnableTag = 2,
    };
    std::uint8_t mode = Always;
    std::uint32_t enableTagId = 0xFFFFFFFF;
    std::uint32_t saveTimeTagId = 0xFFFFFFFF; // all bits set: none
    std::uint8_t width = 1;
    std::uint32_t colour = 0xFF000000u;
};

class GraphRuler final : public Tag::UpdateObserver, public GraphDrawable, public GraphInputHandler
{
public:
    static constexpr std::uint32_t kPressedColour = 0xFF800000u;

    // `interval` is the sample period in milliseconds; the ruler hits a sample within half of
    // it. Throws Exception("Graph ruler: Enable tag not found") or ("... Save time tag not
    // found") for tag ids that `tags` does not know.
    GraphRuler(const RulerSettings& settings, std::uint64_t interval, bool timeValued,
               GraphControlAbs& control, Controls::SubscriptionHostAbs* observers,
               GraphAxis& timeAxis, const GraphDataSource& data, const TagFinder& tags);
    ~GraphRuler() override;

    // The sample whose time is nearest to `time`, or -1 when none lies within the tolerance
    // (twice the tolerance past the oldest sample). -1 for a time that is not finite.
    std::int32_t FindSample(double time) const;
    void SetBand(float width);
    void SetPosition(double time);
    void MoveByFraction(double fraction);
    void MoveOneSample(bool towardsNewer);
    void ToOldest();
    void ToNewest();
    void UpdateTexts();

    // GraphDrawable
    void Update(const CGUIRect& outer, const CGUIRect& inner, const CGUIRect& plot,
                const CGUIRect& relativePlot) override;
    bool Draw(std::uint32_t visibleCount, std::uint32_t visibleIndex, const CGUIRect& outer,
              const CGUIRect& inner, const CGUIRect& plot, const CGUIRect& relativePlot) override;

    // GraphInputHandler
    bool OnPress(float x, float y) override;
    bool OnRelease(float x, float y) override;
    bool OnCancel(float x, float y) override { return OnRelease(x, y); }
    // dx: the fraction of the visible range moved since the last event.
    bool OnDrag(double dx, double dy, float x, float y, bool gesture) override;
    bool OnFlick(float, float, int, float, float) override { return m_Pressed; }

    void OnUpdate(DataModel::DataAbs* data) override;

    bool IsVisible() const { return m_Visible; }
    bool IsBand() const { return m_Band; }
    bool IsPressed() const { return m_Pressed; }
    bool IsForceUpdate() const { return m_ForceUpdate; }
    void SetForceUpdate(bool on) { m_ForceUpdate = on; }
    double GetPosition() const { return m_Position; }
    std::int32_t GetSampleIndex() const { return m_SampleIndex; }
    float GetLineWidth() const { return m_LineWidth; }

private:
    void KeepVisible();
    double TimeOf(std::int32_t index) const;
    // Snaps the position to the time of its sample, when it has one.
    void Snap();

    bool m_Visible = false;
    bool m_Band = false;
    bool m_Dirty = true;
    Tag::Value* m_EnableTag = nullptr;
    Tag::Value* m_SaveTimeTag = nullptr;
    std::uint32_t m_Colour;
    float m_LineWidth;
    float m_PressedWidth;
    GraphControlAbs& m_Control;
    Controls::SubscriptionHostAbs* m_Observers;
    double m_Position = 0;
    double m_Tolerance;
    bool m_Pressed = false;
    bool m_ForceUpdate = false;
    bool m_TimeValued;
    GraphAxis& m_TimeAxis;
    const GraphDataSource& m_Data;
    std::int32_t m_SampleIndex = -1;
};

} // namespace Graphs
