/*
 * Turns a tag's value into a filled bar that grows from a zero point between a minimum and a
 * maximum. BargraphFactory::Create checks a parsed record, picks the Bargraph<T> for the tag's
 * type and then installs the geometry parts, without which no bar can be placed. On drawing, the
 * typed class converts range, zero point and value into pixel offsets, and the untyped base turns
 * these into rectangles and paints them. Colour and blinking come from a separate comparison with
 * the tag's high and low limits. A value change invalidates the area, and the geometry is worked
 * out anew at the next draw.
 */
#include <bargraph/Bargraph.h>

#include <controls/DrawFilter.h>
#include <controls/HalfSecondTicker.h>
#include <controls/LimitBindings.h>

#include <render/GraphicsFacade.h>
#include <services/LogSetup.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Controls {

namespace {

// Assembles the bytes lowest first, so 78 56 34 12 reads as 0x12345678 whatever the byte order of
// the host. The index is not checked: at + 3 must stay below BargraphRecord::Size.
uint32_t Get32(const std::array<uint8_t, BargraphRecord::Size>& b, size_t at)
{
    return uint32_t{b[at]} | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) |
           (uint32_t{b[at + 3]} << 24);
}

uint16_t Get16(const std::array<uint8_t, BargraphRecord::Size>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

void FillRect(const CGUIRect& rect, uint32_t colour)
{
    Rnd::GraphicsFacade::Gfx().DrawFilledRect(rect.GetX1(), rect.GetY1(), rect.GetX2(),
                                              rect.GetY2(), colour, 1.0f);
}

} // namespace

// Reads the fields at fixed offsets without judging them; direction and scale position are checked
// later, in BargraphFactory::Create.
BargraphRecord BargraphRecord::Parse(std::span<const uint8_t> bytes)
{
    // The zero-filled copy lets a short record be read like a full one: bytes past its end count
    // as 0, and bytes beyond Size are dropped.
    std::array<uint8_t, Size> b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), Size), b.begin());
    BargraphRecord r;
    r.tag = Get32(b, 0);
    r.direction = b[4];
    r.scalePosition = b[5];
    r.divisions = b[6];
    r.scaleColour = Get32(b, 8);
    r.background = Get32(b, 12);
    r.colourAbove = Get32(b, 16);
    r.colourWithin = Get32(b, 20);
    r.colourBelow = Get32(b, 24);
    r.keyboard = Get16(b, 28);
    r.blinkFlags = b[30];
    r.rangeFlags = b[31];
    r.minimum = Get32(b, 32);
    r.zero = Get32(b, 36);
    r.maximum = Get32(b, 40);
    r.formatEntry = Get16(b, 44);
    return r;
}

// Rounds an offset to a whole pixel by adding 0.5 and cutting off the fraction: 12.5 gives 13,
// 12.4 gives 12. An infinite offset ends at the limit with its sign kept.
float BarPixel(double x)
{
    // std::clamp does not bound a NaN, and converting one to an integer is undefined, so it is
    // caught first.
    if (std::isnan(x))
        return 0;
    // Far beyond any screen, and still inside a 32-bit integer after the rounding.
    constexpr double Limit = 2.0e9;
    const auto f = static_cast<float>(std::clamp(x, -Limit, Limit));
    return static_cast<float>(static_cast<int32_t>(f + 0.5f));
}

// Signed subtraction could overflow for a range as wide as int64_t itself, so the smaller number
// is taken from the larger as unsigned and the sign put back: (100, -100) gives 200, (-10, 0)
// gives -10.
double RangeSpan(int64_t max, int64_t min)
{
    // The unsigned difference is exact; only its sign needs care.
    if (max >= min)
        return static_cast<double>(static_cast<uint64_t>(max) - static_cast<uint64_t>(min));
    return -static_cast<double>(static_cast<uint64_t>(min) - static_cast<uint64_t>(max));
}

// blinkFlags has one bit per range: 0x01 above, 0x02 within, 0x04 below. A value of 0x05 blinks
// outside the limits and stays steady between them.
BargraphBase::BargraphBase(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                           const ItemHead& head, std::unique_ptr<Tag::ValueFormatter> binding,
                           const BargraphRecord& record)
    : Button(parent, host, head, std::move(binding)), m_BlinkAbove((record.blinkFlags & 0x01) != 0),
      m_BlinkWithin((record.blinkFlags & 0x02) != 0), m_BlinkBelow((record.blinkFlags & 0x04) != 0),
      m_Background(record.background), m_ColourWithin(record.colourWithin),
      m_ColourBelow(record.colourBelow), m_ColourAbove(record.colourAbove),
      m_Direction(record.direction)
{
    // Without a keyboard the bargraph takes no input; no rule may enable it again.
    const bool noKeyboard = record.keyboard == BargraphRecord::NoKeyboard;
    SetDisabled(noKeyboard);
    SetForcedDisabled(noKeyboard);
}

BargraphBase::~BargraphBase() = default;

// Takes ownership of the four parts, which the factory makes once the bar exists. Until this has
// run, PlaceBar places nothing and DoDraw paints no scale.
void BargraphBase::InstallGeometry(std::unique_ptr<BargraphZeroLine> zeroLine,
                                   std::unique_ptr<BargraphBarArea> area,
                                   std::unique_ptr<BargraphDirection> direction,
                                   std::unique_ptr<BargraphScaleAbs> scale)
{
    m_ZeroLine = std::move(zeroLine);
    m_Area = std::move(area);
    m_DirectionObject = std::move(direction);
    m_Scale = std::move(scale);
}

// Scale and bar are laid out inside the frame, while the background fills the whole control.
// Without an appearance element the frame counts as 0.
CGUIRect BargraphBase::InsetRect() const
{
    const CGUIRect rect = GetAbsRect();
    const Element* appearance = GetAppearanceElement();
    const float frame = appearance != nullptr ? appearance->GetFrameWidth() : 0.0f;
    return CGUIRect(rect.GetX1() + frame, rect.GetY1() + frame, rect.GetX2() - frame,
                    rect.GetY2() - frame);
}

// zero and value are pixel offsets from the minimum's end, not tag values. The area part sets the
// bar's extent across, the direction part its extent along, and each keeps the other's
// coordinates.
void BargraphBase::PlaceBar(const CGUIRect& inset, float zero, float value, bool zeroLineVisible)
{
    m_ZeroLineVisible = zeroLineVisible;
    if (!m_Area || !m_DirectionObject || !m_ZeroLine)
        return;
    CGUIRect bar = inset;
    m_Area->Apply(bar, inset);
    m_DirectionObject->Place(bar, inset, zero, value);
    m_Bar = bar;
    // Comes last because the line is derived from the finished bar; the flag tells which end of
    // the bar is the zero point.
    m_ZeroLine->Place(m_Bar, value > zero);
}

// Only the sign of range counts. Colours and blink flags go through the same choice, the flags as
// 0 or 1.
uint32_t BargraphBase::Select(int range, uint32_t above, uint32_t within, uint32_t below) const
{
    return range > 0 ? above : range < 0 ? below : within;
}

void BargraphBase::UpdateBlink()
{
    auto& ticker = HalfSecondTicker::Shared();
    // Removing first keeps a bar that already blinks from being entered twice, and takes it out
    // once its range no longer blinks.
    ticker.Remove(this);
    if (IsRangeBlinking())
        ticker.Add(this);
}

// Paints from back to front: background, scale, bar, zero line, then the inherited Draw.
bool BargraphBase::DoDraw()
{
    if (!NeedsDrawing(*this))
        return false;
    const bool overridden = IsColourRuleActive();
    FillRect(GetAbsRect(), overridden ? GetRuleParameter() : m_Background);

    const CGUIRect inset = InsetRect();
    if (m_Scale)
        m_Scale->Draw(CGUIRect(inset.GetX1(), inset.GetY1(), inset.GetX2() - 1, inset.GetY2() - 1));

    // In the off phase of a blinking range the bar and zero line are left out while background and
    // scale stay. UpdateGeometry is not even called then; when it is called and fails, the bar is
    // left out too, so an outdated m_Bar is not painted.
    const bool offPhase = HalfSecondTicker::Shared().GetPhase();
    if (!(offPhase && IsRangeBlinking()) && UpdateGeometry()) {
        FillRect(m_Bar, overridden ? GetRuleParameter() : GetRangeColour());
        if (m_ZeroLineVisible && m_ZeroLine)
            m_ZeroLine->Draw();
    }
    Draw();
    return true;
}

template <class T>
Bargraph<T>::Bargraph(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                      std::unique_ptr<Tag::ValueFormatter> binding, const BargraphRecord& record)
    : BargraphBase(parent, host, head, std::move(binding), record)
{
    const Tag::ValueFormatter* formatter = GetBinding();
    // Null when there is no formatter or its value is not of type T. This has to be set before
    // SetFromDefinition, which reads the range through it.
    m_Value = dynamic_cast<Tag::NumericValue<T>*>(formatter ? formatter->GetValue() : nullptr);
    if ((record.rangeFlags & BargraphRecord::FromTagDefinition) != 0) {
        SetFromDefinition();
    } else {
        const uint8_t f = record.rangeFlags;
        SetHolder(m_Minimum, record.minimum, f & BargraphRecord::MinimumIsTag,
                  f & BargraphRecord::MinimumUnsigned);
        SetHolder(m_Maximum, record.maximum, f & BargraphRecord::MaximumIsTag,
                  f & BargraphRecord::MaximumUnsigned);
        SetHolder(m_Zero, record.zero, f & BargraphRecord::ZeroIsTag,
                  f & BargraphRecord::ZeroUnsigned);
    }
    // The high and low limits decide colour and blinking, not the bar's length. Where one of them
    // is itself a tag, it is attached here, and the destructor walks the same two entries to
    // detach it.
    if (m_Value != nullptr) {
        const auto& limits = m_Value->GetLimits();
        for (const auto* entry : {&limits.highLimit, &limits.lowLimit})
            if (entry->isValue && entry->value != nullptr)
                AttachTag(const_cast<Tag::NumericValue<T>*>(entry->value));
    }
}

template <class T> Bargraph<T>::~Bargraph()
{
    Detach(m_Minimum);
    Detach(m_Maximum);
    Detach(m_Zero);
    if (m_Value != nullptr) {
        const auto& limits = m_Value->GetLimits();
        for (const auto* entry : {&limits.highLimit, &limits.lowLimit})
            if (entry->isValue && entry->value != nullptr)
                DetachTag(const_cast<Tag::NumericValue<T>*>(entry->value));
    }
}

// A borrowed holder refers to a tag; one that owns a constant has nothing to detach. Reset comes
// last because the tag is reached through the holder.
template <class T> void Bargraph<T>::Detach(Tag::Value::OwnedPtr& holder)
{
    if (holder.IsBorrowed())
        DetachTag(holder.Get());
    holder.Reset();
}

// The 32 bits are either a tag's id or a constant. For a floating-point bar they are passed on in
// both readings, so 0x42C80000 also arrives as 100.0; the unsigned flag is used for integer types
// alone.
template <class T>
void Bargraph<T>::SetHolder(Tag::Value::OwnedPtr& holder, uint32_t field, bool isTag,
                            bool isUnsigned)
{
    if constexpr (std::is_floating_point_v<T>)
        SetBarLimitFromFloat(*this, holder, field, std::bit_cast<float>(field), isTag);
    else
        SetBarLimitFromId(*this, holder, field, isTag, isUnsigned);
}

template <class T> void Bargraph<T>::SetFromDefinition()
{
    // The three holders then stay empty, which UpdateGeometry reports.
    if (m_Value == nullptr)
        return;
    // Constants are kept as double or int64_t to suit the AsDouble and AsInt64 reads in
    // UpdateGeometry. For uint64_t, 18446744073709551615 becomes 9223372036854775807.
    const auto constant = [](T number) {
        if constexpr (std::is_floating_point_v<T>)
            return Tag::Value::Create<double>(static_cast<double>(number));
        else if constexpr (std::is_same_v<T, uint64_t>)
            // The largest numbers of an unsigned 64-bit tag are beyond the signed holder.
            return Tag::Value::Create<int64_t>(static_cast<int64_t>(
                std::min<uint64_t>(number, std::numeric_limits<int64_t>::max())));
        else
            return Tag::Value::Create<int64_t>(static_cast<int64_t>(number));
    };
    const auto take = [&](const Tag::LimitEntry<T>& entry, Tag::Value::OwnedPtr& holder) {
        if (entry.isValue && entry.value != nullptr)
            BindLimitTag(*this, holder, const_cast<Tag::NumericValue<T>*>(entry.value));
        else
            holder = constant(entry.constant);
    };
    const auto& limits = m_Value->GetLimits();
    take(limits.minimum, m_Minimum);
    take(limits.maximum, m_Maximum);
    // The tag's initial value serves as the zero point and is stored as a constant, not bound as a
    // tag.
    m_Zero = constant(m_Value->GetInitial());
}

// A value equal to a limit is still within: with limits 20 and 80, 80 gives 0 and 81 gives 1. A
// missing value and a floating-point NaN also give 0.
template <class T> int Bargraph<T>::Range() const
{
    if (m_Value == nullptr)
        return 0;
    const T value = m_Value->Get();
    if (value > m_Value->GetHighLimit())
        return 1;
    if (value < m_Value->GetLowLimit())
        return -1;
    return 0;
}

template <class T> bool Bargraph<T>::IsRangeBlinking() const
{
    return Select(Range(), m_BlinkAbove, m_BlinkWithin, m_BlinkBelow) != 0;
}

template <class T> uint32_t Bargraph<T>::GetRangeColour() const
{
    return Select(Range(), m_ColourAbove, m_ColourWithin, m_ColourBelow);
}

template <class T> bool Bargraph<T>::UpdateGeometry()
{
    if (!m_Minimum || !m_Maximum || !m_Zero || m_Value == nullptr) {
        // This runs on repeated draws, so the flag holds the message to one per bar.
        if (!m_MissingLogged)
            HALYARD_LOG(kc::Logger::Log::Error, "Bargraph")
                << "item " << GetItemNumber() << ": a range tag or the bound tag does not exist"
                << std::endl;
        m_MissingLogged = true;
        return false;
    }
    const CGUIRect inset = InsetRect();
    const bool vertical = IsVertical(static_cast<BarDirection>(m_Direction));
    const double length = vertical ? inset.GetHeight() : inset.GetWidth();
    const double value = m_Value->AsDouble();
    double zeroOffset = 0;
    double valueOffset = 0;
    double scale = 0;
    bool zeroLineVisible = false;
    if constexpr (std::is_floating_point_v<T>) {
        const double min = m_Minimum->AsDouble();
        const double max = m_Maximum->AsDouble();
        const double zero = m_Zero->AsDouble();
        // In halves: a tag without limits spans its whole type, and the span of a double's
        // lowest to its largest number is beyond a double.
        const double halfScale = length / (max / 2 - min / 2);
        // With length 200, range 0 to 100 and value 75, halfScale is 4, scale is 2 and the value's
        // offset is 37.5 * 4 = 150.
        scale = halfScale / 2;
        zeroOffset = halfScale * (zero / 2 - min / 2);
        valueOffset = (value / 2 - min / 2) * halfScale;
        zeroLineVisible = zero != min && zero != max;
    } else {
        const int64_t min = m_Minimum->AsInt64();
        const int64_t max = m_Maximum->AsInt64();
        const int64_t zero = m_Zero->AsInt64();
        // A minimum above the maximum works too, as the signs cancel: for length 200, minimum 100,
        // maximum 0 and value 75, the scale is -2 and the offset (75 - 100) * -2 = 50.
        scale = length / RangeSpan(max, min);
        zeroOffset = scale * RangeSpan(zero, min);
        valueOffset = (value - static_cast<double>(min)) * scale;
        // A zero point at either end of the range lies on the edge of the inset and gets no line.
        zeroLineVisible = zero != min && zero != max;
    }
    // Equal minimum and maximum divide by zero and end here without a bar. An infinite value
    // offset passes, as BarPixel bounds it.
    if (!std::isfinite(scale) || std::isnan(valueOffset) || std::isnan(zeroOffset))
        return false;
    m_ZeroPosition = BarPixel(zeroOffset);
    m_ValuePosition = BarPixel(valueOffset);
    PlaceBar(inset, m_ZeroPosition, m_ValuePosition, zeroLineVisible);
    return true;
}

template <class T> void Bargraph<T>::OnValueChanged(DataModel::DataAbs* changed)
{
    ValueControlBase::OnValueChanged(changed);
    InvalidateArea();
}

// The member definitions live in this source file, so other translation units link against these
// instantiations. A new tag type needs a line here and a case in BargraphFactory::Create.
template class Bargraph<signed char>;
template class Bargraph<short>;
template class Bargraph<int>;
template class Bargraph<int64_t>;
template class Bargraph<unsigned char>;
template class Bargraph<unsigned short>;
template class Bargraph<unsigned int>;
template class Bargraph<uint64_t>;
template class Bargraph<float>;
template class Bargraph<double>;

namespace {

template <class T>
std::unique_ptr<BargraphBase>
Make(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
     std::unique_ptr<Tag::ValueFormatter> binding, const BargraphRecord& record)
{
    return std::make_unique<Bargraph<T>>(parent, host, head, std::move(binding), record);
}

} // namespace

// Returns null for a missing binding or value and for a type outside the interval. Only after that
// does a bad direction or scale position throw, so an unsupported tag with a bad direction gives
// null, not an exception.
std::unique_ptr<BargraphBase> BargraphFactory::Create(CGUICompositeObject* parent,
                                                      SubscriptionHostAbs* host,
                                                      const ItemHead& head,
                                                      std::unique_ptr<Tag::ValueFormatter> binding,
                                                      const BargraphRecord& record)
{
    const Tag::Value* value = binding ? binding->GetValue() : nullptr;
    const int type = value != nullptr ? value->GetDataType() : Tag::Value::TypeNone;
    if (type < Tag::Value::TypeInt8 || type > Tag::Value::TypeDouble)
        return nullptr;
    if (record.direction > 3)
        throw std::logic_error("BargraphFactory: Invalid direction value");
    if (record.scalePosition > 2)
        throw std::logic_error("BargraphFactory: Invalid scale position value");
    std::unique_ptr<BargraphBase> bar;
    switch (type) {
    case Tag::Value::TypeInt8:
        bar = Make<signed char>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeInt16:
        bar = Make<short>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeInt32:
        bar = Make<int>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeInt64:
        bar = Make<int64_t>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeUInt8:
        bar = Make<unsigned char>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeUInt16:
        bar = Make<unsigned short>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeUInt32:
        bar = Make<unsigned int>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeUInt64:
        bar = Make<uint64_t>(parent, host, head, std::move(binding), record);
        break;
    case Tag::Value::TypeFloat:
        bar = Make<float>(parent, host, head, std::move(binding), record);
        break;
    // A type inside the interval without a case of its own would also land here; its value would
    // then fail the cast in the constructor and the bar would stay empty.
    default:
        bar = Make<double>(parent, host, head, std::move(binding), record);
        break;
    }
    const auto direction = static_cast<BarDirection>(record.direction);
    const auto scale = static_cast<BarScalePosition>(record.scalePosition);
    const bool vertical = IsVertical(direction);
    bar->InstallGeometry(MakeZeroLine(direction, record.scaleColour), MakeBarArea(vertical, scale),
                         MakeBarDirection(direction),
                         MakeBarScale(vertical, scale, record.divisions, record.scaleColour));
    return bar;
}

} // namespace Controls
