/*
 * Tells whether the value behind a formatter equals one of the two limits that std::numeric_limits
 * gives for its data type.
 */
#include <controls/TagValue.h>

#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <cstdint>
#include <limits>

namespace TagValue {

bool IsTypeLimit(const Tag::ValueFormatter& binding)
{
    const Tag::Value* value = binding.GetValue();
    // Formatters without a value and non-numeric values are never at a limit, and they must be
    // turned away before the typed reads below.
    if (value == nullptr || !value->IsNumeric())
        return false;
    switch (value->GetDataType()) {
    case Tag::Value::TypeUInt64: {
        const std::uint64_t v = value->AsUInt64();
        return v == 0 || v == std::numeric_limits<std::uint64_t>::max();
    }
    case Tag::Value::TypeInt64: {
        const std::int64_t v = value->AsInt64();
        return v == std::numeric_limits<std::int64_t>::min() ||
               v == std::numeric_limits<std::int64_t>::max();
    }
    case Tag::Value::TypeDouble: {
        const double v = value->AsDouble();
        return v == std::numeric_limits<double>::min() || v == std::numeric_limits<double>::max();
    }
    // Other numeric types are reported as not at a limit, whatever they hold.
    default:
        return false;
    }
}

} // namespace TagValue
