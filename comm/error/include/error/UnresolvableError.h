// The message handed out for a number that is not (or no longer) in the store.
#pragma once

#include <error/MessageAbs.h>

namespace kc::Error {

class KC_ERROR_EXPORT ErrorMsg_E_UNRESOLVABLE_ERRROR__Class : public MessageAbs
{
public:
    ErrorMsg_E_UNRESOLVABLE_ERRROR__Class();
    ~ErrorMsg_E_UNRESOLVABLE_ERRROR__Class() override;
};

} // namespace kc::Error
