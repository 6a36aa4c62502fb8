// The gauge (item 1017): a tag's value as a needle turning over a circular scale, with a scale
// arc, three range arcs for the tag's limits, up to three tick sets, scale labels and a value
// text beside the hub. Type 1 has a drawn frame as background, type 2 a picture.
#pragma once

#include <gauge/GaugeLayout.h>
#include <gauge/GaugeNeedle.h>
#include <gauge/GaugeScale.h>
#include <gauge/LineList.h>

#include <controls/ObjectControl.h>
#include <controls/TextElement.h>

#include <tags/FormatTable.h>
#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Controls {

class EllipseShape;
class StateButtonBase;
class TextControl;

// The record that follows the item head: 184 bytes (type 1) or 200 (type 2); a short record
// reads as zero-filled.
struct GaugeRecord
{
    static constexpr size_t Size = 200;
    enum LimitFlag : uint8_t
    {
        MinimumIsTag = 0x01,
        MaximumIsTag = 0x02,
        MinimumUnsigned = 0x04,
        MaximumUnsigned = 0x08,
        OwnLimits = 0x10,
    };
    struct TickSet
    {
        bool shown = false;
        uint8_t length = 0;
        uint8_t width = 0;
        uint32_t colour = 0;
        float step = 0;
    };

    static GaugeRecord Parse(std::span<const uint8_t> bytes);

    uint32_t tag = 0;
    uint8_t limitFlags = 0;
    uint16_t formatEntry = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    float startAngle = 0;
    float sweepAngle = 0;
    uint8_t direction = 0;
    bool scaleArcShown = false;
    uint8_t scaleArcWidth = 0;
    uint32_t scaleArcColour = 0;
    uint8_t rangeWidth = 0;
    bool rangesOutside = false;
    std::array<bool, 3> rangeShown{};
    std::array<uint32_t, 3> rangeColours{};
    float labelStep = 0;
    std::array<uint8_t, 24> labelFormat{};
    bool labelsShown = false;
    bool labelsOutside = false;
    int8_t labelDistance = 0;
    std::array<TickSet, 3> ticks{};
    bool ticksOutside = false;
    bool valueTextShown = false;
    uint8_t valueTextPosition = 0;
    uint8_t valueTextLabel = 0;
    std::array<uint8_t, 24> valueTextFormat{};
    NeedleHubRecord hub;
    NeedleStyleRecord needle;
    uint32_t frameColour = 0;
    std::array<uint8_t, 28> image{};
};

// What the item reader turns the record's text and image blocks into.
struct GaugeLooks
{
    TextFormatRecord labelFormat;
    TextFormatRecord valueTextFormat;
    // The background element of a type-2 gauge (the picture); null: the frame of type 1. May
    // throw: the gauge then keeps its parts hidden.
    std::function<std::unique_ptr<Element>(ControlBase&)> picture;
};

class GaugeBase : public CompositeControl
{
public:
    ~GaugeBase() override;

    // Recomputes the whole geometry and places every part.
    void Relayout();

    void SetWidth(eC_Value width) override;
    void SetHeight(eC_Value height) override;
    void OnValueChanged(DataModel::DataAbs* changed) override;

    const GaugeLayout& GetLayout() const { return m_Layout; }
    GaugeNeedle* GetNeedle() const { return m_Needle; }
    EllipseShape* GetRangeArc(size_t index) const { return m_RangeArcs[index]; }
    EllipseShape* GetScaleArc() const { return m_ScaleArc; }
    StateButtonBase* GetValueText() const { return m_ValueText; }
    const std::vector<TextControl*>& GetLabels() const { return m_Labels; }
    size_t GetTickSetCount() const { return m_TickSets.size(); }
    LineList* GetTickList(size_t index) const { return m_TickSets[index].lines; }
    uint32_t GetRelayoutCount() const { return m_Relayouts; }

    // Typed parts: the value side of the gauge (one class per tag type).
    virtual bool IsScaleValid() const = 0;
    virtual float GetNeedleAngle() const = 0;
    virtual bool AreRangesValid() const = 0;
    virtual GaugeRangeAngles<double> GetRangeAngles() const = 0;
    virtual void MeasureLabels() = 0;
    virtual void MeasureValueText() = 0;
    virtual void BuildLabels() = 0;
    virtual void DrawTicks(size_t set) = 0;
    // The label formatter's value (0 of the arithmetic type) and kind (13 integer, 0 float).
    virtual Tag::Value::OwnedPtr NewLabelValue() const = 0;
    virtual uint8_t LabelFormatKind() const = 0;
    // Whether the data object is that of the bound tag's upper- or lower-limit tag.
    virtual bool IsLimitTagData(const DataModel::DataAbs* changed) const = 0;

protected:
    struct TickSetEntry
    {
        LineList* lines;
        float length;
        float step;
    };

    GaugeBase(CGUICompositeObject* parent, SubscriptionHostAbs* host,
              const Tag::FormatTable* formats, const ItemHead& head, const GaugeRecord& record,
              const GaugeLooks& looks);

    // Background, then the parts; run once by the factory.
    void Appearance(const ItemHead& head, const GaugeLooks& looks);
    void Build();
    void DrawAllTicks();
    void PlaceRangeArcs();
    void UpdateRanges();
    void PlaceScaleArc();
    void PlaceNeedle();
    void UpdateNeedle();
    void PlaceValueText();
    void UpdateValueText();
    float FrameWidth() const;
    // Measures one number as the formatter of the kind would write it; grows width and height.
    void Extend(float& width, float& height, FontResource_t font, uint8_t kind, uint16_t entry,
                uint8_t labelPosition, Tag::Value::OwnedPtr number) const;
    // The data object of a handle that borrows a tag, else null.
    static const DataModel::DataAbs* TagData(const Tag::Value::OwnedPtr& handle);

    GaugeRecord m_Record;
    Tag::Value::OwnedPtr m_Maximum;
    Tag::Value::OwnedPtr m_Minimum;
    std::unique_ptr<Tag::ValueFormatter> m_LabelFormatter;
    // Handed to the value text control when it is made.
    std::unique_ptr<Tag::ValueFormatter> m_ValueFormatter;
    std::array<EllipseShape*, 3> m_RangeArcs{};
    EllipseShape* m_ScaleArc = nullptr;
    GaugeNeedle* m_Needle = nullptr;
    StateButtonBase* m_ValueText = nullptr;
    std::vector<TextControl*> m_Labels;
    std::vector<TickSetEntry> m_TickSets;
    GaugeLayout m_Layout;
    const Tag::FormatTable* m_Formats;
    TextFormatRecord m_LabelFormat;
    TextFormatRecord m_ValueTextFormat;
    Tag::Value* m_Tag = nullptr;
    uint32_t m_Relayouts = 0;
    uint8_t m_ValueLabelPosition = 4;
    bool m_Built = false;
    bool m_BackgroundFailed = false;

    friend struct GaugeFactory;
};

template <class T> class TypedGauge final : public GaugeBase
{
public:
    // double for the 32-bit integers, float for the others.
    using Arithmetic = std::conditional_t<std::is_same_v<T, int> || std::is_same_v<T, unsigned int>,
                                          double, float>;

    TypedGauge(CGUICompositeObject* parent, SubscriptionHostAbs* host,
               const Tag::FormatTable* formats, const ItemHead& head, const GaugeRecord& record,
               const GaugeLooks& looks);
    ~TypedGauge() override;

    bool IsScaleValid() const override;
    float GetNeedleAngle() const override;
    bool AreRangesValid() const override;
    GaugeRangeAngles<double> GetRangeAngles() const override;
    void MeasureLabels() override;
    void MeasureValueText() override;
    void BuildLabels() override;
    void DrawTicks(size_t set) override;
    Tag::Value::OwnedPtr NewLabelValue() const override;
    uint8_t LabelFormatKind() const override { return std::is_floating_point_v<T> ? 0 : 13; }
    bool IsLimitTagData(const DataModel::DataAbs* changed) const override;

    GaugeTicks<Arithmetic> ComputeTicks(Arithmetic step, float radius) const;
    const Tag::Value* GetMinimumHandle() const { return m_Minimum.Get(); }
    const Tag::Value* GetMaximumHandle() const { return m_Maximum.Get(); }

private:
    void Bind();
    void SetUpLimits();
    // False when a handle holds nothing (a limit tag that does not exist).
    bool Scale(GaugeScale<Arithmetic>& scale) const;
    static Arithmetic Read(const Tag::Value& value);
    void AddLimitsOf(const Tag::Value& tag, float& width, float& height) const;
    Tag::NumericValue<T>* Typed() const { return static_cast<Tag::NumericValue<T>*>(m_Tag); }
};

struct GaugeFactory
{
    // Null for a tag that does not exist or a type without a gauge (bool, uint64, double,
    // string).
    static std::unique_ptr<GaugeBase> Create(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                             const Tag::FormatTable* formats, const ItemHead& head,
                                             const GaugeRecord& record, const GaugeLooks& looks);
    static std::unique_ptr<GaugeBase>
    CreateWithImage(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                    const Tag::FormatTable* formats, const ItemHead& head,
                    const GaugeRecord& record, const GaugeLooks& looks);
};

} // namespace Controls
