/*
 * Works directly on the alarm history and sends its changes on through an RpcHalyardAbs. A tag
 * change arrives in Update, is posted to the task queue, becomes a record there and passes through
 * AppendEntry to the backend, the event log and the sender. Requests from other stations run in
 * RpcServiceHandlerHalyardExecuter, which uses the same backend and answers by connection and
 * token. A plain new entry is sent alone; clearing, loading or rebuilding sends the whole
 * container.
 */
#include <alarmservice/ServiceHalyard.h>

#include <eventlog/HalyardLogServer.h>

#include <services/TaskQueue.h>
#include <tags/AlarmValue.h>
#include <tags/ValueManager.h>

#include <stdexcept>

namespace Alarm {

// Posted tasks hold a weak pointer to m_Token, which dies with the service, so a task that runs
// later finds it expired and does nothing.
ServiceHalyard::ServiceHalyard(std::shared_ptr<ServiceBackend> backend,
                               std::shared_ptr<AlarmTextService> texts,
                               std::shared_ptr<RpcHalyardAbs> sender,
                               Tiller::Utility::TaskQueueAbs* queue)
    : ServiceAbs(backend, std::move(texts)), Tag::UpdateObserver(queue),
      m_Backend(std::move(backend)), m_Sender(std::move(sender)),
      m_Queue(queue != nullptr ? *queue : Tiller::Utility::TaskQueue::Instance()),
      m_Token(std::make_shared<ServiceHalyard*>(this))
{
    if (Tag::ValueManager* values = m_Backend->GetValues()) {
        // Alarm tags are looked up by consecutive ids: with a first id of 500 and three
        // definitions, 500, 501 and 502. Ids that give no AlarmValue are skipped, and if two tags
        // share a data object, emplace keeps the first.
        for (std::uint32_t id = 0; id < m_Backend->GetDefinitionCount(); ++id) {
            auto* tag =
                dynamic_cast<Tag::AlarmValue*>(values->Find(m_Backend->GetFirstAlarmTagId() + id));
            if (tag != nullptr) {
                m_TagsByData.emplace(tag->GetData(), tag);
            }
        }
    }
    // Attached last, because updates may arrive on other threads from here on. They read
    // m_TagsByData without a lock, which works because the map is not changed after this point.
    m_Backend->AttachObserver(*this);
}

ServiceHalyard::~ServiceHalyard()
{
    m_Sender->Stop();
    m_Backend->DetachObserver(*this);
}

void ServiceHalyard::Update(DataModel::DataAbs* data)
{
    const auto found = m_TagsByData.find(data);
    if (found == m_TagsByData.end()) {
        return;
    }
    Tag::AlarmValue* tag = found->second;
    // The caller holds the data object's lock, so this is the value this change stored.
    const bool active = tag->Get();
    // Value and time are taken now, not in the task. If a tag goes on and off before the queue
    // runs, the two tasks carry true and false with their own times; reading late would record
    // false twice.
    const std::uint32_t time = m_Backend->Now();
    std::weak_ptr<ServiceHalyard*> token = m_Token;
    m_Queue.Post([token, tag, active, time] {
        // Locking the token keeps only the stored pointer alive, not the service, so the
        // destructor must not run while such a task is at work.
        if (const auto alive = token.lock()) {
            (*alive)->OnAlarmTagChanged(*tag, active, time);
        }
    });
}

// Unlike Update, this handles the change at once, with the value and time found at the call, so it
// has to run where the history may be changed directly.
void ServiceHalyard::OnUpdate(DataModel::DataAbs* data)
{
    const auto found = m_TagsByData.find(data);
    if (found != m_TagsByData.end()) {
        OnAlarmTagChanged(*found->second, found->second->Get(), m_Backend->Now());
    }
}

void ServiceHalyard::OnAlarmTagChanged(Tag::AlarmValue& tag, bool active, std::uint32_t time)
{
    // The state is 2 for an alarm that became active and 1 for one that went off. The extra value
    // has to be captured before AppendEntry, which takes the record as const and passes it on.
    Alarm record(tag, time, active ? 2 : 1);
    record.CaptureExtraValue();
    AppendEntry(record);
    ScheduleStatusTags();
}

// Collapses a burst of changes into one update: ten tag changes before the queue gets to the task
// post it once. The task clears the flag before updating, so a change made during the update
// schedules another run.
void ServiceHalyard::ScheduleStatusTags()
{
    if (m_StatusScheduled) {
        return;
    }
    m_StatusScheduled = true;
    std::weak_ptr<ServiceHalyard*> token = m_Token;
    m_Queue.Post([token] {
        if (const auto alive = token.lock()) {
            (*alive)->m_StatusScheduled = false;
            (*alive)->UpdateStatusTags();
        }
    });
}

// An entry the backend does not add is neither logged nor sent. After a rebuild a single entry
// would no longer describe the difference, so receivers get the whole container.
void ServiceHalyard::AppendEntry(const Alarm& record)
{
    const ServiceBackend::AddResult result = m_Backend->AddEntry(record);
    if (result == ServiceBackend::NotAdded) {
        return;
    }
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogAlarm(record);
    }
    if (result == ServiceBackend::Added) {
        m_Sender->SendEntry(record);
    } else if (result == ServiceBackend::AddedAndRebuilt) {
        m_Sender->SendContainer(m_Backend->GetContainer());
    } else {
        throw std::runtime_error("ServiceHalyard::AppendEntry");
    }
}

// The records are copied out first, because Confirm appends to the history while the loop runs.
// The closing update also covers an empty list, for which Confirm is not called.
void ServiceHalyard::ConfirmAll(bool windowFilter)
{
    std::vector<Alarm> confirmable;
    m_Backend->CollectConfirmable(confirmable, windowFilter);
    for (const Alarm& record : confirmable) {
        Confirm(record);
    }
    m_Backend->UpdateStatusTags();
}

void ServiceHalyard::Confirm(const Alarm& record)
{
    Alarm confirmation;
    if (MakeConfirmation(record, m_Backend->Now(), confirmation)) {
        AppendEntry(confirmation);
    }
    // Runs even when there was nothing to confirm and no entry was appended.
    m_Backend->UpdateStatusTags();
}

void ServiceHalyard::UpdateStatusTags()
{
    m_Backend->UpdateStatusTags();
}

void ServiceHalyard::ClearAllHistory()
{
    // Written before clearing and without waiting for an outcome, since the backend call gives no
    // result to test.
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogClearAllHistories();
    }
    m_Backend->ClearAllHistory();
    m_Sender->SendContainer(m_Backend->GetContainer());
}

bool ServiceHalyard::ClearHistoryInMask(const std::vector<std::uint8_t>& mask)
{
    m_Backend->ClearHistoryInMask(mask);
    m_Sender->SendContainer(m_Backend->GetContainer());
    return true;
}

bool ServiceHalyard::LoadHistory(bool keepUnsaved)
{
    // A failed load returns before the status tags are updated or anything is sent to the
    // stations.
    if (!m_Backend->LoadHistory(keepUnsaved)) {
        return false;
    }
    m_Backend->UpdateStatusTags();
    m_Sender->SendContainer(m_Backend->GetContainer());
    return true;
}

void ServiceHalyard::ClearSystemHistory()
{
    if (HalyardLogServer* log = HalyardLogServer::Instance()) {
        log->LogClearSystemHistory();
    }
    m_Backend->ClearSystemHistory();
    m_Sender->SendContainer(m_Backend->GetContainer());
}

RpcServiceHandlerHalyardExecuter::RpcServiceHandlerHalyardExecuter(
    std::shared_ptr<ServiceBackend> backend, std::shared_ptr<RpcHalyardAbs> sender,
    std::uint32_t firstAlarmTagId)
    : m_Backend(std::move(backend)), m_Sender(std::move(sender)), m_FirstAlarmTagId(firstAlarmTagId)
{}

// Goes to the backend and not through ServiceHalyard, so no event log entry is written here; the
// requesting ServiceHWS writes one when the reply reports success. Connection and token are handed
// back unchanged with the reply; without it the requester would wait for its time-out.
void RpcServiceHandlerHalyardExecuter::ClearAllHistory(std::uint32_t token,
                                                       std::uint32_t connection)
{
    m_Backend->ClearAllHistory();
    m_Sender->SendContainer(m_Backend->GetContainer());
    m_Sender->Reply(connection, token, 1);
}

void RpcServiceHandlerHalyardExecuter::ClearSystemHistory(std::uint32_t token,
                                                          std::uint32_t connection)
{
    m_Backend->ClearSystemHistory();
    m_Sender->SendContainer(m_Backend->GetContainer());
    m_Sender->Reply(connection, token, 1);
}

void RpcServiceHandlerHalyardExecuter::ClearHistoryInMask(std::uint32_t token,
                                                          std::uint32_t connection,
                                                          const std::vector<std::uint8_t>& mask)
{
    m_Backend->ClearHistoryInMask(mask);
    m_Sender->Reply(connection, token, 1);
    m_Sender->SendContainer(m_Backend->GetContainer());
}

// The container is sent even when loading failed, and the status tags are left alone: the
// requester asks for them separately after a successful reply.
void RpcServiceHandlerHalyardExecuter::LoadHistory(std::uint32_t token, std::uint32_t connection,
                                                   bool keepUnsaved)
{
    const bool loaded = m_Backend->LoadHistory(keepUnsaved);
    m_Sender->Reply(connection, token, loaded ? 1 : 0);
    m_Sender->SendContainer(m_Backend->GetContainer());
}

// The history itself does not change here, so only the reply goes out and no container.
void RpcServiceHandlerHalyardExecuter::UpdateStatusTags(std::uint32_t token,
                                                        std::uint32_t connection)
{
    m_Backend->UpdateStatusTags();
    m_Sender->Reply(connection, token, 1);
}

} // namespace Alarm
