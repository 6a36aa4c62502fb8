// The exception a tag address bag that cannot be used raises.
#pragma once

#include <exception>
#include <string>

namespace kc::Core::TagAddress {

class bad_tag_address_cast : public std::exception
{
public:
    explicit bad_tag_address_cast(const std::string& reason)
        : m_Text("bad_tag_address_cast: " + reason)
    {}
    const char* what() const noexcept override { return m_Text.c_str(); }

private:
    std::string m_Text;
};

} // namespace kc::Core::TagAddress
