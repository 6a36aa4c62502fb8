// The limit and value bindings of bargraphs and gauges (each a tag or a constant), the tag
// attachment of a gauge, and three small geometry helpers of the gauge.
#pragma once

#include <tags/Value.h>

#include <array>
#include <cstdint>

namespace Controls {

class ControlBase;

// The binding refers to the tag (a constant it owned is deleted) and the control observes it.
void BindLimitTag(ControlBase& control, Tag::Value::OwnedPtr& binding, Tag::Value* tag);

// A bargraph limit: the tag when isTag, else a constant of the bar's kind (signed integers
// sign-extended and unsigned ones zero-extended into 64 bits, float and double as double).
void SetBarLimit(ControlBase& control, Tag::Value::OwnedPtr& binding, int barDataType,
                 double number, Tag::Value* tag, bool isTag);
// The tag looked up by id when isTag; otherwise a 64-bit constant from the 32-bit number
// (unsigned or signed by the flag).
void SetBarLimitFromId(ControlBase& control, Tag::Value::OwnedPtr& binding, uint32_t tagOrNumber,
                       bool isTag, bool isUnsigned);
// The tag looked up by id when isTag; otherwise a double constant from the float.
void SetBarLimitFromFloat(ControlBase& control, Tag::Value::OwnedPtr& binding, uint32_t tagId,
                          float number, bool isTag);
// The bar's two limits from the limit settings of its value (each a number or a tag).
void RefreshBarLimits(ControlBase& control, Tag::Value& value, Tag::Value::OwnedPtr& minimum,
                      Tag::Value::OwnedPtr& maximum);

enum class GaugeConstant
{
    Int32,
    UInt32,
    Float,
};
void SetGaugeLimit(ControlBase& control, Tag::Value::OwnedPtr& binding, GaugeConstant kind,
                   double number, Tag::Value* tag, bool isTag);
// The gauge's value found by id, attached together with the limit tags of its settings; null
// when there is no such tag.
Tag::Value* AttachGaugeValue(ControlBase& control, uint32_t tagId);

namespace Gauge {
using Margins = std::array<float, 4>;
// Field by field the larger of a and b.
Margins MaxMargins(const Margins& a, const Margins& b);
bool SameRecord(const std::array<uint8_t, 16>& a, const std::array<uint8_t, 16>& b);
bool AnyNegative(const std::array<float, 7>& geometry);
} // namespace Gauge

} // namespace Controls
