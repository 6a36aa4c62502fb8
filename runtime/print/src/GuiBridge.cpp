#include <print/GuiBridge.h>

#include <kit/GUICommand.h>

#include <algorithm>

namespace Tiller::Print {

namespace {

// A command the kit drops unrun (its queue closes as the GUI thread ends) tells the bridge so.
class BridgeCommand final : public CGUICommand
{
public:
    BridgeCommand(std::function<void()> body, std::function<void()> dropped)
        : m_Body(std::move(body)), m_Dropped(std::move(dropped))
    {}
    ~BridgeCommand() override
    {
        if (!m_Ran && m_Dropped)
            m_Dropped();
    }
    void Do() override
    {
        m_Ran = true;
        m_Body();
    }

private:
    std::function<void()> m_Body;
    std::function<void()> m_Dropped;
    bool m_Ran = false;
};

} // namespace

bool GuiBridge::Call(std::function<bool()> body)
{
    auto answer = std::make_shared<Answer>();
    {
        std::lock_guard lock(m_Mutex);
        if (IsStopped())
            return false;
        m_Waiting.push_back(answer);
    }
    auto self = shared_from_this();
    // A GUI thread that takes no more commands ends the job as a stop does, never as the end of
    // its pages: a half printout would otherwise be finished and printed.
    const auto stop = [self] { self->Stop(); };
    const bool queued = CGUICommandHandler::Instance().AddCommand(std::make_shared<BridgeCommand>(
        [self, answer, body = std::move(body)] { answer->SetValue(!self->IsStopped() && body()); },
        stop));
    if (!queued)
        Stop();
    const bool result = queued && answer->GetFuture()->Get();
    Forget(answer);
    return result && !IsStopped();
}

void GuiBridge::Post(std::function<void()> body)
{
    if (IsStopped())
        return;
    auto self = shared_from_this();
    CGUICommandHandler::Instance().AddCommand(std::make_shared<BridgeCommand>(
        [self, body = std::move(body)] {
            if (!self->IsStopped())
                body();
        },
        nullptr));
}

void GuiBridge::Stop()
{
    std::lock_guard lock(m_Mutex);
    m_Stopped.store(true, std::memory_order_release);
    for (const auto& answer : m_Waiting)
        answer->SetValue(false);
}

void GuiBridge::Forget(const std::shared_ptr<Answer>& answer)
{
    std::lock_guard lock(m_Mutex);
    m_Waiting.erase(std::remove(m_Waiting.begin(), m_Waiting.end(), answer), m_Waiting.end());
}

} // namespace Tiller::Print
