// The tag RPC's user log on the process's log server. Without a log server nothing is logged and
// the pending list is empty.
#pragma once

#include <tags/RpcUserLogger.h>

namespace Tag::Rpc {

class UserLogger final : public UserLoggerAbs
{
public:
    void LogRecord(int category, const std::string& text) override;
    void SetLoggerState(std::uint16_t state) override;
    std::size_t GetPendingCount() const override;
    std::optional<PendingUserRecord> GetPendingRecord(std::size_t index) const override;
    void ClearPendingRecords() override;
};

} // namespace Tag::Rpc
