// A communication's Modbus side: one client per remote station and the request statistics.
#pragma once

#include <modbus/Client.h>
#include <modbus/RequestItem.h>
#include <modbus/TransportCreator.h>

#include <cstdint>
#include <map>
#include <memory>

namespace kc::Core::Tag::Special {
class CommunicationState;
}

namespace kc::Driver::Modbus {

// A counter of the communication's statistics.
class StatisticsCounterAbs
{
public:
    virtual ~StatisticsCounterAbs() = default;
    virtual void Add(int32_t count) = 0;
};

// Called on the communication's scheduler thread. Read and Write never throw: 0 or the number of
// a stored message.
class CommAdapter
{
public:
    CommAdapter(std::shared_ptr<TransportCreatorAbs> creator, int32_t bigEndian,
                StatisticsCounterAbs& requestCounter, StatisticsCounterAbs& errorCounter,
                kc::Core::Tag::Special::CommunicationState& stateTag);

    // The client of the item's RemoteIP3 (made on first use), connected first when it is not.
    int Read(const RequestItem& item);
    int Write(const RequestItem& item);
    // Connects the client of the station (made on first use) when it is not connected, with one
    // attempt; 0 or the number of the stored connect error.
    int Connect(uint8_t remoteIP3);
    // Nothing for a count of 0; otherwise counts the request, and an error, and sets the state:
    // connected after a success or a refusal, not connected after any other error.
    void RecordOutcome(int32_t count, int32_t errorCount, int errorNumber);
    // The error of the last Read or Write was the station's refusal (a Modbus exception answer):
    // the station is reachable, only that request failed.
    bool IsRefusal(int errorNumber) const { return errorNumber != 0 && errorNumber == m_Refusal; }

    std::size_t ClientCount() const { return m_Clients.size(); }

private:
    Client& ClientOf(uint8_t remoteIP3);
    template <class Operation> int Run(const RequestItem& item, Operation operation);

    std::shared_ptr<TransportCreatorAbs> m_Creator;
    const int32_t m_BigEndian;
    std::map<uint8_t, std::shared_ptr<Client>> m_Clients;
    StatisticsCounterAbs& m_RequestCounter;
    StatisticsCounterAbs& m_ErrorCounter;
    kc::Core::Tag::Special::CommunicationState& m_StateTag;
    int m_Refusal = 0;
};

} // namespace kc::Driver::Modbus
