#include <plc/CommBuilder.h>
#include <plc/CommunicationSet.h>
#include <plc/CommunicationsCreator.h>

#include <app/RuntimeImpl.h>

#include <support/FakeCommBuilder.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <linkpatchbay/Exception.h>
#include <manager/Manager.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Halyard::Test::FakeH2HIo;

const char* const TwoModbusTcp = "[Communication0]\nType=16\nGroup=3\nModel=1\nString1=10.0.0.1\n"
                                 "Parameter2=502\nParameter4=1\n"
                                 "[Communication1]\nType=16\nGroup=3\nModel=1\nString1=10.0.0.2\n"
                                 "Parameter2=503\nParameter4=1\n"
                                 "[Communication2]\nType=99\nGroup=3\nModel=1\n";

class CommBuilderTest : public ::testing::Test
{
protected:
    std::string WriteIni(const std::string& text)
    {
        const std::string path = m_Dir.File("Comm.ini");
        std::ofstream(path) << text;
        return path;
    }

    Halyard::Test::TempDir m_Dir;
};

TEST_F(CommBuilderTest, TheWebServerProcessConnectsEveryCommunicationThroughTheOneLink)
{
    auto io = std::make_shared<FakeH2HIo>();
    Plc::VuzeZavovedCommEmulH2H builder(io);
    builder.Open(WriteIni(TwoModbusTcp));

    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto creator = builder.GetCreator(i);
        ASSERT_NE(dynamic_cast<Plc::CreatorWrapper*>(creator.get()), nullptr);
        const auto bag = creator->CreateConnectionProperties(builder.GetParameters(i));
        ASSERT_EQ(bag->Size(), 3u);
        // The readers take each value from exactly these types.
        const char* const* library = bag->Get<const char*>("LibraryPath");
        ASSERT_NE(library, nullptr);
        EXPECT_STREQ(*library, "CommEmulH2HDriver.dll");
        const std::uint32_t* id = bag->Get<std::uint32_t>("CommunicationID");
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(*id, 918531u);
        const auto* link = bag->Get<std::shared_ptr<CommEmulH2H::Rpc::IOAbs>>("Io");
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->get(), io.get());
        // Tag addresses keep the real PLC type's form; its own set-up does not apply to the link.
        EXPECT_TRUE(creator->IsNumericAddressing());
        EXPECT_FALSE(creator->IsSymbolicAddressing());
        EXPECT_EQ(creator->SetSerialInterfaceOverride(3), 0);
        EXPECT_EQ(builder.GetCommTypeID(i), 0x100301u);
        EXPECT_EQ(builder.GetParameters(i).String1, i == 0 ? "10.0.0.1" : "10.0.0.2");
    }
    EXPECT_THROW(builder.GetCreator(2), KCJ::CannotFindCreator);

    Plc::VuzeZavovedKCJWrapper plain;
    plain.Open(WriteIni(TwoModbusTcp));
    EXPECT_THROW(plain.GetCreator(2), KCJ::CannotFindCreator);
    const auto bag = plain.GetCreator(1)->CreateConnectionProperties(plain.GetParameters(1));
    ASSERT_NE(bag->Get<std::string>("IPAddress"), nullptr);
    EXPECT_EQ(*bag->Get<std::string>("IPAddress"), "10.0.0.2");
}

TEST_F(CommBuilderTest, TheWebServerProcessCreatesItsCommunicationsInIndexOrder)
{
    Halyard::Test::SystemMessageRecorder messages;
    Plc::VuzeZavovedCommEmulH2H builder(std::make_shared<FakeH2HIo>());
    builder.Open(WriteIni(TwoModbusTcp));
    RuntimeImpl runtime(false, false, false, false);
    Plc::CommunicationSet set(runtime, builder, 3);
    auto manager = std::make_shared<Halyard::Test::FakeCommunicationManager>();
    Plc::CommunicationsCreator creator(set, manager);
    EXPECT_FALSE(creator.CreateAll());
    EXPECT_EQ(manager->libraries,
              (std::vector<std::string>{"CommEmulH2HDriver.dll", "CommEmulH2HDriver.dll"}));
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].text, "Communication 2: Cannot find creator with ID=0x630301");
}

TEST_F(CommBuilderTest, TheRealManagerRefusesAMissingEmulationDriverWithItsMessage)
{
    // A driver folder without the emulation driver: the bag reaches the manager as it is.
    ::setenv("HALYARD_DRIVER_DIR", m_Dir.File("drivers").c_str(), 1);
    Halyard::Test::SystemMessageRecorder messages;
    Plc::VuzeZavovedCommEmulH2H builder(std::make_shared<FakeH2HIo>());
    builder.Open(WriteIni(TwoModbusTcp));
    RuntimeImpl runtime(false, false, false, false);
    Plc::CommunicationSet set(runtime, builder, 1);
    Plc::CommunicationsCreator creator(set);
    EXPECT_TRUE(creator.CreateAll());
    ::unsetenv("HALYARD_DRIVER_DIR");
    kc::Manager::Destroy();
    EXPECT_FALSE(set.GetCommunication(0));
    ASSERT_EQ(messages.All().size(), 1u);
    EXPECT_EQ(messages.All()[0].text,
              "Communication 0: Communication creation failed: Cannot open library "
              "'CommEmulH2HDriver.dll'. CommEmulH2HDriver.so is in none of the driver folders: " +
                  m_Dir.File("drivers") + ".");
}

} // namespace
