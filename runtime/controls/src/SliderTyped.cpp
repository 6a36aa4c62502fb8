/*
 * Converts between a tag's value and the slider's integer position for each numeric type.
 * UpdateRange combines the configured range with the bound value's own limits and derives a scale;
 * SetPositionFromValue and WriteValue then use that minimum and scale in opposite directions.
 * Changes to the bound tag, the working value or a limit tag arrive in OnValueChanged, which
 * refreshes the working value or the range and moves the knob. CreateSlider picks the type from
 * the binding and installs the action that repositions the knob. The range must be set before a
 * position can be.
 */
#include <controls/Slider.h>

#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace Controls {

namespace {

// Half a unit and a little more, so that .5 rounds away from zero despite binary fractions.
constexpr double RoundingHalf = 0.50001;

double Round(double number)
{
    return std::trunc(number > 0 ? number + RoundingHalf
                                 : (number < 0 ? number - RoundingHalf : number));
}

// Converts without leaving T's range, since casting an out-of-range double to an integer is
// undefined. For signed char, 200 becomes 127 and -200 becomes -128; NaN becomes 0.
template <class T> T Saturate(double number)
{
    if (std::isnan(number))
        return T{};
    if (number <= static_cast<double>(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    // The comparison includes equality because the largest 64-bit integers round up when converted
    // to double, to a number that no longer fits T.
    if (number >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(number);
}

// Integer sliders round to the nearest position, floating-point ones cut off the fraction.
int32_t ToPosition(double number, bool rounded)
{
    return Saturate<int32_t>(rounded ? Round(number) : std::trunc(number));
}

// Null if the value is null or holds a type other than T.
template <class T> Tag::NumericValue<T>* Numeric(Tag::Value* value)
{
    return dynamic_cast<Tag::NumericValue<T>*>(value);
}

// The number a constant range end of the settings stands for: signed or unsigned 32-bit for the
// integers (saturated to T), a 32-bit float for float and double.
template <class T> double SettingsNumber(int32_t setting)
{
    if constexpr (std::is_floating_point_v<T>) {
        float number = 0;
        static_assert(sizeof number == sizeof setting);
        // The setting's 32 bits are copied, not converted, because they are the bit pattern of a
        // float.
        std::memcpy(&number, &setting, sizeof number);
        return number;
    } else if constexpr (std::is_signed_v<T>) {
        return static_cast<double>(Saturate<T>(static_cast<double>(setting)));
    } else {
        // Going through uint32_t first makes a setting of -1 count as 4294967295, which saturates
        // to 255 for unsigned char.
        return static_cast<double>(
            Saturate<T>(static_cast<double>(static_cast<uint32_t>(setting))));
    }
}

} // namespace

// Puts a newly created value into the pointer, in contrast to the range ends that borrow a tag.
template <class T> void SetConstantValue(Tag::Value::OwnedPtr& pointer, T number)
{
    pointer = Tag::Value::Create<T>(number);
}

// Rounds for integers because dividing a position by the scale seldom gives a whole number: 5130 /
// 200 + 10 is 35.65 and becomes 36.
template <class T> T TypedSlider<T>::FromPosition(double number)
{
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(number);
    else
        return Saturate<T>(Round(number));
}

template <class T>
TypedSlider<T>::TypedSlider(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                            const ItemHead& head, std::unique_ptr<Tag::ValueFormatter> binding,
                            const SliderSettings& settings, const AppearanceSettings& appearance)
    : Slider(parent, host, head, std::move(binding), settings, appearance)
{
    auto* pool = Tag::ValueManager::Instance();
    Tag::Value* minTag = nullptr;
    Tag::Value* maxTag = nullptr;
    // With the flag set, the setting is the id of a tag and not a number.
    if (settings.flags & SliderSettings::MinimumIsTag)
        minTag = pool->Find(static_cast<uint32_t>(settings.minimum));
    if (settings.flags & SliderSettings::MaximumIsTag)
        maxTag = pool->Find(static_cast<uint32_t>(settings.maximum));
    m_Bound = GetBinding() != nullptr ? GetBinding()->GetValue() : nullptr;
    if (auto* bound = Numeric<T>(m_Bound)) {
        // The bound value's own limits may be tags too. They are followed even when the range
        // comes from the settings, since UpdateRange narrows the range to them.
        const auto& limits = bound->GetLimits();
        if (limits.minimum.isValue)
            m_MinimumTag = const_cast<Tag::NumericValue<T>*>(limits.minimum.value);
        if (limits.maximum.isValue)
            m_MaximumTag = const_cast<Tag::NumericValue<T>*>(limits.maximum.value);
    }
    // This flag takes precedence: the minimum and maximum of the settings are then not used for
    // the range.
    if (settings.flags & SliderSettings::RangeFromTagLimits) {
        RangeFromValueLimits();
    } else {
        RangeEnd(m_RangeMin, minTag, settings.minimum, true, m_MinIsTag);
        RangeEnd(m_RangeMax, maxTag, settings.maximum, false, m_MaxIsTag);
        // An end flagged as a tag that does not exist stands for the value's own limit.
        if ((settings.flags & SliderSettings::MinimumIsTag) && minTag == nullptr)
            SetConstantValue<double>(m_RangeMin, std::numeric_limits<double>::lowest());
        if ((settings.flags & SliderSettings::MaximumIsTag) && maxTag == nullptr)
            SetConstantValue<double>(m_RangeMax, std::numeric_limits<double>::max());
    }
    // Has to run before Layout, whose SetPositionFromValue does nothing while the span is 0.
    UpdateRange();
    if (m_MinimumTag != nullptr)
        AttachTag(m_MinimumTag);
    if (m_MaximumTag != nullptr)
        AttachTag(m_MaximumTag);
    Layout();
}

// Lets a range end either borrow a tag, which is also attached so that its changes move the range,
// or own a constant. The flag it sets tells the destructor which ends to detach.
template <class T>
void TypedSlider<T>::RangeEnd(Tag::Value::OwnedPtr& end, Tag::Value* tag, int32_t setting, bool,
                              bool& isTag)
{
    if (tag != nullptr) {
        end = Tag::Value::OwnedPtr::Borrow(tag);
        AttachTag(tag);
        isTag = true;
        return;
    }
    SetConstantValue<double>(end, SettingsNumber<T>(setting));
}

template <class T> void TypedSlider<T>::RangeFromValueLimits()
{
    auto* bound = Numeric<T>(m_Bound);
    if (bound == nullptr) {
        // The widest possible range, for a bound value that is not numeric of type T and so offers
        // no limits.
        SetConstantValue<double>(m_RangeMin, std::numeric_limits<double>::lowest());
        SetConstantValue<double>(m_RangeMax, std::numeric_limits<double>::max());
        return;
    }
    const auto take = [this](const Tag::LimitEntry<T>& entry, Tag::Value::OwnedPtr& end,
                             bool& isTag) {
        if (entry.isValue && entry.value != nullptr) {
            // This limit tag may be the same one the constructor attaches as m_MinimumTag or
            // m_MaximumTag. Each attachment has its own detach in the destructor, so the two stay
            // balanced.
            auto* tag = const_cast<Tag::NumericValue<T>*>(entry.value);
            end = Tag::Value::OwnedPtr::Borrow(tag);
            AttachTag(tag);
            isTag = true;
        } else {
            SetConstantValue<T>(end, entry.constant);
        }
    };
    take(bound->GetLimits().minimum, m_RangeMin, m_MinIsTag);
    take(bound->GetLimits().maximum, m_RangeMax, m_MaxIsTag);
}

// The tags are detached while the range ends still point to them; clearing the ends first would
// lose the pointers DetachTag needs.
template <class T> TypedSlider<T>::~TypedSlider()
{
    if (m_MinIsTag)
        DetachTag(m_RangeMin.Get());
    if (m_MaxIsTag)
        DetachTag(m_RangeMax.Get());
    if (m_MinimumTag != nullptr)
        DetachTag(m_MinimumTag);
    if (m_MaximumTag != nullptr)
        DetachTag(m_MaximumTag);
    m_RangeMin = Tag::Value::OwnedPtr();
    m_RangeMax = Tag::Value::OwnedPtr();
}

// Works out minimum, maximum, scale and widget range anew, so it has to run after a change to any
// of the limits. The knob is not moved here; callers follow it with SetPositionFromValue or
// Layout.
template <class T> void TypedSlider<T>::UpdateRange()
{
    m_Min = m_RangeMin ? m_RangeMin->AsDouble() : 0;
    m_Max = m_RangeMax ? m_RangeMax->AsDouble() : 0;
    if (auto* bound = Numeric<T>(m_Bound)) {
        // The bound value's limits can only narrow the range: settings of 0 to 500 on a tag
        // limited to 10 to 110 give 10 to 110.
        m_Min = std::max(m_Min, static_cast<double>(bound->GetMinimum()));
        m_Max = std::min(m_Max, static_cast<double>(bound->GetMaximum()));
    }
    m_Scale = ComputeScale(m_Min, m_Max);
    const int32_t n = ToPosition((m_Max - m_Min) * m_Scale, !std::is_floating_point_v<T>);
    CGUIRange& range = GetWidget().GetRange();
    // At least one position is kept, so equal or reversed ends do not leave an empty range. For 10
    // to 110 at scale 200 there are 20000.
    range.SetRange(0, std::max(n, 1));
    m_KitSpan = static_cast<double>(range.GetSpan());
    range.SetInverted(GetOrientation() == SliderSettings::VerticalMinBottom ||
                      GetOrientation() == SliderSettings::HorizontalMinRight);
}

// Moves the widget and the knob to the working value: with minimum 10 and scale 200, a value of 35
// is position 5000. Without a working value, 0 is used.
template <class T> void TypedSlider<T>::SetPositionFromValue()
{
    if (m_KitSpan == 0)
        return;
    Tag::Value* working = GetWorkingValue();
    const double value = working != nullptr ? working->AsDouble() : 0;
    const int32_t p = ToPosition((value - m_Min) * m_Scale, !std::is_floating_point_v<T>);
    GetWidget().SetValue(p);
    PlaceKnob();
}

// Reads the widget's position back into the working value and, if asked, passes it on to the bound
// tag.
template <class T> void TypedSlider<T>::WriteValue(bool write)
{
    Tag::Value* working = GetWorkingValue();
    if (working == nullptr)
        return;
    const T v = FromPosition(GetWidget().GetValue() / m_Scale + m_Min);
    working->Set(v);
    // Moves the widget onto the value as T can hold it: position 5130 became 36 in an integer
    // slider with minimum 10 and scale 200, so the widget goes to 5200.
    SetPositionFromValue();
    if (write && m_Bound != nullptr)
        working->AssignTo(*m_Bound);
}

template <class T> void TypedSlider<T>::OnValueChanged(DataModel::DataAbs* changed)
{
    Tag::Value* working = GetWorkingValue();
    Tag::Value* bound = GetBinding() != nullptr ? GetBinding()->GetValue() : nullptr;
    if (bound != nullptr && changed == bound->GetData()) {
        // The copy has to precede the action, which places the knob from the working value and not
        // from the tag.
        if (working != nullptr)
            bound->AssignTo(*working);
        RunValueChangeAction();
    } else if (working != nullptr && changed == working->GetData()) {
        RunValueChangeAction();
    }
    const auto dataOf = [](const Tag::Value* value) {
        return value != nullptr ? value->GetData() : nullptr;
    };
    // Absent tags yield null data, so without this check a null argument would match them and
    // count as a range change.
    if (changed != nullptr &&
        (changed == dataOf(m_RangeMin.Get()) || changed == dataOf(m_RangeMax.Get()) ||
         changed == dataOf(m_MinimumTag) || changed == dataOf(m_MaximumTag))) {
        UpdateRange();
        SetPositionFromValue();
    }
    ControlBase::OnValueChanged(changed);
}

// Skipped while the slider's owner is invisible.
void NotifyAction::Execute()
{
    if (m_Slider != nullptr && !m_Slider->GetOwner()->IsInvisible())
        m_Slider->SetPositionFromValue();
}

namespace {

template <class T>
Slider* Make(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
             std::unique_ptr<Tag::ValueFormatter> binding, const SliderSettings& settings,
             const AppearanceSettings& appearance)
{
    return new TypedSlider<T>(parent, host, head, std::move(binding), settings, appearance);
}

} // namespace

// Returns null, and the binding is destroyed, if it has no value or a type without a case here,
// such as bool. Otherwise the caller gets a new slider by raw pointer.
Slider* CreateSlider(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                     std::unique_ptr<Tag::ValueFormatter> binding, const SliderSettings& settings,
                     const AppearanceSettings& appearance)
{
    if (binding == nullptr || binding->GetValue() == nullptr)
        return nullptr;
    Slider* slider = nullptr;
    // The type is read before a case moves the binding away; afterwards the binding parameter is
    // empty.
    switch (binding->GetValue()->GetDataType()) {
    case Tag::Value::TypeInt8:
        slider = Make<signed char>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeInt16:
        slider = Make<short>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeInt32:
        slider = Make<int>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeInt64:
        slider = Make<int64_t>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeUInt8:
        slider = Make<unsigned char>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeUInt16:
        slider = Make<unsigned short>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeUInt32:
        slider = Make<unsigned int>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeUInt64:
        slider = Make<uint64_t>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeFloat:
        slider = Make<float>(parent, host, head, std::move(binding), settings, appearance);
        break;
    case Tag::Value::TypeDouble:
        slider = Make<double>(parent, host, head, std::move(binding), settings, appearance);
        break;
    default:
        return nullptr;
    }
    // Installed only now, when the typed object is complete, and run once to show the initial
    // value.
    slider->SetValueChangeAction(std::make_unique<NotifyAction>(slider));
    slider->RunValueChangeAction();
    return slider;
}

// The template members are defined in this source file, so other files can link only to the types
// instantiated here. A new type needs a line here as well as a case in CreateSlider.
template class TypedSlider<signed char>;
template class TypedSlider<short>;
template class TypedSlider<int>;
template class TypedSlider<int64_t>;
template class TypedSlider<unsigned char>;
template class TypedSlider<unsigned short>;
template class TypedSlider<unsigned int>;
template class TypedSlider<uint64_t>;
template class TypedSlider<float>;
template class TypedSlider<double>;
template void SetConstantValue<double>(Tag::Value::OwnedPtr&, double);
template void SetConstantValue<signed char>(Tag::Value::OwnedPtr&, signed char);
template void SetConstantValue<short>(Tag::Value::OwnedPtr&, short);
template void SetConstantValue<int>(Tag::Value::OwnedPtr&, int);
template void SetConstantValue<int64_t>(Tag::Value::OwnedPtr&, int64_t);
template void SetConstantValue<unsigned char>(Tag::Value::OwnedPtr&, unsigned char);
template void SetConstantValue<unsigned short>(Tag::Value::OwnedPtr&, unsigned short);
template void SetConstantValue<unsigned int>(Tag::Value::OwnedPtr&, unsigned int);
template void SetConstantValue<uint64_t>(Tag::Value::OwnedPtr&, uint64_t);
template void SetConstantValue<float>(Tag::Value::OwnedPtr&, float);

} // namespace Controls
