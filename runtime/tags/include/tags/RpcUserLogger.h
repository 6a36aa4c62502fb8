// What the tag RPC of a web-server process needs of the user log: records handed on, the capture
// state, and the records kept while captured.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Tag::Rpc {

struct PendingUserRecord
{
    std::string user;
    int category = 0;
    std::string text;
};

class UserLoggerAbs
{
public:
    virtual ~UserLoggerAbs() = default;
    virtual void LogRecord(int category, const std::string& text) = 0;
    // 0 hands records on at once, 1 keeps them pending, any other state drops them.
    virtual void SetLoggerState(std::uint16_t state) = 0;
    virtual std::size_t GetPendingCount() const = 0;
    // Empty past the end.
    virtual std::optional<PendingUserRecord> GetPendingRecord(std::size_t index) const = 0;
    virtual void ClearPendingRecords() = 0;
};

} // namespace Tag::Rpc
