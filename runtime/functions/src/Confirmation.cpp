/*
 * Lets a function ask the operator before it acts. The first call stores its id and parameters in
 * the registry's DialogRequest and opens a dialog; Answer then marks the request and executes the
 * same function again, whose handle now lets it go on or stops it. There is one request per
 * registry, so a new question replaces the one before.
 */
#include <sf/Confirmation.h>

#include <controls/ControlServices.h>
#include <sf/KeyboardRequest.h>

namespace SF {

namespace detail {

// True tells the function to stop, because the dialog was just opened or was cancelled; false lets
// it go on. Without a dialog or a request it goes on unasked.
bool DialogRequestHandle::Handle(std::uint16_t dialog, std::uint16_t function, const Param& first,
                                 const Param& second) const
{
    if (dialog == NoDialog || m_Request == nullptr) {
        return false;
    }
    if (m_Request->answer == DialogRequest::Confirmed ||
        m_Request->answer == DialogRequest::Cancelled) {
        PostKeyboardCloseCommand(m_Services, function, {});
        const bool cancelled = m_Request->answer == DialogRequest::Cancelled;
        // The answer serves one check only; a further one would ask again.
        m_Request->answer = DialogRequest::None;
        return cancelled;
    }
    m_Request->function = function;
    m_Request->first = first;
    m_Request->second = second;
    // Comes last, so that the request is complete before the dialog can be answered.
    Controls::KeyboardRequest{dialog};
    return true;
}

} // namespace detail

bool Answer::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t, Caller,
                        SpecialFunctions::Completion&) const
{
    if (registry == nullptr) {
        return false;
    }
    detail::DialogRequest& request = registry->GetDialogRequest();
    // A negative function number means that no question is pending.
    if (request.function < 0) {
        return false;
    }
    const bool cancel = id == 1165 || id == 1218;
    request.answer = cancel ? detail::DialogRequest::Cancelled : detail::DialogRequest::Confirmed;
    // Used once: a second answer, or one for a later dialog, must not repeat the work unasked.
    const detail::DialogRequest stored = request;
    request.Forget();
    // Forget clears the request, but the repeated call still has to find the answer in it.
    request.answer = stored.answer;
    // Cancelling runs the function too, since its handle closes the dialog and then stops it.
    const bool ran =
        registry->Execute(static_cast<std::uint16_t>(stored.function), stored.first, stored.second,
                          Caller::Screen, SpecialFunctions::ScreenValue);
    // Drops the answer in case the function never looked at it.
    request.Forget();
    const bool withScript = id == 1216 || id == 1217 || id == 1218;
    if (withScript && ran && scripts != nullptr) {
        scripts->Execute(static_cast<std::uint16_t>(first.number & 0xFFFFu), 0, 0);
    }
    return ran;
}

DialogConfirmation RegistryConfirmation(std::weak_ptr<SpecialFunctions> registry,
                                        KeyboardHostAbs& keyboards)
{
    return
        [registry = std::move(registry), &keyboards](std::uint16_t dialog, std::uint16_t function,
                                                     const Param& first, const Param& second) {
            // The registry is held weakly, so this callback does not keep it alive; once it is
            // gone, the function goes on unasked. The keyboards are held by reference and must
            // outlive the callback.
            const std::shared_ptr<SpecialFunctions> functions = registry.lock();
            if (!functions)
                return false;
            detail::KeyboardServices services;
            services.root = &keyboards;
            return detail::DialogRequestHandle(services, &functions->GetDialogRequest())
                .Handle(dialog, function, first, second);
        };
}

} // namespace SF
