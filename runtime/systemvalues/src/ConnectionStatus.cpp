/*
 * Turns the connection flags of the communications into one all-connected flag and a delayed
 * operator message. Adding a communication creates a bool value with two observers on its data
 * object: one copies the state into the table, which tells its listeners when the combined flag
 * flips, the other runs the message timer. The data object merely borrows both observers, so they
 * must be detached before they are deleted.
 */
#include <tags/ConnectionStatus.h>
#include <tags/ControlStatusService.h>
#include <tags/PlcAccess.h>

#include <app/Runtime.h>
#include <core/command/Commands.h>
#include <manager/CommunicationProxy.h>
#include <services/SystemMessages.h>
#include <services/TimedFunctionExecuter.h>

#include <algorithm>
#include <stdexcept>

namespace Tag {
namespace detail {

class ConnectionStateTable::EntryObserver final : public UpdateObserver
{
public:
    EntryObserver(NumericValueImpl<bool>& value, std::size_t index, ConnectionStateTable& table)
        : m_Value(value), m_Index(index), m_Table(table)
    {}
    void OnUpdate(DataModel::DataAbs*) override { m_Table.SetState(m_Index, m_Value.AsBool()); }

private:
    NumericValueImpl<bool>& m_Value;
    std::size_t m_Index;
    ConnectionStateTable& m_Table;
};

ConnectionStateTable::~ConnectionStateTable()
{
    m_Listeners.clear();
    // The values must still exist here. The observer is detached before the delete, or the data
    // object would keep a dangling pointer.
    for (auto& [value, observer] : m_Entries) {
        value->GetObservedData().RemoveObserver(observer);
        delete observer;
    }
}

void ConnectionStateTable::AddEntry(NumericValueImpl<bool>& value)
{
    // The index is the entry count before insertion. The matching state is appended before the
    // observer is attached, so a notification finds its slot.
    auto* observer = new EntryObserver(value, m_Entries.size(), *this);
    m_Entries.emplace_back(&value, observer);
    m_States.push_back(false);
    value.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(observer));
}

void ConnectionStateTable::SetState(std::size_t index, bool connected)
{
    m_States.at(index) = connected;
    const bool all = !m_States.empty() &&
                     std::none_of(m_States.begin(), m_States.end(), [](bool s) { return !s; });
    // With states {true, false}, setting index 1 to true flips the flag and tells the listeners;
    // setting it to true again ends here.
    if (all == m_AllConnected) {
        return;
    }
    m_AllConnected = all;
    for (const Listener& listener : m_Listeners) {
        listener(all);
    }
}

// Starts the "Communication OK" timer on every connect and stops it on a loss.
class ConnectionStatusVisualizer final : public UpdateObserver
{
public:
    ConnectionStatusVisualizer(ConnectionStatus& owner, NumericValueImpl<bool>& value,
                               std::uint32_t index)
        : m_Owner(owner), m_Value(value), m_Index(index), m_Last(value.AsBool())
    {}
    // The timer's function holds this object's address, so a pending timer must not outlive it.
    ~ConnectionStatusVisualizer() override { Cancel(); }

    NumericValueImpl<bool>& GetValue() { return m_Value; }

    void OnUpdate(DataModel::DataAbs*) override
    {
        const bool connected = m_Value.AsBool();
        // A notification without a change must not restart the delay.
        if (connected == m_Last) {
            return;
        }
        m_Last = connected;
        Cancel();
        if (connected) {
            m_TimerId = Tiller::Utility::TimedFunctionExecuter::Instance().Start(
                ConnectionStatus::ConnectedMessageDelayMs, [this] {
                    // Cleared first, because the timer has fired and its id must not be cancelled
                    // later.
                    m_TimerRunning = false;
                    m_Owner.PostConnected(m_Index);
                });
            // Id 0 counts as no timer started, which leaves nothing to cancel.
            m_TimerRunning = m_TimerId != 0;
        }
    }

private:
    void Cancel()
    {
        if (m_TimerRunning) {
            Tiller::Utility::TimedFunctionExecuter::Instance().Cancel(m_TimerId);
            m_TimerRunning = false;
        }
    }

    ConnectionStatus& m_Owner;
    NumericValueImpl<bool>& m_Value;
    std::uint32_t m_Index;
    bool m_Last;
    bool m_TimerRunning = false;
    std::uint32_t m_TimerId = 0;
};

} // namespace detail

ConnectionStatus::ConnectionStatus(CS::ServiceAbs* service)
{
    if (service != nullptr) {
        m_Table.AddListener([service](bool all) { service->SetWord0Bit2(all); });
    }
}

ConnectionStatus::~ConnectionStatus()
{
    // Members are destroyed in reverse order: table, visualizers, values. The table detaches its
    // own observers; the visualizers do not, so it happens here while the values still exist.
    for (auto& visualizer : m_Visualizers) {
        visualizer->GetValue().GetObservedData().RemoveObserver(visualizer.get());
    }
}

std::uint32_t ConnectionStatus::AddCommunication()
{
    // Held by pointer, so the address that both observers keep survives growth of the vector.
    auto& value = *m_Values.emplace_back(std::make_unique<NumericValueImpl<bool>>(false));
    m_Table.AddEntry(value);
    auto& visualizer = *m_Visualizers.emplace_back(
        std::make_unique<detail::ConnectionStatusVisualizer>(*this, value, GetCount() - 1));
    value.GetObservedData().AddObserver(OwnedPtr<DataObserverAbs>::Borrow(&visualizer));
    return GetCount();
}

void ConnectionStatus::PostConnected(std::uint32_t index) const
{
    if (m_Runtime != nullptr && m_Runtime->IsAtfTest()) {
        return;
    }
    std::string name;
    if (m_Runtime != nullptr && index < 8) {
        try {
            // Index 2 reads system value 50. A missing tag leaves the name empty, and the driver
            // is asked next.
            if (Value* value = m_Runtime->GetSystemValue(48 + index)) {
                value->Update();
                name = value->ToText();
            }
        } catch (const UnkownSystemValueID&) {
        }
    }
    if (name.empty() && m_Runtime != nullptr && index < 8) {
        // Without the project's name value the communication names itself.
        kc::Core::Command::GetCommunicationName command;
        const kc::CommunicationProxy proxy =
            PlcAccess::Instance().GetCommunication(static_cast<std::uint8_t>(index));
        if (proxy && proxy.Execute(command)) {
            name = command.name;
        }
    }
    ::SystemMessage::PostInfo(name + ": Communication OK");
}

} // namespace Tag
