// Interface of the receivers of published error messages.
#pragma once

#include <error/export.h>

#include <memory>

namespace kc::Error {

class MessageAbs;

class KC_ERROR_EXPORT ObserverAbs
{
public:
    virtual ~ObserverAbs();
    // Runs on the publishing thread while the manager holds its observer lock as a reader: it may
    // publish again, but must not register or unregister observers.
    virtual void Notify(const std::shared_ptr<MessageAbs>& message) = 0;
};

} // namespace kc::Error
