#include <plc/CommunicationSet.h>
#include <plc/CommunicationsCreator.h>

#include <app/RuntimeImpl.h>
#include <tags/ConnectionStatus.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>

#include <support/FakeCommBuilder.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Halyard::Test::FakeCommBuilder;
using Halyard::Test::FakeCommunicationManager;

class CommunicationsCreatorTest : public ::testing::Test
{
protected:
    CommunicationsCreatorTest()
        : manager(std::make_shared<FakeCommunicationManager>()),
          states(std::make_shared<Tag::ConnectionStatus>(nullptr))
    {
        runtime.CreatePath(DataDir());
        runtime.SetBuildCount(41);
        runtime.SetConnectionStatus(states);
    }

    std::string DataDir() const { return m_Dir.File("data") + "/"; }

    // Creates the builder's communications; true when all succeeded.
    bool CreateAll(FakeCommBuilder& builder)
    {
        set = std::make_unique<Plc::CommunicationSet>(
            runtime, builder, static_cast<std::uint8_t>(builder.parameters.size()));
        Plc::CommunicationsCreator creator(*set, manager);
        return creator.CreateAll();
    }

    std::vector<std::string> Texts() const { return messages.Texts(); }

    Halyard::Test::TempDir m_Dir;
    Halyard::Test::SystemMessageRecorder messages;
    RuntimeImpl runtime{false, false, false, false};
    std::shared_ptr<FakeCommunicationManager> manager;
    std::shared_ptr<Tag::ConnectionStatus> states;
    std::unique_ptr<Plc::CommunicationSet> set;
};

TEST_F(CommunicationsCreatorTest, AManagerFailureLeavesThatCommunicationOutAndTheRestCreated)
{
    FakeCommBuilder builder(3);
    builder.creators[1]->bag->Set("LibraryPath", "Missing.dll");
    manager->refused = {"Missing.dll"};
    EXPECT_TRUE(CreateAll(builder));

    EXPECT_EQ(builder.calls, (std::vector<std::string>{"creator 0", "creator 1", "creator 2"}));
    EXPECT_EQ(manager->libraries,
              (std::vector<std::string>{"Fake.dll", "Missing.dll", "Fake.dll"}));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "Communication 1: Communication creation failed: cannot load Missing.dll"});
    EXPECT_EQ(manager->lastError, nullptr) << "the message stays in the error store";

    // Index 2 got the manager's second communication.
    EXPECT_FALSE(set->GetCommunication(1));
    EXPECT_EQ(set->GetCommunication(0).Get(), manager->created[0].get());
    EXPECT_EQ(set->GetCommunication(2).Get(), manager->created[1].get());
    EXPECT_EQ(runtime.GetCommunicationIndex(0), 0);
    EXPECT_EQ(runtime.GetCommunicationIndex(1), -1);
    EXPECT_EQ(runtime.GetCommunicationIndex(2), 1);
    const auto record = set->GetRecord();
    EXPECT_EQ(record->GetManagerNumber(2), 1);
    EXPECT_EQ(record->GetManagerNumber(1), kc::detail::Manager::NoCommunication);
    EXPECT_EQ(record->GetManagerNumber(7), kc::detail::Manager::NoCommunication);
    EXPECT_EQ(record->GetCommunication(2).Get(), manager->created[1].get());
    EXPECT_FALSE(record->GetCommunication(1));
    EXPECT_FALSE(record->GetCommunication(200));
    EXPECT_THROW(set->GetCommunication(3), std::out_of_range);

    // Each created communication reports into its own state value.
    ASSERT_EQ(states->GetCount(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        ASSERT_EQ(manager->created[n]->specialTags.size(), 1u);
        EXPECT_EQ(manager->created[n]->specialTags[0].first, "state");
        EXPECT_EQ(manager->created[n]->specialTags[0].second,
                  states->GetStateValue(static_cast<std::uint32_t>(n)).GetData());
    }
}

TEST_F(CommunicationsCreatorTest, SetUpFailuresAreReportedPerIndexAndFailTheCreation)
{
    const std::string properties = "Communication 1: Communication properties failed to initialize";
    const struct
    {
        const char* name;
        std::function<void(FakeCommBuilder&)> damage;
        std::string text;
        std::size_t created;
    } cases[] = {
        {"no creator for the type", [](FakeCommBuilder& b) { b.creators[1] = nullptr; },
         "Communication 1: Cannot find creator with ID=0x123456", 2},
        {"the translation throws", [](FakeCommBuilder& b) { b.creators[1]->bag = nullptr; },
         properties + ": Conversion error: Conversion of 'x' to numeric type failed", 2},
        {"an empty bag", [](FakeCommBuilder& b) { b.creators[1]->bag->Clear(); }, properties, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Halyard::Test::SystemMessageRecorder recorder;
        manager = std::make_shared<FakeCommunicationManager>();
        FakeCommBuilder builder(3);
        c.damage(builder);
        EXPECT_FALSE(CreateAll(builder));
        std::vector<std::string> texts;
        for (const auto& message : recorder.All()) {
            texts.push_back(message.text);
        }
        EXPECT_EQ(texts, std::vector<std::string>{c.text});
        EXPECT_EQ(manager->created.size(), c.created);
        EXPECT_TRUE(set->GetCommunication(2));
        EXPECT_FALSE(set->GetCommunication(1));
    }
}

TEST_F(CommunicationsCreatorTest, ARefusedStateTagFailsTheCreationSilently)
{
    FakeCommBuilder builder(2);
    manager->prepare = [this](Halyard::Test::FakeCommunication& communication) {
        communication.acceptTags = manager->created.size() != 1;
    };
    EXPECT_FALSE(CreateAll(builder));
    EXPECT_TRUE(Texts().empty());
    EXPECT_TRUE(set->GetCommunication(0));
    EXPECT_TRUE(set->GetCommunication(1));
}

TEST_F(CommunicationsCreatorTest, CreatorsGetTheSerialOverrideBuildCountAndStoragePath)
{
    std::ofstream(DataDir() + "HalyardSerialMapping.ini") << "[SerialMapping]\nSlot0=3\nSlot1=0\n"
                                                          << "Slot2=5\n";
    FakeCommBuilder builder(3);
    builder.creators[2]->overrideThrows = true;
    EXPECT_TRUE(CreateAll(builder));
    const std::string storage = "storage " + runtime.GetDataDirectory();
    EXPECT_EQ(builder.creators[0]->calls, (std::vector<std::string>{"serial 3", "build count 41",
                                                                    storage, "properties PLC_0"}));
    EXPECT_EQ(builder.creators[1]->calls,
              (std::vector<std::string>{"build count 41", storage, "properties PLC_1"}));
    // A refused override is reported and the communication is still created.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Communication 2: Set serial interface override "
                                                "parameter failed: no such port"});
    EXPECT_TRUE(set->GetCommunication(2));
    EXPECT_EQ(set->GetCreator(2), builder.creators[2]);
}

TEST_F(CommunicationsCreatorTest, NoCommunicationsCreateNothing)
{
    FakeCommBuilder builder(0);
    EXPECT_TRUE(CreateAll(builder));
    EXPECT_TRUE(builder.calls.empty());
    EXPECT_EQ(states->GetCount(), 0u);
}

// The GUI thread does not read a communication whose state says it is down. Where the state tags
// are never set (the emulated communications of a web-server process), that would keep every read
// of a screen from the PLC: those are read and waited for within the bound.
TEST_F(CommunicationsCreatorTest, TheGuiThreadSkipsOnlyCommunicationsWhoseStateIsReported)
{
    for (const bool reported : {true, false}) {
        SCOPED_TRACE(reported ? "state reported" : "state never set");
        FakeCommBuilder builder(1);
        builder.reportsState = reported;
        ASSERT_TRUE(CreateAll(builder));
        Tag::PlcAccess& access = Tag::PlcAccess::Instance();
        access.SetCommunicationRecord(set->GetRecord());
        access.SetNumberOfCommunications(1);
        access.BoundReadsOf(std::this_thread::get_id(), 1000);
        Tag::NumericValueImpl<int> value(0);
        EXPECT_EQ(access.PriorityReadSync(0, {value.GetData()}), !reported);
        EXPECT_EQ(manager->created.back()->Calls().size(), reported ? 0u : 1u);
        access.BoundReadsOf(std::thread::id(), 1000);
        access.SetConnectionState(0, nullptr);
        access.SetNumberOfCommunications(0);
        access.SetCommunicationRecord(nullptr);
    }
}

} // namespace
