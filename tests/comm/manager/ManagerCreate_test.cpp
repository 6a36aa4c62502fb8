#include "ManagerFixture.h"

#include <fstream>
#include <functional>
#include <random>
#include <vector>

namespace {

using Halyard::Test::FakeProbe;
using Halyard::Test::ManagerTest;
namespace FakeDriver = Halyard::Test::FakeDriver;

TEST_F(ManagerTest, CreatesAFakeCommunicationFromTheDriverDirectory)
{
    auto probe = std::make_shared<FakeProbe>();
    const kc::Core::ConnectionProperties properties = FakeProperties(probe);

    EXPECT_EQ(Comms().CreateCommunication(properties), 0);
    EXPECT_EQ(Comms().GetNumCommunications(), 1u);
    EXPECT_EQ(properties.Size(), 3u) << "the caller's properties stay as they were";
    EXPECT_EQ(probe->alive, 1);
    EXPECT_TRUE(probe->gotPluginManager);
    EXPECT_TRUE(Halyard::Test::IsLibraryLoaded(FakeDriverFile()));

    const kc::CommunicationProxy proxy = Comms().GetCommunication(0);
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy.PriorityReadSync({}));
    EXPECT_TRUE(proxy.isCommunicationEnabled());
    EXPECT_EQ(Comms().CreateCommunication(FakeProperties()), 1);
    EXPECT_EQ(Comms().GetLastErrorMessage(false), nullptr);
}

TEST_F(ManagerTest, AcceptsTheLibraryNameInEveryForm)
{
    const char* names[] = {"TEST.FakeDriver.dll", "TEST.FakeDriver.DLL", "TEST.FakeDriver.so"};
    for (const char* name : names) {
        kc::Core::ConnectionProperties properties = FakeProperties();
        properties.Set("LibraryPath", std::string(name));
        EXPECT_NE(Comms().CreateCommunication(properties), NoCommunication)
            << name << ": " << LastErrorText();
    }
    kc::Core::ConnectionProperties asText = FakeProperties();
    asText.Set("LibraryPath", static_cast<const char*>("TEST.FakeDriver.dll"));
    EXPECT_NE(Comms().CreateCommunication(asText), NoCommunication) << LastErrorText();
    EXPECT_EQ(Comms().GetNumCommunications(), 4u);
}

struct Failure
{
    const char* name;
    std::function<void(kc::Core::ConnectionProperties&)> change;
    std::string text; // "<dir>" stands for the driver directory
};

TEST_F(ManagerTest, EveryFailingStepReportsItsMessage)
{
    using Properties = kc::Core::ConnectionProperties;
    const std::vector<Failure> failures = {
        {"library not found",
         [](Properties& p) { p.Set("LibraryPath", std::string("Missing.dll")); },
         "Cannot open library 'Missing.dll'. Missing.so is in none of the driver folders: <dir>."},
        {"no Register",
         [](Properties& p) { p.Set("LibraryPath", std::string("TEST.NoRegister.dll")); },
         "The library '<dir>/TEST.NoRegister.so' is not a proper communication driver library."},
        {"Register false",
         [](Properties& p) { p.Set("LibraryPath", std::string("TEST.RegisterFalse.dll")); },
         "Registration of communications of driver library '<dir>/TEST.RegisterFalse.so' failed."},
        {"Register throws",
         [](Properties& p) { p.Set("LibraryPath", std::string("TEST.RegisterThrows.dll")); },
         "Registration of communications of driver library '<dir>/TEST.RegisterThrows.so' failed."},
        {"no CommunicationID", [](Properties& p) { p.Erase("CommunicationID"); },
         "Connection properties does not contain a 'CommunicationID' parameter."},
        {"signed CommunicationID",
         [](Properties& p) { p.Set("CommunicationID", int{FakeDriver::FakeTypeId}); },
         "Connection properties does not contain a 'CommunicationID' parameter."},
        {"unknown type", [](Properties& p) { p.Set("CommunicationID", 0x123456u); },
         "Cannot create communication object."},
        {"creator throws",
         [](Properties& p) { p.Set("CommunicationID", FakeDriver::ThrowingCreatorTypeId); },
         "Cannot create communication object."},
        {"creator gives nothing",
         [](Properties& p) { p.Set("CommunicationID", FakeDriver::EmptyCreatorTypeId); },
         "Cannot create communication object."},
        {"Init fails",
         [](Properties& p) { p.Set(FakeDriver::FailInitKey, std::string("Init refused")); },
         "Init refused"},
        {"Init throws",
         [](Properties& p) { p.Set(FakeDriver::ThrowFromInitKey, std::string("boom")); },
         "Cannot create communication object."},
        {"properties left",
         [](Properties& p) {
             p.Set("Beta", 2);
             p.Set("Alpha", std::string("a"));
         },
         "Have found connection properties which are unexpected: Alpha, Beta"},
    };
    const std::string dir = m_Drivers.Path().string();
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        auto probe = std::make_shared<FakeProbe>();
        kc::Core::ConnectionProperties properties = FakeProperties(probe);
        failure.change(properties);

        EXPECT_EQ(Comms().CreateCommunication(properties), NoCommunication);
        std::string expected = failure.text;
        if (auto at = expected.find("<dir>"); at != std::string::npos) {
            expected.replace(at, 5, dir);
        }
        auto message = Comms().GetLastErrorMessage(true);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->GetMessageW(), expected);
        EXPECT_EQ(message->GetECL(), failure.text == "Init refused" ? 7 : 2);
        EXPECT_EQ(Comms().GetNumCommunications(), 0u);
        EXPECT_EQ(probe->alive, 0) << "the object made in a failed call is gone";
    }
}

TEST_F(ManagerTest, WithoutLibraryPathOnlyCreatorsRegisteredEarlierCount)
{
    kc::Core::ConnectionProperties bare;
    bare.Set("CommunicationID", FakeDriver::FakeTypeId);
    EXPECT_EQ(Comms().CreateCommunication(bare), NoCommunication);
    EXPECT_EQ(LastErrorText(), "Cannot create communication object.");

    ASSERT_EQ(Comms().CreateCommunication(FakeProperties()), 0);
    EXPECT_EQ(Comms().CreateCommunication(bare), 1) << LastErrorText();
}

TEST_F(ManagerTest, ALibraryPathOfAnotherTypeIsLeftOver)
{
    ASSERT_EQ(Comms().CreateCommunication(FakeProperties()), 0);
    kc::Core::ConnectionProperties properties = FakeProperties();
    properties.Set("LibraryPath", 42);
    EXPECT_EQ(Comms().CreateCommunication(properties), NoCommunication);
    EXPECT_EQ(LastErrorText(),
              "Have found connection properties which are unexpected: LibraryPath");
}

TEST_F(ManagerTest, RegisterRunsForEveryCreationThatNamesTheLibraryAndUnregisterNever)
{
    ASSERT_EQ(Comms().CreateCommunication(FakeProperties()), 0);
    ASSERT_EQ(Comms().CreateCommunication(FakeProperties()), 1);
    kc::Core::ConnectionProperties bare;
    bare.Set("CommunicationID", FakeDriver::FakeTypeId);
    ASSERT_EQ(Comms().CreateCommunication(bare), 2);

    EXPECT_EQ(Halyard::Test::CallLoadedIntFunction(FakeDriverFile(), "FakeDriverRegisterCalls"), 2);
    Comms().FreeLibrariesOnDestruction(false);
    kc::Manager::Destroy();
    EXPECT_EQ(Halyard::Test::CallLoadedIntFunction(FakeDriverFile(), "FakeDriverUnregisterCalls"),
              0);
}

TEST_F(ManagerTest, NamesThatCouldLeaveTheDriverDirectoryAreRefused)
{
    std::filesystem::create_directory(m_Drivers.Path() / "sub");
    std::filesystem::copy_file(FakeDriverFile(), DriverFile("sub/TEST.FakeDriver.so"));
    const std::string names[] = {
        "sub/TEST.FakeDriver.dll",
        "sub\\TEST.FakeDriver.dll",
        "../" + m_Drivers.Path().filename().string() + "/TEST.FakeDriver.dll",
        "..",
        ".",
        FakeDriverFile(),
        "",
        std::string("TEST.FakeDriver.so\0/x", 21),
    };
    for (const std::string& name : names) {
        kc::Core::ConnectionProperties properties = FakeProperties();
        properties.Set("LibraryPath", name);
        EXPECT_EQ(Comms().CreateCommunication(properties), NoCommunication) << name;
        EXPECT_EQ(LastErrorText(), "Cannot open library '" + name + "'.");
    }
    kc::Core::ConnectionProperties nullName = FakeProperties();
    nullName.Set("LibraryPath", static_cast<const char*>(nullptr));
    EXPECT_EQ(Comms().CreateCommunication(nullName), NoCommunication);
    EXPECT_EQ(LastErrorText(), "Cannot open library ''.");
    EXPECT_FALSE(Halyard::Test::IsLibraryLoaded(FakeDriverFile()));
}

TEST_F(ManagerTest, FilesThatAreNoLibrariesAreReported)
{
    std::mt19937 random(7);
    std::vector<char> noise(4096);
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    std::ofstream(DriverFile("Noise.so"), std::ios::binary)
        .write(noise.data(), static_cast<std::streamsize>(noise.size()));
    std::ofstream(DriverFile("Empty.so"));
    std::ofstream(DriverFile("Text.so")) << "Register\n";
    // An ELF header and nothing behind it.
    std::ofstream(DriverFile("Cut.so"), std::ios::binary) << std::string("\x7f"
                                                                         "ELF\x02\x01\x01",
                                                                         7);
    std::filesystem::create_directory(m_Drivers.Path() / "Folder.so");

    for (const char* name : {"Noise.dll", "Empty.dll", "Text.dll", "Cut.dll", "Folder.dll"}) {
        kc::Core::ConnectionProperties properties = FakeProperties();
        properties.Set("LibraryPath", std::string(name));
        EXPECT_EQ(Comms().CreateCommunication(properties), NoCommunication);
        EXPECT_EQ(LastErrorText(), "Cannot open library '" + std::string(name) + "'.");
    }
}

TEST_F(ManagerTest, PropertiesOfAnyShapeGiveAFailureIndexNotACrash)
{
    using Properties = kc::Core::ConnectionProperties;
    std::vector<Properties> bags(6);
    bags[1].Set("LibraryPath", std::vector<int>{1, 2});
    bags[2].Set("CommunicationID", std::string("0x7F0101"));
    bags[3].Set("", std::any());
    bags[3].Set("LibraryPath", std::any());
    bags[4] = FakeProperties();
    bags[4].Set("CommunicationID", std::any());
    bags[5] = FakeProperties();
    bags[5].Set(FakeDriver::ProbeKey, 3.5);
    for (std::size_t i = 0; i < bags.size(); ++i) {
        EXPECT_EQ(Comms().CreateCommunication(bags[i]), NoCommunication) << "bag " << i;
        EXPECT_NE(Comms().GetLastErrorMessage(true), nullptr) << "bag " << i;
    }
    EXPECT_EQ(Comms().GetNumCommunications(), 0u);
}

TEST_F(ManagerTest, LastErrorMessageIsReadOrTakenOut)
{
    kc::Core::ConnectionProperties properties;
    ASSERT_EQ(Comms().CreateCommunication(properties), NoCommunication);
    auto kept = Comms().GetLastErrorMessage(false);
    ASSERT_TRUE(kept);
    EXPECT_EQ(Comms().GetLastErrorMessage(true), kept);
    EXPECT_EQ(Comms().GetLastErrorMessage(true), nullptr);
}

} // namespace
