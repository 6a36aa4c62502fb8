// The observers of a communication's control words: on every new control-word data they poll the
// operations that serve the PLC's requests, on the GUI thread.
#pragma once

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

// The PLC clock of one communication: reads and writes the pair's date/time object.
class DateTimeAccess
{
public:
    DateTimeAccess(const kc::CommunicationProxy& proxy,
                   const std::unique_ptr<PlcDateTime::Value>& dateTime)
        : m_Proxy(proxy), m_DateTime(dateTime)
    {}

    // Read from the PLC, then set the panel clock; true only when both succeed.
    bool Read() const;
    // Fill from the panel clock, then write to the PLC; false when either fails.
    bool Write() const;
    void SetProxy(const kc::CommunicationProxy& proxy) { m_Proxy = proxy; }

private:
    kc::CommunicationProxy m_Proxy;
    const std::unique_ptr<PlcDateTime::Value>& m_DateTime;
};

// Sets one acknowledge (or status) bit and writes the whole status area at once, then pauses
// 2 ms. The proxy and the list belong to the modifier that owns the setter.
class StatusBitSetterAndSyncer
{
public:
    using Setter = std::function<void(bool)>;

    StatusBitSetterAndSyncer(Setter setter, const kc::CommunicationProxy* proxy,
                             const kc::Core::DataList* statusList)
        : m_Setter(std::move(setter)), m_Proxy(proxy), m_StatusList(statusList)
    {}
    void operator()(bool value) const;

private:
    Setter m_Setter;
    const kc::CommunicationProxy* m_Proxy;
    const kc::Core::DataList* m_StatusList;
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
                           Tiller::Utility::TaskQueueAbs* queue = nullptr);
    ~ControlModifierHalyard() override;

    void OnUpdate(DataModel::DataAbs* data) override;
    bool ReadPlcDateTime() override { return m_DateTime.Read(); }
    bool WritePlcDateTime() override { return m_DateTime.Write(); }
    void SetRecipeBusy(bool on) override { m_RecipeBusy(on); }
    // Polls in the order error refresh, date/time read, date/time write, screen change, data
    // sync, touch lock, recipe load, string sync, function execution. An operation that throws
    // is logged and the others still run.
    void RunOperations() override;
    void SetProxy(const kc::CommunicationProxy& proxy) override;

    const kc::Core::DataList& GetStatusList() const { return m_StatusList; }

private:
    void BuildOperations();

    const Control* m_Control;
    const Status* m_Status;
    kc::CommunicationProxy m_Proxy;
    DateTimeAccess m_DateTime;
    kc::Core::DataList m_StatusList;
    StatusBitSetterAndSyncer m_RecipeBusy;
    std::array<Operation, OperationCount> m_Operations;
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
