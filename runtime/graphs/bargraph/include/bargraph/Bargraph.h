// The bargraph (item 1006): a numeric tag's value as a filled bar growing from a zero point in
// one of four directions, with an optional tick scale, a colour and blinking per range of the
// tag's limits, and the tag's keyboard as a button's input.
#pragma once

#include <bargraph/BargraphGeometry.h>

#include <controls/Button.h>

#include <tags/NumericValue.h>

#include <cstdint>
#include <memory>
#include <span>

namespace Controls {

// The 48-byte record that follows the item head; a short record reads as zero-filled.
struct BargraphRecord
{
    static constexpr size_t Size = 48;
    static constexpr uint16_t NoKeyboard = 0xFFFF;
    enum RangeFlag : uint8_t
    {
        MinimumIsTag = 0x01,
        MinimumUnsigned = 0x02,
        ZeroIsTag = 0x04,
        ZeroUnsigned = 0x08,
        MaximumIsTag = 0x10,
        MaximumUnsigned = 0x20,
        FromTagDefinition = 0x40,
    };

    static BargraphRecord Parse(std::span<const uint8_t> bytes);

    uint32_t tag = 0xFFFFFFFFu;
    uint8_t direction = 0;
    uint8_t scalePosition = 0;
    uint8_t divisions = 0;
    uint32_t scaleColour = 0;
    uint32_t background = 0;
    uint32_t colourAbove = 0;
    uint32_t colourWithin = 0;
    uint32_t colourBelow = 0;
    uint16_t keyboard = NoKeyboard;
    uint8_t blinkFlags = 0;
    uint8_t rangeFlags = 0;
    uint32_t minimum = 0;
    uint32_t zero = 0;
    uint32_t maximum = 0;
    uint16_t formatEntry = 0;
};

class BargraphBase : public Button
{
public:
    BargraphBase(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                 std::unique_ptr<Tag::ValueFormatter> binding, const BargraphRecord& record);
    ~BargraphBase() override;

    // The blink flag and the bar colour of the range the value lies in.
    virtual bool IsRangeBlinking() const = 0;
    virtual uint32_t GetRangeColour() const = 0;
    // The bar rectangle and the zero line from the current values; false when the range gives
    // no bar (equal or unreadable limits, a value that is not a number).
    virtual bool UpdateGeometry() = 0;

    // Blinking follows the value's range: the kit object is on the ticker only while it blinks.
    // Both refresh hooks of the control base come here.
    void UpdateBlink();
    void Refresh() override { UpdateBlink(); }
    void RestartBlinking() override { UpdateBlink(); }
    bool DoDraw() override;

    // Each replaces what the slot held.
    void InstallGeometry(std::unique_ptr<BargraphZeroLine> zeroLine,
                         std::unique_ptr<BargraphBarArea> area,
                         std::unique_ptr<BargraphDirection> direction,
                         std::unique_ptr<BargraphScaleAbs> scale);

    const CGUIRect& GetBarRect() const { return m_Bar; }
    bool IsZeroLineVisible() const { return m_ZeroLineVisible; }
    const BargraphZeroLine* GetZeroLine() const { return m_ZeroLine.get(); }
    uint8_t GetDirection() const { return m_Direction; }

protected:
    // The kit object's absolute rectangle inside the appearance element's frame.
    CGUIRect InsetRect() const;
    // Applies the three geometry objects in their order.
    void PlaceBar(const CGUIRect& inset, float zero, float value, bool zeroLineVisible);
    uint32_t Select(int range, uint32_t above, uint32_t within, uint32_t below) const;

    bool m_BlinkAbove;
    bool m_BlinkWithin;
    bool m_BlinkBelow;
    uint32_t m_Background;
    uint32_t m_ColourWithin;
    uint32_t m_ColourBelow;
    uint32_t m_ColourAbove;
    uint8_t m_Direction;

private:
    CGUIRect m_Bar;
    bool m_ZeroLineVisible = true;
    std::unique_ptr<BargraphZeroLine> m_ZeroLine;
    std::unique_ptr<BargraphBarArea> m_Area;
    std::unique_ptr<BargraphDirection> m_DirectionObject;
    std::unique_ptr<BargraphScaleAbs> m_Scale;
};

// One class per tag data type 3..12; T is the tag's value type.
template <class T> class Bargraph final : public BargraphBase
{
public:
    Bargraph(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
             std::unique_ptr<Tag::ValueFormatter> binding, const BargraphRecord& record);
    ~Bargraph() override;

    bool IsRangeBlinking() const override;
    uint32_t GetRangeColour() const override;
    bool UpdateGeometry() override;
    void OnValueChanged(DataModel::DataAbs* changed) override;

    const Tag::Value* GetMinimum() const { return m_Minimum.Get(); }
    const Tag::Value* GetMaximum() const { return m_Maximum.Get(); }
    const Tag::Value* GetZeroPoint() const { return m_Zero.Get(); }
    // The last positions UpdateGeometry computed, in pixels from the origin edge.
    float GetZeroPosition() const { return m_ZeroPosition; }
    float GetValuePosition() const { return m_ValuePosition; }

private:
    // 1 above the upper limit, -1 below the lower limit, 0 within (a limit itself is within).
    int Range() const;
    void SetHolder(Tag::Value::OwnedPtr& holder, uint32_t field, bool isTag, bool isUnsigned);
    void SetFromDefinition();
    void Detach(Tag::Value::OwnedPtr& holder);

    Tag::Value::OwnedPtr m_Minimum;
    Tag::Value::OwnedPtr m_Maximum;
    Tag::Value::OwnedPtr m_Zero;
    Tag::NumericValue<T>* m_Value = nullptr;
    float m_ZeroPosition = 0;
    float m_ValuePosition = 0;
    bool m_MissingLogged = false;
};
// Defined in Bargraph.cpp and instantiated there for the value types of tag data types 3..12.
extern template class Bargraph<signed char>;
extern template class Bargraph<short>;
extern template class Bargraph<int>;
extern template class Bargraph<int64_t>;
extern template class Bargraph<unsigned char>;
extern template class Bargraph<unsigned short>;
extern template class Bargraph<unsigned int>;
extern template class Bargraph<uint64_t>;
extern template class Bargraph<float>;
extern template class Bargraph<double>;

struct BargraphFactory
{
    // Null for a tag type without a bargraph (bool, string, none); a direction or scale position
    // out of range throws std::logic_error before anything is made.
    static std::unique_ptr<BargraphBase> Create(CGUICompositeObject* parent,
                                                SubscriptionHostAbs* host, const ItemHead& head,
                                                std::unique_ptr<Tag::ValueFormatter> binding,
                                                const BargraphRecord& record);
};

// The pixel position of a scaled value: rounded half up, truncated toward zero, clamped into
// what a 32-bit integer holds; NaN gives 0.
float BarPixel(double x);
// max - min as a double without 64-bit overflow.
double RangeSpan(int64_t max, int64_t min);

} // namespace Controls
