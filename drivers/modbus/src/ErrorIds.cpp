#include "modbus/ErrorIds.h"

#include <cstdio>

namespace kc::Driver::Modbus::detail {

namespace {

std::string Decimal(const MessageArgument& argument)
{
    if (const auto* number = std::get_if<long long>(&argument)) {
        return std::to_string(*number);
    }
    if (const auto* number = std::get_if<unsigned long long>(&argument)) {
        return std::to_string(*number);
    }
    return std::get<std::string>(argument);
}

std::string Hexadecimal(const MessageArgument& argument)
{
    unsigned long long value = 0;
    if (const auto* number = std::get_if<long long>(&argument)) {
        value = static_cast<unsigned long long>(*number);
    } else if (const auto* number = std::get_if<unsigned long long>(&argument)) {
        value = *number;
    } else {
        return std::get<std::string>(argument);
    }
    if (value == 0) {
        return "0";
    }
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", value);
    return text;
}

} // namespace

std::string FormatMessage(const char* text, std::initializer_list<MessageArgument> arguments)
{
    std::string result;
    auto next = arguments.begin();
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != '%') {
            result += *c;
            continue;
        }
        if (c[1] == '%') {
            result += '%';
            ++c;
            continue;
        }
        const bool hex = c[1] == '#' && c[2] == 'x';
        const bool plain = c[1] == 's' || c[1] == 'i' || c[1] == 'd';
        if ((!hex && !plain) || next == arguments.end()) {
            result += *c;
            continue;
        }
        result += hex ? Hexadecimal(*next) : Decimal(*next);
        ++next;
        c += hex ? 2 : 1;
    }
    return result;
}

} // namespace kc::Driver::Modbus::detail
