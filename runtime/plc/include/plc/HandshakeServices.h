// The handshake actions' neighbours in a running process: the GUI thread's task queue, the
// runner GUI's screen changes, the alarm sink, the plc access object, the recipe manager and the
// special functions.
#pragma once

#include <plc/ControlHandshakes.h>

#include <memory>
#include <mutex>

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
    // Without functions: false, and the completion is posted.
    bool ExecuteFunction(std::uint16_t number, const SF::Param& first, const SF::Param& second,
                         std::uint16_t value, Completion completion) override;
    void ReportFailure(const std::string& text) override;

    // The functions come later than the words: the runner GUI builds them once the project is
    // loaded, and withdraws them (null) before its screens go.
    void SetFunctions(std::shared_ptr<SF::SpecialFunctions> functions);

private:
    // Shared with the jobs on the queue, which may run after this object has gone.
    struct FunctionSlot
    {
        std::shared_ptr<SF::SpecialFunctions> Get() const;

        mutable std::mutex lock;
        std::shared_ptr<SF::SpecialFunctions> functions;
    };

    Runtime* m_Runtime;
    std::shared_ptr<FunctionSlot> m_Functions;
    Tiller::Utility::TaskQueueAbs* m_Queue;
};

} // namespace Tag::CS::detail
