// Confirm-then-run: a function asks the operator through a dialog screen first, and the dialog's
// answer functions run it again with the answer.
#pragma once

#include <sf/DialogRequest.h>
#include <sf/KeyboardKeys.h>

#include <memory>

namespace SF {

namespace detail {

// What a confirmable function keeps: where its dialog opens and the process's pending request.
class DialogRequestHandle
{
public:
    static constexpr std::uint16_t NoDialog = 0xFFFF;

    DialogRequestHandle(KeyboardServices services, DialogRequest* request)
        : m_Services(std::move(services)), m_Request(request)
    {}

    // True: stop now (the dialog was opened, or the operator cancelled); false: do the work (no
    // dialog configured, or the operator confirmed). An answer closes the dialog.
    bool Handle(std::uint16_t dialog, std::uint16_t function, const Param& first,
                const Param& second) const;

private:
    KeyboardServices m_Services;
    DialogRequest* m_Request;
};

} // namespace detail

// 1165 and 1218 cancel, 1166 and 1217 OK, 1199 and 1216 Yes. The second id of each pair runs the
// script of parameter 1 after a successful re-run.
struct Answer
{
    SpecialFunctions* registry = nullptr;
    Controls::ScriptsAbs* scripts = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};
// The registry's pending request as the confirmation of a caller outside the special functions;
// the answered dialog closes on keyboards. Asks for nothing once the registry is gone.
DialogConfirmation RegistryConfirmation(std::weak_ptr<SpecialFunctions> registry,
                                        KeyboardHostAbs& keyboards);

using AnswerCancel = Answer;
using AnswerOK = Answer;
using AnswerYes = Answer;

} // namespace SF
