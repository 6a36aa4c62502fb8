// Exception of an operating-system object that cannot be created.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace Tiller::Utility {

class SystemError : public std::runtime_error
{
public:
    explicit SystemError(uint32_t code) : std::runtime_error(""), m_Code(code) {}
    uint32_t Code() const { return m_Code; }

private:
    uint32_t m_Code;
};

} // namespace Tiller::Utility
