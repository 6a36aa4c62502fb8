// The handshake actions' neighbours in a running process: the GUI thread's task queue, the
// runner GUI's screen changes, the alarm sink, the plc access object, the recipe manager and the
// special functions.
#pragma once

#include <plc/ControlHandshakes.h>

#include <memory>

class Runtime;

namespace SF {
class SpecialFunctions;
}

namespace Tiller::Utility {
class TaskQueueAbs;
}

namespace Tag::CS::detail {

class ProcessHandshakeServices final : public HandshakeServicesAbs
{
public:
    // Without a runtime there is no alarm sink and no recipe; without functions no function
    // runs. queue: the process's task queue when null.
    ProcessHandshakeServices(Runtime* runtime, std::shared_ptr<SF::SpecialFunctions> functions,
                             Tiller::Utility::TaskQueueAbs* queue = nullptr);

    void Post(std::function<void()> job) override;
    void ChangeScreen(std::uint16_t screen, Completion completion) override;
    void RefreshAlarmStatus() override;
    void StartErrorRefresh(const kc::CommunicationProxy& proxy, Finished finished) override;
    void StartDataSync(Finished finished) override;
    void StartReadAllStrings(const kc::CommunicationProxy& proxy, Finished finished) override;
    bool HasRecipe(std::uint16_t recipe) override;
    bool LoadRecipeEntry(std::uint16_t recipe, std::uint16_t entry, Completion completion) override;
    // The function runs on the GUI thread, in the queue's turn; one that is unknown, refused or
    // fails posts the failure there, and the completion runs once it has ended either way.
    bool ExecuteFunction(std::uint16_t number, const SF::Param& first, const SF::Param& second,
                         std::uint16_t value, Completion completion) override;
    void ReportFailure(const std::string& text) override;

private:
    Runtime* m_Runtime;
    std::shared_ptr<SF::SpecialFunctions> m_Functions;
    Tiller::Utility::TaskQueueAbs* m_Queue;
};

} // namespace Tag::CS::detail
