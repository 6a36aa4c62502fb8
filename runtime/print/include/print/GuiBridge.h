// How a print job's worker has work done on the GUI thread: each call is a kit command whose
// body runs there and answers a promise the worker waits for. Stopping the bridge (the printer
// goes at shutdown, when the GUI thread runs no more commands) answers every wait with false
// and turns every later body into nothing.
#pragma once

#include <util/Promise.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Tiller::Print {

class GuiBridge : public std::enable_shared_from_this<GuiBridge>
{
public:
    // Worker thread: false when the body answered false, the bridge was stopped or the kit
    // took no more commands.
    bool Call(std::function<bool()> body);
    // Any thread: runs the body on the GUI thread unless the bridge is stopped by then.
    void Post(std::function<void()> body);
    // Any thread.
    void Stop();
    bool IsStopped() const { return m_Stopped.load(std::memory_order_acquire); }

private:
    using Answer = Tiller::Utility::Promise<bool>;

    void Forget(const std::shared_ptr<Answer>& answer);

    std::atomic<bool> m_Stopped{false};
    std::mutex m_Mutex;
    std::vector<std::shared_ptr<Answer>> m_Waiting;
};

} // namespace Tiller::Print
