/*
 * Defines the exception's destructor out of line, in this one place.
 */
#include "error/Exception.h"

namespace kc::Error {

Exception::~Exception() = default;

} // namespace kc::Error
