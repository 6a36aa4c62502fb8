// The alarm system as the rest of the runtime sees it: the runtime's alarm sink.
#pragma once

#include <alarms/Alarm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Alarm {

// Forward declarations are enough here, since the class uses these types just through pointers and
// references.
class AlarmTextService;
class ServiceBackend;
class WindowAbs;

// GUI thread only.
class ServiceAbs
{
public:
    ServiceAbs(std::shared_ptr<ServiceBackend> backend, std::shared_ptr<AlarmTextService> texts);
    virtual ~ServiceAbs();
    ServiceAbs(const ServiceAbs&) = delete;
    ServiceAbs& operator=(const ServiceAbs&) = delete;

    virtual void SetWindow(WindowAbs* window);
    virtual WindowAbs* ResetWindow(WindowAbs* window);
    // Adding, confirming, clearing and loading are pure virtual, so a concrete service must supply
    // them; the queries have a base version.
    virtual void AppendEntry(const Alarm& record) = 0;
    virtual std::size_t GetCount() const;
    // A derived class that overrides one Begin overload hides the other from calls through its own
    // type.
    virtual void Begin(AlarmContainer::const_iterator& out) const;
    virtual AlarmContainer::const_iterator Begin() const;
    virtual void End(AlarmContainer::const_iterator& out) const;
    virtual AlarmContainer::const_iterator End() const;
    virtual bool IsConfirmable(const Alarm& record) const;
    virtual void ConfirmAll(bool windowFilter) = 0;
    virtual void Confirm(const Alarm& record) = 0;
    virtual void Refresh();
    virtual void UpdateStatusTags() = 0;
    virtual std::string GetText(const Alarm& record);
    // A dayFilter of 0 exports records of every day.
    virtual void SaveHistoryInFile(bool systemRecords, const std::string& name, char separator,
                                   std::uint32_t dayFilter);
    virtual void ClearAllHistory() = 0;
    // Alarm id n is bit n % 8 of byte n / 8, so id 19 is bit 3 of byte 2.
    virtual bool ClearHistoryInMask(const std::vector<std::uint8_t>& mask) = 0;
    virtual bool LoadHistory(bool keepUnsaved) = 0;
    virtual bool IsFull() const;
    virtual void CopyPersistent(AlarmContainer& list) const;
    virtual void ClearSystemHistory() = 0;

protected:
    // Dereferences without a check, so the constructor needs a non-null backend.
    ServiceBackend& Backend() const { return *m_Backend; }

private:
    std::shared_ptr<ServiceBackend> m_Backend;
    std::shared_ptr<AlarmTextService> m_Texts;
};

} // namespace Alarm
