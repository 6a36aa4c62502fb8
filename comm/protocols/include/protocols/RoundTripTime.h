// Round-trip time of ICMP echo requests to one host.
#pragma once

#include <protocols/export.h>

#include <util/StopWatch.h>

#include <string>

namespace kc::Protocol::Ethernet::IP::ICMP {

// Used by one thread at a time.
class KC_PROTOCOLS_EXPORT RoundTripTime
{
public:
    // host is a dotted IPv4 text; names are not resolved.
    RoundTripTime(const std::string& host, unsigned int count);

    // Sends count echo requests one after another (5000 ms each). False for a host that is not a
    // dotted address or at the first request without a reply.
    bool Measure();
    // Milliseconds per echo of the last measurement; 0.0 for a count of 0.
    double GetAveragedRTT() const;
    // The timer's resolution in milliseconds divided by the count; 0.0 for a count of 0.
    double GetAveragedRTTError() const;

private:
    std::string m_Host;
    unsigned int m_Count;
    Tiller::Utility::StopWatch m_SW;
};

} // namespace kc::Protocol::Ethernet::IP::ICMP
