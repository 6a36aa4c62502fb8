/*
 * Carries changes of system values to the touch manager and the hardware entry. The factory binds
 * a value to its target; on a notification the observer reads that value again instead of using
 * the data argument, so the value must outlive its observer.
 */
#include <tags/SystemValueObservers.h>

#include <app/Hwapi.h>
#include <app/TouchManager.h>

namespace Tag::SystemValue::Observer {

void Forwarder::Update(DataModel::DataAbs*)
{
    // Calling an empty std::function would throw, so a missing target is skipped.
    if (m_Target) {
        m_Target(m_Observed.AsUInt8());
    }
}

std::uint32_t UnsupportedHardwareEntry(std::uint32_t, bool)
{
    return Hwapi::NotSupported();
}

void HwapiObserver::OnUpdate(DataModel::DataAbs*)
{
    if (m_Entry) {
        m_Entry(m_Channel, m_Observed.AsBool());
    }
}

OwnedPtr<DataObserverAbs> FactoryHalyard::CreateForwarder(Value& observed, Forwarder::Target target)
{
    return OwnedPtr<DataObserverAbs>(new Forwarder(observed, std::move(target)));
}

OwnedPtr<DataObserverAbs> FactoryHalyard::CreateBacklightObserver(Value& value, TouchManager& touch)
{
    // The touch manager is captured by reference and must outlive the observer.
    return CreateForwarder(value, [&touch](std::uint8_t level) { touch.BacklightSetValue(level); });
}

OwnedPtr<DataObserverAbs> FactoryHalyard::CreateHwapiObserver1(Value& value)
{
    return OwnedPtr<DataObserverAbs>(new HwapiObserver(value, 1, m_Entry, m_Queue));
}

OwnedPtr<DataObserverAbs> FactoryHalyard::CreateHwapiObserver2(Value& value)
{
    return OwnedPtr<DataObserverAbs>(new HwapiObserver(value, 2, m_Entry, m_Queue));
}

} // namespace Tag::SystemValue::Observer
