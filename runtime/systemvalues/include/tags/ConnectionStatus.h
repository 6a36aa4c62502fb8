// Whether each PLC communication's connection works: one bool per communication that its driver
// sets, the all-connected flag for the status words, and the operator's "Communication OK"
// message once a communication has been connected again for 15 s.
#pragma once

#include <tags/NumericValue.h>
#include <tags/UpdateObserver.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Runtime;

namespace Tag {

namespace CS {
class ServiceAbs;
}

namespace detail {

class ConnectionStatusVisualizer;

// The states of all communications and the flag that all of them are connected. Runs on the GUI
// thread.
class ConnectionStateTable
{
public:
    using Listener = std::function<void(bool allConnected)>;

    ConnectionStateTable() = default;
    ~ConnectionStateTable();
    ConnectionStateTable(const ConnectionStateTable&) = delete;
    ConnectionStateTable& operator=(const ConnectionStateTable&) = delete;

    void AddEntry(NumericValueImpl<bool>& value);
    void AddListener(Listener listener) { m_Listeners.push_back(std::move(listener)); }
    // Throws std::out_of_range for an index without state.
    void SetState(std::size_t index, bool connected);
    bool IsAllConnected() const { return m_AllConnected; }

private:
    class EntryObserver;

    std::vector<std::pair<NumericValueImpl<bool>*, EntryObserver*>> m_Entries;
    std::vector<bool> m_States;
    bool m_AllConnected = false;
    std::vector<Listener> m_Listeners;
};

} // namespace detail

class ConnectionStatus
{
public:
    static constexpr std::uint32_t ConnectedMessageDelayMs = 15000;

    // The service's status word 0 bit 2 follows the all-connected flag; null leaves it alone.
    explicit ConnectionStatus(CS::ServiceAbs* service);
    ~ConnectionStatus();
    ConnectionStatus(const ConnectionStatus&) = delete;
    ConnectionStatus& operator=(const ConnectionStatus&) = delete;

    // The runtime whose test mode and communication names the messages use; made before the
    // runtime exists, so it is told afterwards. Without one the name is empty.
    void SetRuntime(const Runtime* runtime) { m_Runtime = runtime; }
    // A new state value (false); the number of state values afterwards.
    std::uint32_t AddCommunication();
    std::uint32_t GetCount() const { return static_cast<std::uint32_t>(m_Values.size()); }
    NumericValueImpl<bool>& GetStateValue(std::uint32_t index) { return *m_Values.at(index); }
    bool IsAllConnected() const { return m_Table.IsAllConnected(); }

private:
    friend class detail::ConnectionStatusVisualizer;
    void PostConnected(std::uint32_t index) const;

    std::vector<std::unique_ptr<NumericValueImpl<bool>>> m_Values;
    std::vector<std::unique_ptr<detail::ConnectionStatusVisualizer>> m_Visualizers;
    detail::ConnectionStateTable m_Table;
    const Runtime* m_Runtime = nullptr;
};

} // namespace Tag
