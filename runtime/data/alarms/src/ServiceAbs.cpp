/*
 * Forwards window, list, export and confirmability calls to one shared backend, so the services
 * derived from it differ in how they change the history. The backend is used unchecked and must
 * not be null; the text service may be.
 */
#include <alarms/AlarmTextService.h>
#include <alarms/ServiceAbs.h>
#include <alarms/ServiceBackend.h>

namespace Alarm {

ServiceAbs::ServiceAbs(std::shared_ptr<ServiceBackend> backend,
                       std::shared_ptr<AlarmTextService> texts)
    : m_Backend(std::move(backend)), m_Texts(std::move(texts))
{}

ServiceAbs::~ServiceAbs() = default;

void ServiceAbs::SetWindow(WindowAbs* window)
{
    m_Backend->SetWindow(window);
}

// Hands back the window that was registered before the call, even when the argument is a different
// one and the registration therefore stays.
WindowAbs* ServiceAbs::ResetWindow(WindowAbs* window)
{
    return m_Backend->ResetWindow(window);
}

std::size_t ServiceAbs::GetCount() const
{
    return m_Backend->GetCount();
}

// Same position as the returning overload, written into the caller's iterator.
void ServiceAbs::Begin(AlarmContainer::const_iterator& out) const
{
    out = m_Backend->Begin();
}

AlarmContainer::const_iterator ServiceAbs::Begin() const
{
    return m_Backend->Begin();
}

void ServiceAbs::End(AlarmContainer::const_iterator& out) const
{
    out = m_Backend->End();
}

AlarmContainer::const_iterator ServiceAbs::End() const
{
    return m_Backend->End();
}

bool ServiceAbs::IsConfirmable(const Alarm& record) const
{
    return m_Backend->IsConfirmable(record);
}

void ServiceAbs::Refresh()
{
    m_Backend->Refresh();
}

// Without a text service every record yields an empty string, not an error.
std::string ServiceAbs::GetText(const Alarm& record)
{
    return m_Texts != nullptr ? m_Texts->GetText(record) : std::string();
}

void ServiceAbs::SaveHistoryInFile(bool systemRecords, const std::string& name, char separator,
                                   std::uint32_t dayFilter)
{
    m_Backend->SaveHistoryInFile(systemRecords, name, separator, dayFilter);
}

bool ServiceAbs::IsFull() const
{
    return m_Backend->IsFull();
}

void ServiceAbs::CopyPersistent(AlarmContainer& list) const
{
    m_Backend->CopyPersistent(list);
}

} // namespace Alarm
