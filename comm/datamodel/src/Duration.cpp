#include "datamodel/Duration.h"

#include <stdexcept>

namespace DataModel {

unsigned int Duration::GetBufferSize() const
{
    if (m_Format != 0) {
        throw std::logic_error("duration format not supported");
    }
    return 2;
}

namespace detail {

BitSize GetBufferSize(const Duration& value)
{
    return static_cast<BitSize>(8 * value.GetBufferSize());
}

} // namespace detail

} // namespace DataModel
