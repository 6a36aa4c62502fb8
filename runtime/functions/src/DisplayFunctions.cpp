/*
 * Selects value conversions, changes the language, goes back a screen, opens the message box and
 * disconnects web clients. Conversions are switched at once and the redraw is posted to the
 * runtime's deferred call queue, which also takes the language change.
 */
#include <sf/DisplayFunctions.h>

#include <app/Runtime.h>
#include <tags/FormatTable.h>

#include <controls/ScreenChangeRequest.h>
#include <services/DeferredCallQueue.h>
#include <services/SystemMessageView.h>
#include <webserver/CorvinWebServer.h>

namespace SF {

namespace {

using Tiller::Utility::DeferredCallQueue;

// Null for a missing runtime as well as for a conversion that is not found. Callers that got a
// conversion may therefore dereference the runtime without a test of their own. Only the low 16
// bits of the number count.
Tag::Conversion* ConversionOf(Runtime* runtime, const Param& first)
{
    return runtime != nullptr ? runtime->GetFormatTable().GetConversion(
                                    static_cast<std::uint16_t>(first.number & 0xFFFFu))
                              : nullptr;
}

// Scripts redraw when they end; the others have the current screen's values redrawn.
void Redraw(Runtime& runtime, Caller caller)
{
    if (caller == Caller::Script || caller == Caller::ResidentScript) {
        return;
    }
    // Without a queue the new conversion stays selected, but no redraw is requested.
    if (DeferredCallQueue* queue = runtime.GetDeferredCallQueue()) {
        queue->Post(DeferredCallQueue::UpdateCurrentScreen, nullptr, 0);
    }
}

} // namespace

bool NextConversion::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                Caller caller, SpecialFunctions::Completion&) const
{
    Tag::Conversion* conversion = ConversionOf(runtime, first);
    if (conversion == nullptr) {
        return false;
    }
    conversion->SelectNext();
    // Must follow the selection, so that the redraw shows the new conversion.
    Redraw(*runtime, caller);
    return true;
}

bool SetConversion::operator()(std::uint16_t, const Param& first, const Param& second,
                               std::uint16_t, Caller caller, SpecialFunctions::Completion&) const
{
    Tag::Conversion* conversion = ConversionOf(runtime, first);
    if (conversion == nullptr) {
        return false;
    }
    // Cut to 16 bits without a range check here: 0x10002 selects 2.
    conversion->Select(static_cast<std::uint16_t>(second.number & 0xFFFFu));
    Redraw(*runtime, caller);
    return true;
}

bool ChangeLanguage::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                Caller, SpecialFunctions::Completion&) const
{
    // The language is only queued here, as the low byte of the parameter, so 0x102 asks for 2.
    // True does not mean that the language has changed: it is returned even when there is no
    // queue.
    if (DeferredCallQueue* queue = runtime != nullptr ? runtime->GetDeferredCallQueue() : nullptr) {
        queue->Post(DeferredCallQueue::RunnerCommand, nullptr,
                    static_cast<int>(first.number & 0xFFu));
    }
    return true;
}

bool PreviousScreen::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                Caller, SpecialFunctions::Completion&) const
{
    // The low byte of the parameter goes into the request, and its outcome is not reported back.
    PreviousScreenRequest::Execute(static_cast<std::uint8_t>(first.number & 0xFFu));
    return true;
}

bool CallUserAcknowledgeDialog::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t,
                                           Caller, SpecialFunctions::Completion&) const
{
    SystemMessageView::Instance().OpenMessageBox();
    return true;
}

bool DisconnectAllClients::operator()(std::uint16_t, const Param&, const Param&, std::uint16_t,
                                      Caller, SpecialFunctions::Completion&) const
{
    // Without a web server there are no clients to disconnect, which counts as success.
    if (WebInterface::CorvinWebServer* server = WebInterface::CorvinWebServer::Instance()) {
        server->DisconnectAllClients();
    }
    return true;
}

} // namespace SF
