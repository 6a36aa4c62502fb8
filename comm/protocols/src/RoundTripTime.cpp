#include "protocols/RoundTripTime.h"

#include "EchoService.h"

#include <protocols/IpAddress.h>

namespace kc::Protocol::Ethernet::IP::ICMP {

namespace {

constexpr uint32_t EchoTimeoutMs = 5000;
// The stop watch counts nanoseconds.
constexpr double TimerResolutionMs = 1e-6;

} // namespace

RoundTripTime::RoundTripTime(const std::string& host, unsigned int count)
    : m_Host(host), m_Count(count)
{}

bool RoundTripTime::Measure()
{
    const IpAddress address(m_Host.c_str());
    if (!address) {
        return false;
    }
    detail::EchoHandle handle;
    // A fresh watch, so that the averages cover the last measurement only.
    m_SW = Tiller::Utility::StopWatch();
    m_SW.Start();
    for (unsigned int i = 0; i < m_Count; ++i) {
        if (!handle.Echo(address.GetValue(), EchoTimeoutMs)) {
            return false;
        }
    }
    m_SW.Stop();
    return true;
}

double RoundTripTime::GetAveragedRTT() const
{
    if (m_Count == 0) {
        return 0.0;
    }
    return m_SW.AccumulatedMs() / m_Count;
}

double RoundTripTime::GetAveragedRTTError() const
{
    if (m_Count == 0) {
        return 0.0;
    }
    return TimerResolutionMs / m_Count;
}

} // namespace kc::Protocol::Ethernet::IP::ICMP
