#include <tags/Subscriptions.h>
#include <tags/TagExchange.h>
#include <tags/Value.h>

#include <mutex>
#include <utility>

namespace Tag {

SubscriptionsHWS::SubscriptionsHWS(std::shared_ptr<Rpc::Client> client)
    : m_Client(std::move(client))
{}

void SubscriptionsHWS::OnFirstUse(Value* value)
{
    if (value->HasFlag(Value::SyncWrite)) {
        m_Subscribe.push_back(value->GetData());
    }
}

void SubscriptionsHWS::OnLastUse(Value* value)
{
    if (value->HasFlag(Value::SyncWrite)) {
        m_Unsubscribe.push_back(value->GetData());
    }
}

void SubscriptionsHWS::Commit()
{
    DataList subscribe;
    DataList unsubscribe;
    {
        std::lock_guard guard(m_Lock);
        subscribe.swap(m_Subscribe);
        unsubscribe.swap(m_Unsubscribe);
    }
    // The requests wait for the daemon: never with the lock that Add and Remove take.
    m_Client->Unsubscribe(unsubscribe);
    m_Client->Subscribe(subscribe);
}

} // namespace Tag
