// A duration tag's value: a format and a 64-bit duration.
#pragma once

#include <datamodel/BitSize.h>
#include <datamodel/export.h>

#include <cstdint>

namespace DataModel {

class KC_DATAMODEL_EXPORT Duration
{
public:
    Duration() = default;
    Duration(int format, std::int64_t value) : m_Format(format), m_Value(value) {}

    int GetFormat() const { return m_Format; }
    void SetFormat(int format) { m_Format = format; }
    std::int64_t GetValue() const { return m_Value; }
    void SetValue(std::int64_t value) { m_Value = value; }

    // Bytes of the PLC image: 2 for format 0, the only one supported; any other format throws
    // std::logic_error.
    unsigned int GetBufferSize() const;

private:
    int m_Format = 0;
    std::int64_t m_Value = 0;
};

namespace detail {
// 8 times Duration::GetBufferSize(); throws as that does.
KC_DATAMODEL_EXPORT BitSize GetBufferSize(const Duration& value);
} // namespace detail

} // namespace DataModel
