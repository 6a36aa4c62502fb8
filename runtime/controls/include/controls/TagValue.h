// Recognises the marker values that value fields treat as "no limit": the ends of the unsigned
// and signed 64-bit ranges and of the positive double range.
#pragma once

namespace Tag {
class ValueFormatter;
}

namespace TagValue {

bool IsTypeLimit(const Tag::ValueFormatter& binding);

} // namespace TagValue
