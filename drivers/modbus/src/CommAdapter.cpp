#include "modbus/CommAdapter.h"

#include "modbus/ErrorIds.h"
#include "modbus/TransportNull.h"

#include <core/CommunicationState.h>

#include <exception>

namespace kc::Driver::Modbus {

CommAdapter::CommAdapter(std::shared_ptr<TransportCreatorAbs> creator, int32_t bigEndian,
                         StatisticsCounterAbs& requestCounter, StatisticsCounterAbs& errorCounter,
                         kc::Core::Tag::Special::CommunicationState& stateTag)
    : m_Creator(std::move(creator)), m_BigEndian(bigEndian), m_RequestCounter(requestCounter),
      m_ErrorCounter(errorCounter), m_StateTag(stateTag)
{}

Client& CommAdapter::ClientOf(uint8_t remoteIP3)
{
    auto found = m_Clients.find(remoteIP3);
    if (found == m_Clients.end()) {
        int errorNumber = 0;
        std::shared_ptr<TransportAbs> transport =
            m_Creator ? m_Creator->Create(remoteIP3, errorNumber) : nullptr;
        if (!transport) {
            transport = std::make_shared<TransportNull>();
        }
        found =
            m_Clients.emplace(remoteIP3, std::make_shared<Client>(transport, m_BigEndian)).first;
    }
    return *found->second;
}

template <class Operation> int CommAdapter::Run(const RequestItem& item, Operation operation)
{
    m_Refusal = 0;
    try {
        Client& client = ClientOf(item.Address.RemoteIP3);
        if (!client.IsConnected()) {
            if (const int error = client.Connect(); error != 0) {
                return error;
            }
        }
        const int error = operation(client);
        if (error != 0 && client.WasRefused()) {
            m_Refusal = error;
        }
        return error;
    } catch (const kc::Error::Exception& error) {
        return error.Report();
    } catch (const std::exception& error) {
        return Raise<E_UNEXPECTED_EXCEPTION>(std::string(error.what()));
    }
}

int CommAdapter::Connect(uint8_t remoteIP3)
{
    try {
        Client& client = ClientOf(remoteIP3);
        return client.IsConnected() ? 0 : client.Connect(true);
    } catch (const kc::Error::Exception& error) {
        return error.Report();
    } catch (const std::exception& error) {
        return Raise<E_UNEXPECTED_EXCEPTION>(std::string(error.what()));
    }
}

int CommAdapter::Read(const RequestItem& item)
{
    return Run(item, [&item](Client& client) { return client.Read(item); });
}

int CommAdapter::Write(const RequestItem& item)
{
    return Run(item, [&item](Client& client) { return client.Write(item); });
}

void CommAdapter::RecordOutcome(int32_t count, int32_t errorCount, int errorNumber)
{
    if (count == 0) {
        return;
    }
    m_RequestCounter.Add(count);
    if (errorNumber != 0) {
        m_ErrorCounter.Add(errorCount);
    }
    m_StateTag.Set(errorNumber == 0 || IsRefusal(errorNumber));
}

} // namespace kc::Driver::Modbus
