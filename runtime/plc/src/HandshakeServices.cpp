#include <plc/HandshakeServices.h>

#include <sf/SpecialFunctions.h>

#include <alarms/ScreenChanger.h>
#include <alarms/ServiceAbs.h>
#include <app/Runtime.h>
#include <recipes/Recipe.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>
#include <tags/PlcAccess.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>

namespace Tag::CS::detail {

namespace {

RecipeDescriptor* FindRecipe(Runtime* runtime, std::uint16_t recipe)
{
    RecipeManager* manager = runtime != nullptr ? runtime->GetRecipeManager() : nullptr;
    return manager != nullptr ? manager->FindDescriptorById(recipe) : nullptr;
}

} // namespace

ProcessHandshakeServices::ProcessHandshakeServices(Runtime* runtime,
                                                   std::shared_ptr<SF::SpecialFunctions> functions,
                                                   Tiller::Utility::TaskQueueAbs* queue)
    : m_Runtime(runtime), m_Functions(std::make_shared<FunctionSlot>()),
      m_Queue(queue != nullptr ? queue : &Tiller::Utility::TaskQueue::Instance())
{
    m_Functions->functions = std::move(functions);
}

void ProcessHandshakeServices::Post(std::function<void()> job)
{
    m_Queue->Post(std::move(job));
}

void ProcessHandshakeServices::ChangeScreen(std::uint16_t screen, Completion completion)
{
    if (Alarm::ScreenHostAbs* host = Alarm::ScreenHostAbs::Instance()) {
        host->QueueScreenChange(screen, std::move(completion));
        return;
    }
    // No runner GUI, no screen: the attempt is over at once.
    HALYARD_LOG(kc::Logger::Log::Warning, "CS")
        << "PLC screen change to " << screen << ": no screens in this process" << std::endl;
    Post(std::move(completion));
}

void ProcessHandshakeServices::RefreshAlarmStatus()
{
    if (Alarm::ServiceAbs* sink = m_Runtime != nullptr ? m_Runtime->GetAlarmSink() : nullptr) {
        sink->UpdateStatusTags();
    }
}

void ProcessHandshakeServices::StartErrorRefresh(const kc::CommunicationProxy& proxy,
                                                 Finished finished)
{
    PlcAccess::Instance().StartErrorRefresh(proxy, finished);
}

void ProcessHandshakeServices::StartDataSync(Finished finished)
{
    PlcAccess::Instance().StartDataSync(finished);
}

void ProcessHandshakeServices::StartReadAllStrings(const kc::CommunicationProxy& proxy,
                                                   Finished finished)
{
    PlcAccess::Instance().StartReadAllStrings(proxy, finished);
}

bool ProcessHandshakeServices::HasRecipe(std::uint16_t recipe)
{
    return FindRecipe(m_Runtime, recipe) != nullptr;
}

bool ProcessHandshakeServices::LoadRecipeEntry(std::uint16_t recipe, std::uint16_t entry,
                                               Completion completion)
{
    RecipeDescriptor* descriptor = FindRecipe(m_Runtime, recipe);
    if (descriptor == nullptr) {
        return false;
    }
    RecipeManager& manager = *m_Runtime->GetRecipeManager();
    const std::uint16_t index = descriptor->GetIndex();
    Recipe* opened = manager.AcquireRecipe(index);
    if (opened == nullptr) {
        return false;
    }
    opened->SetCompletionCallback(std::move(completion));
    const bool loaded = opened->LoadEntry(entry, true);
    if (!loaded) {
        // A failed load keeps its completion; the next load of the recipe must not call it.
        opened->SetCompletionCallback({});
    }
    manager.ReleaseRecipe(index);
    return loaded;
}

bool ProcessHandshakeServices::ExecuteFunction(std::uint16_t number, const SF::Param& first,
                                               const SF::Param& second, std::uint16_t value,
                                               Completion completion)
{
    if (!m_Functions->Get()) {
        // Nothing will run; the PLC's handshake must not wait for it.
        Post(std::move(completion));
        return false;
    }
    // A function may end on a communication thread, after its write to the PLC; the completion
    // writes the status words, which that thread cannot wait for, so it goes to the GUI thread.
    Completion posted = [queue = m_Queue, completion = std::move(completion)] {
        if (completion) {
            queue->Post(completion);
        }
    };
    // Functions run on the GUI thread, and only there does their result say whether the PLC's
    // request was carried out. They are looked up there: they may have been withdrawn meanwhile.
    Post([slot = m_Functions, number, first, second, value, completion = std::move(posted)] {
        const std::shared_ptr<SF::SpecialFunctions> functions = slot->Get();
        if (!functions) {
            if (completion)
                completion();
        } else if (functions->ExecuteFromPlc(number, first, second, value, completion)) {
            return;
        }
        SystemMessage::PostError("PLC request FuncExecute failed: function " +
                                 std::to_string(number) + " cannot be executed");
    });
    return true;
}

void ProcessHandshakeServices::SetFunctions(std::shared_ptr<SF::SpecialFunctions> functions)
{
    std::lock_guard guard(m_Functions->lock);
    m_Functions->functions = std::move(functions);
}

std::shared_ptr<SF::SpecialFunctions> ProcessHandshakeServices::FunctionSlot::Get() const
{
    std::lock_guard guard(lock);
    return functions;
}

void ProcessHandshakeServices::ReportFailure(const std::string& text)
{
    SystemMessage::PostError(text);
}

} // namespace Tag::CS::detail
