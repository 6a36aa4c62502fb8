// The sender through which the alarm service of the runtime and of the web daemon reports
// changes to the web-server processes, and the do-nothing sender of the plain runtime.
#pragma once

#include <alarms/Alarm.h>
#include <alarms/AlarmWire.h>

#include <h2h/Service.h>

#include <cstdint>
#include <memory>

namespace Alarm {

class RpcHalyardAbs
{
public:
    enum Result : std::uint8_t
    {
        Sent = 0,
        Failed = 2,
    };

    virtual ~RpcHalyardAbs() = default;
    // The handler of the requests of service 4.
    virtual void SetHandler(std::shared_ptr<H2H::ServiceHandlerAbs> handler) = 0;
    virtual void Stop() = 0;
    virtual Result SendEntry(const Alarm& record) = 0;
    virtual Result SendContainer(const AlarmContainer& container) = 0;
    virtual Result ReplyList(std::uint32_t connection, std::uint32_t token, std::uint8_t result,
                             const PackedAlarmList& list) = 0;
    virtual Result Reply(std::uint32_t connection, std::uint32_t token, std::uint8_t result) = 0;
};

class RpcHalyardNull final : public RpcHalyardAbs
{
public:
    void SetHandler(std::shared_ptr<H2H::ServiceHandlerAbs>) override {}
    void Stop() override {}
    Result SendEntry(const Alarm&) override { return Sent; }
    Result SendContainer(const AlarmContainer&) override { return Sent; }
    Result ReplyList(std::uint32_t, std::uint32_t, std::uint8_t, const PackedAlarmList&) override
    {
        return Sent;
    }
    Result Reply(std::uint32_t, std::uint32_t, std::uint8_t) override { return Sent; }
};

} // namespace Alarm
