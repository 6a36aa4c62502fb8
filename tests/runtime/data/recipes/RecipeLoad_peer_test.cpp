// LoadEntry through PlcAccess and DRV.Modbus to the libmodbus test server on loopback, read back
// from the server with a client of its own; with the server stopped the load fails.
#include "RecipesFixture.h"

#include <plc/HandshakeServices.h>

#include <services/TaskQueue.h>

#include <drivers/modbus/plugin/Bags.h>
#include <drivers/modbus/plugin/ServerProcess.h>

#include <app/ConfigurationAbs.h>
#include <core/command/Commands.h>
#include <manager/Manager.h>
#include <tags/CommunicationRecord.h>

#include <modbus/modbus.h>

#include <map>

namespace {

using Halyard::Test::RecipesFixture;
using Halyard::Test::ServerProcess;
namespace RecipeTags = Halyard::Test::RecipeTags;

// Leads communication index 0 to the number that the manager gave out; other indexes have no
// communication.
class ManagerRecord final : public Tag::CommunicationRecordAbs
{
public:
    int GetManagerNumber(std::uint8_t index) const override
    {
        return index == 0 ? number : kc::detail::Manager::NoCommunication;
    }
    // Keeps this value until a communication was created, which tells the fixture's destructor
    // whether there is one to close.
    int number = kc::detail::Manager::NoCommunication;
};

// Reads holding registers over a connection of its own, so the tests see what the server really
// stores and not what the driver believes it wrote. A failure gives an empty vector, so callers
// check the size before they index it.
std::vector<int> ServerRegisters(int port, int address, int count)
{
    std::vector<int> words;
    modbus_t* context = modbus_new_tcp("127.0.0.1", port);
    if (context == nullptr || modbus_connect(context) != 0) {
        return words;
    }
    std::vector<std::uint16_t> read(static_cast<std::size_t>(count));
    // libmodbus returns the number of registers read, or -1 on an error, so the words are taken
    // over only when all of them came.
    if (modbus_read_registers(context, address, count, read.data()) == count) {
        words.assign(read.begin(), read.end());
    }
    modbus_close(context);
    modbus_free(context);
    return words;
}

class RecipeLoadPeer : public RecipesFixture
{
protected:
    // PlcAccess lets go of the record before the communication is closed, and the manager goes
    // last. This body runs before the members of the base fixture are destroyed. The record is
    // null if a test ended before Connect.
    ~RecipeLoadPeer() override
    {
        Tag::PlcAccess::Instance().SetNumberOfCommunications(0);
        Tag::PlcAccess::Instance().SetCommunicationRecord(nullptr);
        if (m_Record && m_Record->number != kc::detail::Manager::NoCommunication) {
            kc::Manager::Instance().CloseCommunication(m_Record->number);
        }
        kc::Manager::Destroy();
    }

    // Temp at holding register 100, Speed at 102, Note at 110, the entry number at 120.
    void Connect(int port)
    {
        ::setenv("HALYARD_DRIVER_DIR", HALYARD_TEST_DRIVER_DIR, 1);
        kc::Core::ConnectionProperties bag = Halyard::Test::TcpBag("PLC", port);
        bag.Set("LibraryPath", std::string("DRV.Modbus.dll"));
        bag.Set("CommunicationID", 0x100301u);
        m_Record = std::make_shared<ManagerRecord>();
        m_Record->number = kc::Manager::Instance().CreateCommunication(bag);
        ASSERT_NE(m_Record->number, kc::detail::Manager::NoCommunication);
        Tag::PlcAccess& access = Tag::PlcAccess::Instance();
        // Index 0 reaches the created communication through this record, so the record is set
        // before the proxy is asked for.
        access.SetCommunicationRecord(m_Record);
        access.SetNumberOfCommunications(1);
        const kc::CommunicationProxy proxy = access.GetCommunication(0);
        ASSERT_TRUE(proxy);
        const std::pair<std::uint32_t, std::uint16_t> addresses[] = {
            {RecipeTags::Temp, 100},
            {RecipeTags::Speed, 102},
            {RecipeTags::Note, 110},
            {RecipeTags::EntryNumber, 120}};
        for (const auto& [tag, word] : addresses) {
            TagOf(tag)->SetCommunicationMask(0x01);
            ASSERT_TRUE(proxy.RegisterTag(Halyard::Test::Simple('R', word, TagOf(tag)->GetData())));
        }
        // The registration is closed after the last tag and before the communication is enabled.
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        // The return value tells whether the command was executed, its result whether enabling
        // worked, so both are checked.
        ASSERT_TRUE(proxy.Execute(enable));
        ASSERT_TRUE(enable.result->Get());
    }

    std::shared_ptr<ManagerRecord> m_Record;
};

TEST_F(RecipeLoadPeer, LoadWritesEveryValueToThePlc)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Load();
    Connect(server.Port());
    Recipe* recipe = Manager()->AcquireRecipe(0);
    ASSERT_TRUE(recipe != nullptr && recipe->IsUsable());

    ASSERT_TRUE(recipe->LoadEntry(0, true)) << ::testing::PrintToString(Texts());
    EXPECT_EQ(ServerRegisters(server.Port(), 100, 1), std::vector<int>{42});
    const std::vector<int> speed = ServerRegisters(server.Port(), 102, 2);
    ASSERT_EQ(speed.size(), 2u);
    float value = 0;
    // The high word comes first: 1500.0f is 0x44BB8000, so the registers hold 0x44BB and 0x8000.
    const std::uint32_t bits = (static_cast<std::uint32_t>(speed[0]) << 16) | speed[1];
    std::memcpy(&value, &bits, sizeof value);
    EXPECT_FLOAT_EQ(value, 1500.0f) << "big-endian words";
    const std::vector<int> note = ServerRegisters(server.Port(), 110, 2);
    ASSERT_EQ(note.size(), 2u);
    // A register holds two characters, the first one in its high byte: "ho" is 0x686F. The third
    // character of "hot" fills just the high byte of the next register, so the low byte is not
    // compared.
    EXPECT_EQ(note[0], ('h' << 8) | 'o');
    EXPECT_EQ(note[1] >> 8, 't');
    // The entry number takes two registers, high word first, so entry 2 is read as 0 and 2 below.
    EXPECT_EQ(ServerRegisters(server.Port(), 120, 2), (std::vector<int>{0, 0}));
    EXPECT_EQ(m_Services->log, (std::vector<std::string>{"start Alpha", "end Alpha"}));

    ASSERT_TRUE(recipe->LoadEntry(2, true));
    EXPECT_EQ(ServerRegisters(server.Port(), 100, 1), std::vector<int>{100});
    EXPECT_EQ(ServerRegisters(server.Port(), 120, 2), (std::vector<int>{0, 2}))
        << "the entry number follows";

    // The communication stays set up while its server goes away, so the next load gets as far as
    // its start entry and fails at writing.
    server.Stop();
    const std::size_t before = Texts().size();
    EXPECT_FALSE(recipe->LoadEntry(0, true));
    ASSERT_EQ(Texts().size(), before + 1);
    EXPECT_EQ(Texts().back(),
              "Execution of function 'Load Recipe' has failed (Communication error) !");
    // The load of entry 2 succeeded before, so "start Alpha" at the end comes from the failed
    // load.
    EXPECT_EQ(m_Services->log.back(), "start Alpha") << "no end entry";
    // The selection still names entry 2, the last one that was loaded with success.
    EXPECT_EQ(m_Runtime->GetConfiguration()->GetRecipe(0), 2) << "no stored selection";
    // The busy indicator goes off after a failure too, or it would stay on for good.
    EXPECT_EQ(m_Services->busy.back(), false);
    Manager()->ReleaseRecipe(0);
}

// The control/status recipe load: the recipe by its number, and its completion once after a
// successful load only.
TEST_F(RecipeLoadPeer, TheHandshakeLoadsByNumberAndCompletesOnlyOnSuccess)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Load();
    Connect(server.Port());
    Tiller::Utility::TaskQueue queue;
    // The services keep a pointer to the queue, so the queue is declared first and destroyed after
    // them.
    Tag::CS::detail::ProcessHandshakeServices services(m_Runtime.get(), nullptr, &queue);
    // The handshake names a recipe by its id, while the manager's calls here take the index 0.
    const std::uint16_t number = Manager()->FindDescriptor(0)->GetId();
    EXPECT_TRUE(services.HasRecipe(number));
    EXPECT_FALSE(services.HasRecipe(0x0FFF));

    int completed = 0;
    // Remembers how many busy changes there were, so that only those of the following load are
    // compared.
    const std::size_t busy = m_Services->busy.size();
    ASSERT_TRUE(services.LoadRecipeEntry(number, 2, [&] { ++completed; }));
    // Checked directly after the call: the completion has already run when LoadRecipeEntry
    // returns.
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(ServerRegisters(server.Port(), 100, 1), std::vector<int>{100});
    // The load with a completion never turns the indicator on; it only goes off at the end.
    EXPECT_EQ(std::vector<bool>(m_Services->busy.begin() + busy, m_Services->busy.end()),
              std::vector<bool>{false});
    EXPECT_EQ(Manager()->GetReferenceCount(0), 0) << "the recipe is given back";

    server.Stop();
    EXPECT_FALSE(services.LoadRecipeEntry(number, 0, [&] { ++completed; }));
    EXPECT_EQ(completed, 1);
    Recipe* recipe = Manager()->AcquireRecipe(0);
    ASSERT_NE(recipe, nullptr);
    // This load brings no completion of its own. Had the failed one been kept with the recipe, it
    // could run now and raise the count to 2.
    recipe->LoadEntry(0, true);
    EXPECT_EQ(completed, 1) << "a failed load's completion never runs later";
    Manager()->ReleaseRecipe(0);
}

} // namespace
