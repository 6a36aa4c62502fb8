#include "Conversion.h"

#include <linkpatchbay/Exception.h>

#include <boost/lexical_cast.hpp>

namespace KCJ::detail {

uint32_t ToUnsigned(const std::string& text)
{
    try {
        return boost::lexical_cast<uint32_t>(text);
    } catch (const boost::bad_lexical_cast&) {
        throw BadConversion("Conversion of '" + text + "' to numeric type failed");
    }
}

uint8_t ToUInt8(const std::string& text)
{
    const uint32_t value = ToUnsigned(text);
    if (value > 255) {
        throw BadConversion("Conversion of '" + text + "' to uint8_t failed (>255)");
    }
    return static_cast<uint8_t>(value);
}

} // namespace KCJ::detail
