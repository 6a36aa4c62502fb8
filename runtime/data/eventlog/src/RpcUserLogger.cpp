/*
 * Passes each call on to the HalyardLogServer instance, which is looked up anew every time and
 * holds the pending records. Without an instance, records and state changes are dropped, the count
 * is 0 and no record is returned.
 */
#include <eventlog/HalyardLogServer.h>
#include <eventlog/RpcUserLogger.h>

namespace Tag::Rpc {

void UserLogger::LogRecord(int category, const std::string& text)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->LogRecord(category, text);
    }
}

void UserLogger::SetLoggerState(std::uint16_t state)
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->SetCaptureState(state);
    }
}

std::size_t UserLogger::GetPendingCount() const
{
    const HalyardLogServer* server = HalyardLogServer::Instance();
    return server != nullptr ? server->GetPendingCount() : 0;
}

std::optional<PendingUserRecord> UserLogger::GetPendingRecord(std::size_t index) const
{
    const HalyardLogServer* server = HalyardLogServer::Instance();
    // An index at or past the count gives an empty result, so GetPending is called only with an
    // index below it.
    if (server == nullptr || index >= server->GetPendingCount()) {
        return std::nullopt;
    }
    HalyardLogServer::PendingRecord record = server->GetPending(index);
    // The record is a local object, so its strings can be moved out.
    return PendingUserRecord{std::move(record.user), record.category, std::move(record.text)};
}

void UserLogger::ClearPendingRecords()
{
    if (HalyardLogServer* server = HalyardLogServer::Instance()) {
        server->ClearPending(false);
    }
}

} // namespace Tag::Rpc
