/*
 * Builds the message for unknown numbers; its single default-language text serves every language
 * through the fallback.
 */
#include "error/UnresolvableError.h"

namespace kc::Error {

ErrorMsg_E_UNRESOLVABLE_ERRROR__Class::ErrorMsg_E_UNRESOLVABLE_ERRROR__Class()
    : MessageAbs(ECL(1), NoECN)
{
    AddMessage(Language::Default, "Error not resolvable");
}

ErrorMsg_E_UNRESOLVABLE_ERRROR__Class::~ErrorMsg_E_UNRESOLVABLE_ERRROR__Class() = default;

} // namespace kc::Error
