/*
 * Builds the logger's exceptions, whose texts are kept by the std::runtime_error base.
 */
#include "logger/Exception.h"

namespace kc::Logger {

Exception::Exception(const std::string& text) : std::runtime_error(text) {}

Exception::~Exception() = default;

InvalidLevel::InvalidLevel() : Exception("Invalid level") {}

InvalidLevel::~InvalidLevel() = default;

} // namespace kc::Logger
