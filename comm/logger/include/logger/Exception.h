// Exceptions of the logger.
#pragma once

#include <logger/export.h>

#include <stdexcept>
#include <string>

namespace kc::Logger {

class KC_LOGGER_EXPORT Exception : public std::runtime_error
{
public:
    explicit Exception(const std::string& text);
    ~Exception() override;
};

// A level name that is not one of the table's; the text is "Invalid level".
class KC_LOGGER_EXPORT InvalidLevel : public Exception
{
public:
    InvalidLevel();
    ~InvalidLevel() override;
};

} // namespace kc::Logger
