#include <controls/ControlBase.h>
#include <controls/LimitBindings.h>

#include <tags/NumericValue.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Controls {

namespace {

template <class T>
bool BindLimitsOf(ControlBase& control, Tag::Value& value, Tag::Value::OwnedPtr& minimum,
                  Tag::Value::OwnedPtr& maximum)
{
    auto* numeric = dynamic_cast<Tag::NumericValue<T>*>(&value);
    if (numeric == nullptr)
        return false;
    const auto take = [&](const Tag::LimitEntry<T>& entry, Tag::Value::OwnedPtr& binding) {
        if (entry.isValue && entry.value != nullptr)
            BindLimitTag(control, binding, const_cast<Tag::NumericValue<T>*>(entry.value));
        else if constexpr (std::is_floating_point_v<T>)
            binding = Tag::Value::Create<double>(static_cast<double>(entry.constant));
        else
            binding = Tag::Value::Create<int64_t>(static_cast<int64_t>(entry.constant));
    };
    take(numeric->GetLimits().minimum, minimum);
    take(numeric->GetLimits().maximum, maximum);
    return true;
}

template <class T> void AttachLimitTags(ControlBase& control, Tag::Value& value)
{
    if (auto* numeric = dynamic_cast<Tag::NumericValue<T>*>(&value)) {
        for (const auto* entry : {&numeric->GetLimits().minimum, &numeric->GetLimits().maximum})
            if (entry->isValue && entry->value != nullptr)
                control.AttachTag(const_cast<Tag::NumericValue<T>*>(entry->value));
    }
}

} // namespace

void BindLimitTag(ControlBase& control, Tag::Value::OwnedPtr& binding, Tag::Value* tag)
{
    binding = Tag::Value::OwnedPtr::Borrow(tag);
    if (tag != nullptr)
        control.AttachTag(tag);
}

void SetBarLimit(ControlBase& control, Tag::Value::OwnedPtr& binding, int barDataType,
                 double number, Tag::Value* tag, bool isTag)
{
    if (isTag) {
        BindLimitTag(control, binding, tag);
        return;
    }
    switch (barDataType) {
    case Tag::Value::TypeFloat:
    case Tag::Value::TypeDouble:
        binding = Tag::Value::Create<double>(number);
        break;
    default:
        binding = Tag::Value::Create<int64_t>(static_cast<int64_t>(number));
        break;
    }
}

void SetBarLimitFromId(ControlBase& control, Tag::Value::OwnedPtr& binding, uint32_t tagOrNumber,
                       bool isTag, bool isUnsigned)
{
    if (isTag) {
        BindLimitTag(control, binding, Tag::ValueManager::Instance()->Find(tagOrNumber));
        return;
    }
    binding = Tag::Value::Create<int64_t>(0);
    binding->Set(isUnsigned ? static_cast<int64_t>(tagOrNumber)
                            : static_cast<int64_t>(static_cast<int32_t>(tagOrNumber)));
}

void SetBarLimitFromFloat(ControlBase& control, Tag::Value::OwnedPtr& binding, uint32_t tagId,
                          float number, bool isTag)
{
    if (isTag) {
        BindLimitTag(control, binding, Tag::ValueManager::Instance()->Find(tagId));
        return;
    }
    binding = Tag::Value::Create<double>(0.0);
    binding->Set(static_cast<double>(number));
}

void RefreshBarLimits(ControlBase& control, Tag::Value& value, Tag::Value::OwnedPtr& minimum,
                      Tag::Value::OwnedPtr& maximum)
{
    BindLimitsOf<short>(control, value, minimum, maximum) ||
        BindLimitsOf<int>(control, value, minimum, maximum) ||
        BindLimitsOf<unsigned char>(control, value, minimum, maximum) ||
        BindLimitsOf<unsigned short>(control, value, minimum, maximum) ||
        BindLimitsOf<unsigned int>(control, value, minimum, maximum) ||
        BindLimitsOf<int64_t>(control, value, minimum, maximum) ||
        BindLimitsOf<double>(control, value, minimum, maximum);
}

void SetGaugeLimit(ControlBase& control, Tag::Value::OwnedPtr& binding, GaugeConstant kind,
                   double number, Tag::Value* tag, bool isTag)
{
    if (isTag) {
        BindLimitTag(control, binding, tag);
        return;
    }
    switch (kind) {
    case GaugeConstant::Int32:
        binding = Tag::NewInternalInt32(static_cast<int32_t>(number));
        break;
    case GaugeConstant::UInt32:
        binding = Tag::NewInternalUInt32(static_cast<uint32_t>(number));
        break;
    case GaugeConstant::Float:
        binding = Tag::Value::Create<float>(static_cast<float>(number));
        break;
    }
}

Tag::Value* AttachGaugeValue(ControlBase& control, uint32_t tagId)
{
    Tag::Value* value = Tag::ValueManager::Instance()->Find(tagId);
    if (value == nullptr)
        return nullptr;
    control.AttachTag(value);
    AttachLimitTags<int>(control, *value);
    AttachLimitTags<unsigned int>(control, *value);
    AttachLimitTags<float>(control, *value);
    AttachLimitTags<int64_t>(control, *value);
    AttachLimitTags<uint64_t>(control, *value);
    AttachLimitTags<double>(control, *value);
    return value;
}

namespace Gauge {

Margins MaxMargins(const Margins& a, const Margins& b)
{
    Margins out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = std::max(a[i], b[i]);
    return out;
}

bool SameRecord(const std::array<uint8_t, 16>& a, const std::array<uint8_t, 16>& b)
{
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool AnyNegative(const std::array<float, 7>& geometry)
{
    return std::any_of(geometry.begin(), geometry.end(), [](float f) { return f < 0; });
}

} // namespace Gauge

} // namespace Controls
