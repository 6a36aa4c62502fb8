#include <tags/AssignAndSyncWriteHWS.h>
#include <tags/NotShared.h>
#include <tags/TagExchange.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <h2h/Transport.h>

#include <algorithm>

namespace Tag {

namespace {

// How often the wait looks whether the link is still there.
constexpr std::chrono::milliseconds LinkCheck{50};

bool LinkGone(const H2H::RpcClient& client)
{
    const std::shared_ptr<H2H::TransportAbs> transport = client.GetIO().lock();
    return !transport || transport->IsLinkDown();
}

} // namespace

AssignAndSyncWriteHWS::AssignAndSyncWriteHWS(std::shared_ptr<Rpc::Client> client)
    : m_Client(std::move(client))
{}

bool AssignAndSyncWriteHWS::AssignAndSyncWrite(ValueFormatter& formatter, const std::string& text)
{
    Value* value = formatter.GetValue();
    if (value == nullptr || !m_Client) {
        return formatter.SetFromText(text);
    }
    if (!value->HasFlag(Value::SyncWrite)) {
        // A tag of the process's own is assigned here. A PLC tag the daemon does not share is
        // left as it is: assigned here, the entry would show a value that no PLC holds.
        if (!IsRefusedToWebServer(*value)) {
            return formatter.SetFromText(text);
        }
        const auto [found, id] = m_Client->GetMapper()->GetTagId(value->GetData());
        ReportNotShared(found ? id : ValueManager::NoTag);
        return false;
    }
    std::string converted;
    if (!formatter.SetFromTextInto(text, converted)) {
        return false;
    }
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Pending = pending;
    }
    // Only an assign that the daemon took waits for its result; the result may come before the
    // answer to the request is read here.
    const bool accepted = m_Client->AssignText(value->GetData(), converted) == 1;
    std::optional<bool> result;
    if (accepted) {
        const H2H::RpcClient& link = *m_Client->GetRpcClient();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(m_ResultTimeoutMs);
        std::unique_lock<std::mutex> wait(pending->lock);
        while (!pending->result && std::chrono::steady_clock::now() < deadline) {
            pending->done.wait_for(wait,
                                   std::min<std::chrono::steady_clock::duration>(
                                       LinkCheck, deadline - std::chrono::steady_clock::now()));
            if (!pending->result && LinkGone(link)) {
                break;
            }
        }
        result = pending->result;
    }
    {
        // A result that comes from now on is late: answered 0, it changes nothing.
        std::lock_guard<std::mutex> closing(pending->lock);
        pending->closed = true;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Pending == pending) {
        m_Pending.reset();
    }
    return result.value_or(false);
}

bool AssignAndSyncWriteHWS::SetResult(bool result, const std::function<void()>& whileWaiting)
{
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        pending = m_Pending;
    }
    if (!pending) {
        return false;
    }
    std::lock_guard<std::mutex> lock(pending->lock);
    if (pending->result || pending->closed) {
        return false;
    }
    if (whileWaiting) {
        whileWaiting();
    }
    pending->result = result;
    pending->done.notify_all();
    return true;
}

} // namespace Tag
