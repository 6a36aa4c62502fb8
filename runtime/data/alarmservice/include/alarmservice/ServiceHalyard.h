// The alarm service of the runtime and of the web daemon: alarm-tag changes and operator
// actions become history records, event-log entries and messages to the web-server processes.
#pragma once

#include <alarms/RpcHalyard.h>
#include <alarms/ServiceAbs.h>
#include <alarms/ServiceBackend.h>

#include <tags/UpdateObserver.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace Tag {
class AlarmValue;
}

namespace Alarm {

// Each alarm-tag change is taken with its new value and time on the thread that made it and
// handled in order on the GUI thread, so no transition is lost however fast the tag toggles.
// Once the service is gone, changes still queued do nothing.
class ServiceHalyard final : public ServiceAbs, public Tag::UpdateObserver
{
public:
    // Attaches to every alarm tag; the queue is the process's task queue when none is given.
    ServiceHalyard(std::shared_ptr<ServiceBackend> backend, std::shared_ptr<AlarmTextService> texts,
                   std::shared_ptr<RpcHalyardAbs> sender,
                   Tiller::Utility::TaskQueueAbs* queue = nullptr);
    ~ServiceHalyard() override;

    void AppendEntry(const Alarm& record) override;
    void ConfirmAll(bool windowFilter) override;
    void Confirm(const Alarm& record) override;
    void UpdateStatusTags() override;
    void ClearAllHistory() override;
    bool ClearHistoryInMask(const std::vector<std::uint8_t>& mask) override;
    bool LoadHistory(bool keepUnsaved) override;
    void ClearSystemHistory() override;

    // Tag::UpdateObserver: runs on the storing thread under the data object's lock.
    void Update(DataModel::DataAbs* data) override;
    // A change delivered without its value (read now).
    void OnUpdate(DataModel::DataAbs* data) override;
    // GUI thread.
    void OnAlarmTagChanged(Tag::AlarmValue& tag, bool active, std::uint32_t time);

private:
    // The status tags follow each batch of records: written once when the queued changes
    // handled so far are done.
    void ScheduleStatusTags();

    std::shared_ptr<ServiceBackend> m_Backend;
    std::shared_ptr<RpcHalyardAbs> m_Sender;
    Tiller::Utility::TaskQueueAbs& m_Queue;
    // Read from the storing threads; filled before the service attaches, never changed after.
    std::unordered_map<const DataModel::DataAbs*, Tag::AlarmValue*> m_TagsByData;
    std::shared_ptr<ServiceHalyard*> m_Token;
    bool m_StatusScheduled = false;
};

// Runs the web-server processes' requests on the daemon's backend.
class RpcServiceHandlerHalyardExecuter
{
public:
    RpcServiceHandlerHalyardExecuter(std::shared_ptr<ServiceBackend> backend,
                                     std::shared_ptr<RpcHalyardAbs> sender,
                                     std::uint32_t firstAlarmTagId);

    void ClearAllHistory(std::uint32_t token, std::uint32_t connection);
    void ClearSystemHistory(std::uint32_t token, std::uint32_t connection);
    void ClearHistoryInMask(std::uint32_t token, std::uint32_t connection,
                            const std::vector<std::uint8_t>& mask);
    void LoadHistory(std::uint32_t token, std::uint32_t connection, bool keepUnsaved);
    void UpdateStatusTags(std::uint32_t token, std::uint32_t connection);

private:
    std::shared_ptr<ServiceBackend> m_Backend;
    std::shared_ptr<RpcHalyardAbs> m_Sender;
    std::uint32_t m_FirstAlarmTagId;
};

} // namespace Alarm
