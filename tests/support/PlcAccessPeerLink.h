// A value of the tag model served by a Modbus TCP test server on loopback: one communication
// created on the manager, reached through PlcAccess as the project's communication 1 (the
// project's communication 0 failed to be created, so a manager number is not its index), the
// value registered at a holding register and the communication enabled.
#pragma once

#include "support/ManagerNumbers.h"
#include "support/ModbusPeer.h"

#include <tags/CommunicationRecord.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>

#include <core/command/Commands.h>
#include <core/tag/Tag.h>
#include <manager/Manager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>

namespace Halyard::Test {

class PlcAccessPeerLink
{
public:
    PlcAccessPeerLink() = default;
    PlcAccessPeerLink(const PlcAccessPeerLink&) = delete;
    PlcAccessPeerLink& operator=(const PlcAccessPeerLink&) = delete;
    ~PlcAccessPeerLink() { Close(); }

    // Fails the test (through gtest assertions) where a step is refused; call it through
    // ASSERT_NO_FATAL_FAILURE where later steps need the link.
    void Connect(int port, Tag::Value& value, uint16_t word)
    {
        value.SetCommunicationMask(0x02);
        m_Number = kc::Manager::Instance().CreateCommunication(Bag(port, 0));
        ASSERT_NE(m_Number, kc::detail::Manager::NoCommunication);
        auto record = std::make_shared<ManagerNumbers>();
        record->numbers[1] = m_Number;
        auto& access = Tag::PlcAccess::Instance();
        access.SetCommunicationRecord(record);
        access.SetNumberOfCommunications(2);
        const kc::CommunicationProxy proxy = access.GetCommunication(1);
        ASSERT_TRUE(proxy);
        ASSERT_TRUE(proxy.RegisterTag(HoldingRegister(word, value.GetData())));
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        ASSERT_TRUE(proxy.Execute(enable));
        ASSERT_TRUE(enable.result->Get());
    }

    // Detaches PlcAccess, closes the communication and ends the manager; a second call does
    // nothing more than detaching again.
    void Close()
    {
        auto& access = Tag::PlcAccess::Instance();
        access.SetNumberOfCommunications(0);
        access.SetCommunicationRecord(nullptr);
        if (m_Number != kc::detail::Manager::NoCommunication) {
            kc::Manager::Instance().CloseCommunication(m_Number);
            m_Number = kc::detail::Manager::NoCommunication;
        }
        kc::Manager::Destroy();
    }

private:
    int m_Number = kc::detail::Manager::NoCommunication;
};

} // namespace Halyard::Test
