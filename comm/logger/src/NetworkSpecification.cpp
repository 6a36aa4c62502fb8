#include "logger/NetworkSpecification.h"

#include <boost/tokenizer.hpp>

#include <cstdlib>
#include <vector>

namespace kc::Logger {

namespace {

std::vector<std::string> SplitAtColons(const std::string& text)
{
    using Separator = boost::char_separator<char>;
    const boost::tokenizer<Separator> tokens(text, Separator(":", "", boost::keep_empty_tokens));
    return {tokens.begin(), tokens.end()};
}

// atoi's reading, without its undefined behaviour on overflow, cut to 16 bits.
uint16_t PortNumber(const std::string& text)
{
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<uint16_t>(static_cast<unsigned long long>(value));
}

} // namespace

NetworkSpecification::NetworkSpecification(const std::string& specification) : m_Host(specification)
{
    std::vector<std::string> fields;
    // An IPv6 address has colons of its own, so it comes in brackets: [::1]:port.
    const std::size_t closing = specification.find(']');
    if (!specification.empty() && specification.front() == '[' && closing != std::string::npos &&
        (closing + 1 == specification.size() || specification[closing + 1] == ':')) {
        fields.push_back(specification.substr(1, closing - 1));
        if (closing + 1 < specification.size()) {
            for (std::string& field : SplitAtColons(specification.substr(closing + 2))) {
                fields.push_back(std::move(field));
            }
        }
    } else {
        fields = SplitAtColons(specification);
    }

    if (!fields.empty()) {
        m_Host = fields[0];
    }
    if (fields.size() > 1 && !fields[1].empty()) {
        m_Port = PortNumber(fields[1]);
    }
    if (fields.size() > 2) {
        m_ErrorText = "Network specification '" + specification + "' invalid: too many parameters";
    }
}

} // namespace kc::Logger
