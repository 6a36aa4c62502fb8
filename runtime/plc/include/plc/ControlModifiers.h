// The observers of a communication's control words: on every new control-word data they poll the
// operations that serve the PLC's requests, on the GUI thread.
#pragma once

#include <plc/ControlHandshakes.h>
#include <plc/ControlStatusAreas.h>
#include <plc/PlcDateTime.h>

#include <tags/UpdateObserver.h>

#include <manager/CommunicationProxy.h>

#include <array>
#include <functional>
#include <memory>

class TouchManager;

namespace Tag::CS::detail {

// Where a modifier finds the touch manager; looked up on first use.
using TouchSource = std::function<TouchManager*()>;

// Does nothing: the place of an operation whose request word the control area lacks.
struct DummyModifier
{
    void operator()() const {}
};

// Control word 2 bit 1 locks (1) and unlocks (0) the touch input, on its edges. No acknowledge:
// status word 2 bit 1 follows the touch manager's state.
class TouchLockWatcher
{
public:
    TouchLockWatcher(const Control& control, TouchSource touch)
        : m_Control(control), m_Touch(std::move(touch))
    {}
    // InvalidWordIndex when the area has no word 2.
    void operator()();

private:
    Control m_Control;
    TouchSource m_Touch;
    TouchManager* m_Manager = nullptr;
    bool m_Last = false;
};

class ControlModifier : public Tag::UpdateObserver
{
public:
    using Tag::UpdateObserver::UpdateObserver;

    virtual bool ReadPlcDateTime() = 0;
    virtual bool WritePlcDateTime() = 0;
    virtual void SetRecipeBusy(bool on) = 0;
    virtual void RunOperations() = 0;
    virtual void SetProxy(const kc::CommunicationProxy& proxy) = 0;
};

// The runtime's and the web daemon's modifier: every operation.
class ControlModifierHalyard final : public ControlModifier
{
public:
    using Operation = std::function<void()>;
    static constexpr std::size_t OperationCount = 8;
    // The names of the operations in the order they are built.
    static const std::array<const char*, OperationCount> OperationNames;

    ControlModifierHalyard(const Control& control, const Status& status,
                           const std::unique_ptr<PlcDateTime::Value>& dateTime,
                           const kc::CommunicationProxy& proxy, TouchSource touch,
                           std::shared_ptr<HandshakeServicesAbs> services,
                           Tiller::Utility::TaskQueueAbs* queue = nullptr);
    // Stops the date/time writer when it writes through this modifier.
    ~ControlModifierHalyard() override;

    void OnUpdate(DataModel::DataAbs* data) override;
    bool ReadPlcDateTime() override { return m_DateTime.Read(); }
    bool WritePlcDateTime() override { return m_DateTime.Write(); }
    void SetRecipeBusy(bool on) override;
    // Polls in the order error refresh, date/time read, date/time write, screen change, data
    // sync, touch lock, recipe load, string sync, function execution. An operation that throws
    // is logged and the others still run.
    void RunOperations() override;
    void SetProxy(const kc::CommunicationProxy& proxy) override;

    const kc::Core::DataList& GetStatusList() const { return m_Sync->GetList(); }
    // The handshake at the position of OperationNames; null for a place that is not served.
    const OperationWithHandshake* GetHandshake(std::size_t index) const;

private:
    void BuildOperations();
    void Build(std::size_t index, OperationWithHandshake::Request request,
               OperationWithHandshake::Acknowledge acknowledge,
               OperationWithHandshake::Action action, std::function<void()> reset = {});

    const Control* m_Control;
    const Status* m_Status;
    DateTimeAccess m_DateTime;
    std::shared_ptr<StatusSync> m_Sync;
    std::shared_ptr<HandshakeServicesAbs> m_Services;
    std::array<Operation, OperationCount> m_Operations;
    std::array<std::unique_ptr<OperationWithHandshake>, OperationCount> m_Handshakes;
    TouchLockWatcher m_TouchLock;
};

// The web-server process's modifier: only the touch lock; no status report, no PLC clock.
class ControlModifierHWS final : public ControlModifier
{
public:
    ControlModifierHWS(const Control& control, TouchSource touch,
                       Tiller::Utility::TaskQueueAbs* queue = nullptr);

    void OnUpdate(DataModel::DataAbs* data) override;
    bool ReadPlcDateTime() override { return false; }
    bool WritePlcDateTime() override { return false; }
    void SetRecipeBusy(bool) override {}
    void RunOperations() override {}
    void SetProxy(const kc::CommunicationProxy&) override {}

private:
    TouchLockWatcher m_TouchLock;
};

} // namespace Tag::CS::detail
