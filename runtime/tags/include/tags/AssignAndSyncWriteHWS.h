// The assign-and-sync write of a web-server process: a shared value's entered text goes to the
// daemon, which assigns and writes it, and the caller waits for the daemon's result.
#pragma once

#include <tags/AssignAndSyncWrite.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Tag {

namespace Rpc {
class Client;
}

class AssignAndSyncWriteHWS final : public AssignAndSyncWriteAbs
{
public:
    static constexpr int DefaultResultTimeoutMs = 30000;

    explicit AssignAndSyncWriteHWS(std::shared_ptr<Rpc::Client> client);

    // A value without SyncWrite is only assigned here, unless it is a PLC tag (a communication, or
    // marked by MarkPlcTagNotShared): that is refused untouched (ReportNotShared). Otherwise
    // false when the daemon refuses the request, when no result comes within the result
    // time-out, or at the latest one response time-out after the link went.
    bool AssignAndSyncWrite(ValueFormatter& formatter, const std::string& text) override;
    // Nothing is assigned or written.
    bool SyncWrite(SyncWriteOperation&) override { return false; }
    // Ends the waiting assign with the result; false when none waits. whileWaiting runs first,
    // only when an assign waits (the daemon's log record goes in before the caller wakes).
    bool SetResult(bool result, const std::function<void()>& whileWaiting = {});

    // Halyard.ini H2H.AssignResultTimeout: how long an accepted assign waits for its result.
    void SetResultTimeout(int ms) { m_ResultTimeoutMs = ms; }

private:
    struct Pending
    {
        std::mutex lock;
        std::condition_variable done;
        std::optional<bool> result;
        bool closed = false;
    };

    std::shared_ptr<Rpc::Client> m_Client;
    std::mutex m_Lock;
    std::shared_ptr<Pending> m_Pending;
    int m_ResultTimeoutMs = DefaultResultTimeoutMs;
};

} // namespace Tag
