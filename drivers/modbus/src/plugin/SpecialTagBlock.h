// The special-tag block of a communication: value counters, name and communication state.
#pragma once

#include <datamodel/Data.h>
#include <datamodel/String.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kc::Driver::Modbus {

// Special tags are registered before the communication is enabled, so the scheduler thread
// only reads what registration has set; the pointers are atomic all the same, since a late
// registration would otherwise be a data race.
class SpecialTagBlock
{
public:
    void SetServed(DataModel::Data<unsigned int>* data) { m_Served.store(data); }
    void SetFailed(DataModel::Data<unsigned int>* data) { m_Failed.store(data); }
    void SetState(DataModel::Data<bool>* data) { m_State.store(data); }
    void SetNameData(DataModel::Data<DataModel::String>* data)
    {
        std::lock_guard lock(m_NameMutex);
        m_NameData = data;
        Assign(data, m_Name);
    }

    void AddServed(uint32_t count) { Add(m_Served.load(), count); }
    void AddFailed(uint32_t count) { Add(m_Failed.load(), count); }
    void ResetCounters()
    {
        Reset(m_Served.load());
        Reset(m_Failed.load());
    }
    void SetConnected(bool connected)
    {
        if (auto* data = m_State.load()) {
            data->SetValue(connected);
        }
        m_Connected.store(connected);
    }
    bool IsConnected() const { return m_Connected.load(); }
    // Whether a request was answered (also refused) since the connection last changed.
    void SetAnswered(bool answered) { m_Answered.store(answered); }
    bool HasAnswered() const { return m_Answered.load(); }

    std::string GetName() const
    {
        std::lock_guard lock(m_NameMutex);
        return m_NameData != nullptr ? m_NameData->GetValue().GetText() : m_Name;
    }
    void SetName(const std::string& name)
    {
        std::lock_guard lock(m_NameMutex);
        m_Name = name;
        Assign(m_NameData, name);
    }

private:
    static void Add(DataModel::Data<unsigned int>* data, uint32_t count)
    {
        if (data != nullptr && count != 0) {
            std::lock_guard lock(data->GetLock());
            data->Value() += count;
        }
    }
    static void Reset(DataModel::Data<unsigned int>* data)
    {
        if (data != nullptr) {
            data->SetValue(0);
        }
    }
    // Assigned only when it differs.
    static void Assign(DataModel::Data<DataModel::String>* data, const std::string& name)
    {
        if (data != nullptr && data->GetValue().GetText() != name) {
            data->SetValue(DataModel::String(name));
        }
    }

    std::atomic<DataModel::Data<unsigned int>*> m_Served{nullptr};
    std::atomic<DataModel::Data<unsigned int>*> m_Failed{nullptr};
    std::atomic<DataModel::Data<bool>*> m_State{nullptr};
    std::atomic<bool> m_Connected{false};
    std::atomic<bool> m_Answered{false};
    mutable std::mutex m_NameMutex;
    std::string m_Name;
    DataModel::Data<DataModel::String>* m_NameData = nullptr;
};

} // namespace kc::Driver::Modbus
