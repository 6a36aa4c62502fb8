// A fresh communication manager over a driver directory of this test's own, holding copies of the
// test plug-ins.
#pragma once

#include "FakeProbe.h"
#include "LibraryProbe.h"

#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <manager/Manager.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace Halyard::Test {

class ManagerTest : public ::testing::Test
{
protected:
    static constexpr int NoCommunication = kc::detail::Manager::NoCommunication;
    static constexpr const char* FakeDriverName = "TEST.FakeDriver.dll";

    void SetUp() override
    {
        kc::Manager::Destroy();
        kc::Error::Manager::Destroy();
        for (const char* file : {FAKE_DRIVER_FILE, REGISTER_FALSE_DRIVER_FILE,
                                 NO_REGISTER_DRIVER_FILE, THROWING_REGISTER_DRIVER_FILE}) {
            std::filesystem::copy_file(file,
                                       m_Drivers.Path() / std::filesystem::path(file).filename());
        }
        setenv("HALYARD_DRIVER_DIR", m_Drivers.Path().c_str(), 1);
        PrimeUniqueSymbols(FAKE_DRIVER_FILE, m_Drivers.File("primer.so"));
    }

    void TearDown() override
    {
        kc::Manager::Destroy();
        unsetenv("HALYARD_DRIVER_DIR");
    }

    kc::detail::Manager& Comms() { return kc::Manager::Instance(); }

    // The properties of one fake communication.
    kc::Core::ConnectionProperties FakeProperties(const std::shared_ptr<FakeProbe>& probe = nullptr)
    {
        kc::Core::ConnectionProperties properties;
        properties.Set("LibraryPath", std::string(FakeDriverName));
        properties.Set("CommunicationID", FakeDriver::FakeTypeId);
        if (probe) {
            properties.Set(FakeDriver::ProbeKey, probe);
        }
        return properties;
    }

    std::string DriverFile(const std::string& name) const { return m_Drivers.File(name); }
    std::string FakeDriverFile() const { return DriverFile("TEST.FakeDriver.so"); }

    // The text of the error store's newest message, left in the store.
    std::string LastErrorText()
    {
        auto message = Comms().GetLastErrorMessage(false);
        return message ? message->GetMessageW() : "<no message>";
    }

    TempDir m_Drivers;
};

} // namespace Halyard::Test
