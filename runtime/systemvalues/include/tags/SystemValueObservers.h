// The observers that connect system values to the hardware: the forwarder of a one-byte value
// (the backlight) and the two hardware-channel observers of system values 20 and 22.
#pragma once

#include <tags/SystemValues.h>
#include <tags/UpdateObserver.h>

#include <cstdint>
#include <functional>

namespace Tag::SystemValue::Observer {

// Hands the observed value, as an unsigned byte, to its target on the notifying thread.
class Forwarder final : public DataObserverAbs
{
public:
    using Target = std::function<void(std::uint8_t)>;

    Forwarder(Value& observed, Target target) : m_Observed(observed), m_Target(std::move(target)) {}
    void Update(DataModel::DataAbs* data) override;
    void SuspendRefresh(DataModel::DataAbs*) override {}
    void ResumeRefresh(DataModel::DataAbs*) override {}

private:
    Value& m_Observed;
    Target m_Target;
};

// The hardware interface's two-argument entry: channel and state; its result is not looked at.
using HardwareEntry = std::function<std::uint32_t(std::uint32_t channel, bool on)>;
// The entry of this platform: not supported, does nothing.
std::uint32_t UnsupportedHardwareEntry(std::uint32_t channel, bool on);

// Passes the observed value as bool to the hardware channel, on the GUI thread.
class HwapiObserver final : public UpdateObserver
{
public:
    HwapiObserver(Value& observed, std::uint32_t channel, HardwareEntry entry,
                  Tiller::Utility::TaskQueueAbs* queue = nullptr)
        : UpdateObserver(queue), m_Observed(observed), m_Channel(channel), m_Entry(std::move(entry))
    {}
    void OnUpdate(DataModel::DataAbs* data) override;
    std::uint32_t GetChannel() const { return m_Channel; }

private:
    Value& m_Observed;
    std::uint32_t m_Channel;
    HardwareEntry m_Entry;
};

// The observers of the runtime: the backlight value forwards to the touch manager, system values
// 20 and 22 go to hardware channels 1 and 2.
class FactoryHalyard final : public Factory
{
public:
    explicit FactoryHalyard(HardwareEntry entry = UnsupportedHardwareEntry,
                            Tiller::Utility::TaskQueueAbs* queue = nullptr)
        : m_Entry(std::move(entry)), m_Queue(queue)
    {}

    OwnedPtr<DataObserverAbs> CreateForwarder(Value& observed, Forwarder::Target target);
    OwnedPtr<DataObserverAbs> CreateBacklightObserver(Value& value, TouchManager& touch) override;
    OwnedPtr<DataObserverAbs> CreateHwapiObserver1(Value& value) override;
    OwnedPtr<DataObserverAbs> CreateHwapiObserver2(Value& value) override;

private:
    HardwareEntry m_Entry;
    Tiller::Utility::TaskQueueAbs* m_Queue;
};

} // namespace Tag::SystemValue::Observer
