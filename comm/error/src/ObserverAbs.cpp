/*
 * Defines the interface's virtual destructor, through which derived observers can be destroyed.
 */
#include "error/ObserverAbs.h"

namespace kc::Error {

ObserverAbs::~ObserverAbs() = default;

} // namespace kc::Error
