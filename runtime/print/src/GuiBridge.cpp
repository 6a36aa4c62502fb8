#include <print/GuiBridge.h>

#include <kit/GUICommand.h>

#include <algorithm>

namespace Tiller::Print {

namespace {

class BridgeCommand final : public CGUICommand
{
public:
    explicit BridgeCommand(std::function<void()> body) : m_Body(std::move(body)) {}
    void Do() override { m_Body(); }

private:
    std::function<void()> m_Body;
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
    const bool queued = CGUICommandHandler::Instance().AddCommand(
        std::make_shared<BridgeCommand>([self, answer, body = std::move(body)] {
            answer->SetValue(!self->IsStopped() && body());
        }));
    const bool result = queued && answer->GetFuture()->Get();
    Forget(answer);
    return result && !IsStopped();
}

void GuiBridge::Post(std::function<void()> body)
{
    if (IsStopped())
        return;
    auto self = shared_from_this();
    CGUICommandHandler::Instance().AddCommand(
        std::make_shared<BridgeCommand>([self, body = std::move(body)] {
            if (!self->IsStopped())
                body();
        }));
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
