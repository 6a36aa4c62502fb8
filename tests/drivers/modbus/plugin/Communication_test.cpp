// The communication object without a PLC: registration of the four types, parameters, special
// tags, the disabled state and the commands.
#include "Bags.h"

#include <Communication.h>
#include <Executor.h>
#include <Parameters.h>

#include <core/command/Commands.h>
#include <core/tag/SpecialTag.h>

#include <datamodel/Data.h>
#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <manager/DriverContract.h>

#include <gtest/gtest.h>

#include <string>

// The plug-in's entry points, declared by hand. With C linkage the linker compares the names only,
// so these signatures must be kept equal to the definitions.
extern "C" bool Register(kc::Core::Registrar* registrar);
extern "C" bool Unregister(kc::Core::Registrar* registrar);

namespace {

using namespace Halyard::Test;
using kc::Driver::Modbus::CommunicationImpl;
using kc::Driver::Modbus::Parameters;
using kc::Driver::Modbus::Variant;
namespace Command = kc::Core::Command;

// Turns an error handle into its text. A handle for which the manager has no message gives an
// empty string, so a comparison fails instead of dereferencing null.
std::string MessageText(int handle)
{
    auto message = kc::Error::Manager::Instance().GetErrorMessage(handle);
    return message ? message->GetMessageW() : std::string();
}

TEST(ParametersTest, DefaultsAndRequiredKeysOfASerialBag)
{
    kc::Core::ConnectionProperties bag;
    bag.Set("StopBits", std::string("1"));
    bag.Set("Parity", std::string("2"));
    bag.Set("Baudrate", std::string("19200"));
    bag.Set("BitMode", std::string("8"));
    bag.Set("COM", std::string("0"));
    bag.Set("AddressOffset", std::string("1"));
    bag.Set("Twisted", std::string("false"));
    bag.Set("Endianness", std::string("Little"));
    // A number among texts: values may arrive in their own type or as a string to be converted, as
    // MinCycleTime shows below.
    bag.Set("BreakTime", -1);
    bag.Set("MinCycleTime", std::string("250"));
    bag.Set("StructElementAlignment", std::string("Word"));
    Parameters p;
    // Zero means success; any other value is the handle of an error message.
    ASSERT_EQ(kc::Driver::Modbus::ReadParameters(bag, Variant::Rtu, p), 0);
    // Each key is removed from the bag as it is read, so an empty bag shows that none was left
    // unused.
    EXPECT_TRUE(bag.Empty());
    // ReadTimeout, Retries and WriteRequestIntermission are not in the bag, so 500, 3 and 0 are
    // the defaults.
    EXPECT_EQ(p.ReadTimeout, 500);
    EXPECT_EQ(p.Retries, 3);
    EXPECT_EQ(p.WriteRequestIntermission, 0u);
    EXPECT_EQ(p.Baudrate, 19200u);
    // The text "1" is accepted as true, whereas "yes" is a conversion error in the test below.
    EXPECT_TRUE(p.AddressOffset);
    EXPECT_EQ(p.BreakTime, -1);
    EXPECT_EQ(p.MinCycleTime, 250);
    EXPECT_EQ(p.StructElementAlignment, kc::Core::Alignment::Word);
}

// The value is a std::any, so a row can supply a text that does not convert as well as a value of
// the wrong type.
struct BadBagRow
{
    const char* key;
    std::any value;
    const char* text;
};

TEST(ParametersTest, MissingAndUnconvertibleValuesNameKeyTypeAndText)
{
    // The text 70000 is a number but exceeds 65535, the largest uint16_t. The last row puts an
    // unsigned number where a text is needed, and this is reported as a missing parameter, not as
    // a failed conversion.
    const BadBagRow rows[] = {
        {"PortNumber", std::string("70000"),
         "Parameter conversion for connection property 'PortNumber' failed (target type "
         "'uint16_t', value '70000')"},
        {"AddressOffset", std::string("yes"),
         "Parameter conversion for connection property 'AddressOffset' failed (target type "
         "'bool', value 'yes')"},
        {"StructElementAlignment", std::string("Nibble"),
         "Parameter conversion for connection property 'StructElementAlignment' failed (target "
         "type 'Alignment', value 'Nibble')"},
        {"IPAddress", 7u, "Connection properties contains no parameter \"IPAddress\""},
    };
    for (const auto& row : rows) {
        auto bag = TcpBag("PLC", 502);
        // Takes the name out of the bag, so that ReadParameters sees the connection parameters
        // alone, as with the serial bag above.
        bag.Erase("CommunicationName");
        bag.Set(row.key, row.value);
        Parameters p;
        const int handle = kc::Driver::Modbus::ReadParameters(bag, Variant::Tcp, p);
        // Aborts the test if reading succeeded, because without a handle there is no message to
        // compare.
        ASSERT_NE(handle, 0) << row.key;
        EXPECT_EQ(MessageText(handle), row.text);
    }
    auto bag = TcpBag("PLC", 502);
    bag.Erase("PortNumber");
    Parameters p;
    EXPECT_EQ(MessageText(kc::Driver::Modbus::ReadParameters(bag, Variant::Tcp, p)),
              "Connection properties contains no parameter \"PortNumber\"");
    // Twisted is read after PortNumber. As the missing port ends the reading, its key has not been
    // removed yet.
    EXPECT_TRUE(bag.Contains("Twisted")) << "reading stops at the first failure";
}

TEST(ParametersTest, PrintOutMasksTheDeviceKeyAndShowsAbsentValues)
{
    auto bag = TcpBag("PLC", 502);
    bag.Erase("CommunicationName");
    bag.Set("DeviceKey", std::string("s3cret"));
    Parameters p;
    ASSERT_EQ(kc::Driver::Modbus::ReadParameters(bag, Variant::Lyra, p), 0);
    const std::string text = kc::Driver::Modbus::PrintParameters(p, Variant::Lyra);
    // rfind with position 0 can match at the start only, so this tests that the text begins with
    // the heading.
    EXPECT_EQ(text.rfind("Communication parameters:\n", 0), 0u);
    EXPECT_NE(text.find("   PortNumber = 502\n"), std::string::npos);
    EXPECT_NE(text.find("   DeviceKey = ***\n"), std::string::npos);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("   LogOutputFilename = <no value assigned>\n"), std::string::npos);
}

TEST(RegistrationTest, RegistersTheFourTypesAndRemovesThem)
{
    kc::Core::Registrar registrar;
    EXPECT_TRUE(Register(&registrar));
    // Registering again succeeds and changes nothing. The registrations are not counted either:
    // the single Unregister below removes all four types.
    EXPECT_TRUE(Register(&registrar));
    for (unsigned id : {0x100301u, 0x100304u, 0x076E01u, 0x076E0Fu}) {
        EXPECT_TRUE(registrar.IsRegistered(id)) << id;
    }
    auto a = registrar.Create(0x100301);
    auto b = registrar.Create(0x100301);
    ASSERT_TRUE(a && b);
    // Each Create builds a new object, so two communications of one type share no instance.
    EXPECT_NE(a.get(), b.get());
    EXPECT_FALSE(a->isCommunicationEnabled());
    EXPECT_TRUE(Unregister(&registrar));
    for (unsigned id : {0x100301u, 0x100304u, 0x076E01u, 0x076E0Fu}) {
        EXPECT_FALSE(registrar.IsRegistered(id)) << id;
    }
}

TEST(InitTest, ErrorsCarryTheNameOnceItIsKnown)
{
    CommunicationImpl empty(Variant::Tcp);
    auto unnamed = TcpBag("", 502);
    const int noName = empty.Init(unnamed);
    ASSERT_NE(noName, 0);
    // An empty name is an error of its own, not reported as a problem of the connection
    // properties.
    EXPECT_EQ(MessageText(noName).find("Connection properties"), std::string::npos);

    CommunicationImpl named(Variant::Tcp);
    auto bag = TcpBag("Press_7", 502);
    bag.Erase("IPAddress");
    const int handle = named.Init(bag);
    ASSERT_NE(handle, 0);
    // The message starts with the name although the address was missing, so Init must take the
    // name from the bag before it reads the other parameters.
    EXPECT_EQ(MessageText(handle).rfind("Press_7", 0), 0u) << MessageText(handle);
}

using DataModel::Data;

// An initialised communication whose PLC is never contacted.
struct CommunicationTest : ::testing::Test
{
    CommunicationImpl comm{Variant::Tcp};
    Data<uint16_t> word;

    void SetUp() override
    {
        auto bag = TcpBag("Unit", 1);
        ASSERT_EQ(comm.Init(bag), 0);
        // Here the bag still contained CommunicationName, so Init has consumed the name along with
        // the parameters.
        EXPECT_TRUE(bag.Empty());
    }
};

TEST_F(CommunicationTest, ADisabledCommunicationRefusesPriorityRequestsAtOnce)
{
    ASSERT_TRUE(comm.RegisterTag(Simple('R', 1, &word)));
    comm.RegistrationFinished();
    EXPECT_FALSE(comm.isCommunicationEnabled());
    EXPECT_FALSE(comm.PriorityReadSync({&word}));
    // result starts as true, so the false expected below can only come from the callback.
    bool called = false, result = true;
    // The refusal runs the callback inside the call. Plain bools captured by reference are enough
    // for that, and the checks follow without waiting.
    EXPECT_FALSE(comm.PriorityWriteAsync({&word}, [&](bool ok) {
        called = true;
        result = ok;
    }));
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);

    bool subscribed = false;
    // An empty list needs no PLC, so subscribing succeeds and reports true at once even while the
    // communication is disabled.
    EXPECT_TRUE(comm.Subscribe({}, [&](bool ok) { subscribed = ok; }));
    EXPECT_TRUE(subscribed);
}

TEST_F(CommunicationTest, EnablingSwitchesAtOnceAndTwiceIsANoOp)
{
    Command::IsCommunicationEnabled query;
    ASSERT_TRUE(comm.Execute(query));
    EXPECT_FALSE(query.result);
    Command::EnableCommunication enable;
    ASSERT_TRUE(comm.Execute(enable));
    // The query follows without waiting for the outcome of enable, so the state must have changed
    // by the time Execute returned.
    ASSERT_TRUE(comm.Execute(query));
    EXPECT_TRUE(query.result);
    EXPECT_TRUE(enable.result->Get());

    bool called = false;
    // Now that the communication is enabled, a read of nothing completes at once with true; no PLC
    // is contacted for it.
    EXPECT_TRUE(comm.PriorityReadAsync({}, [&](bool ok) { called = ok; }));
    EXPECT_TRUE(called);

    Command::EnableCommunication again;
    ASSERT_TRUE(comm.Execute(again));
    EXPECT_TRUE(again.result->Get());
}

TEST_F(CommunicationTest, SpecialTagsOfTheWrongTypeAreRefused)
{
    Data<DataModel::String> name;
    Data<unsigned int> counter;
    Data<bool> state;
    EXPECT_FALSE(comm.RegisterTag(kc::Core::Tag::Special::NameTag(&counter)));
    EXPECT_FALSE(comm.RegisterTag(kc::Core::Tag::Special::CommunicationStateTag(&counter)));
    EXPECT_FALSE(comm.RegisterTag(kc::Core::Tag::Special::ServedValuesTag(&state)));
    // The refusals above leave nothing behind: the same kinds of tag are accepted as soon as the
    // data type fits.
    EXPECT_TRUE(comm.RegisterTag(kc::Core::Tag::Special::NameTag(&name)));
    // The name tag gets its value during registration, without a connection.
    EXPECT_EQ(name.GetValue().GetText(), "Unit");
    EXPECT_TRUE(comm.RegisterTag(kc::Core::Tag::Special::ServedValuesTag(&counter)));
    EXPECT_TRUE(comm.RegisterTag(kc::Core::Tag::Special::CommunicationStateTag(&state)));

    Command::GetCommunicationName get;
    ASSERT_TRUE(comm.Execute(get));
    EXPECT_EQ(get.name, "Unit");
}

TEST_F(CommunicationTest, BadAddressesAndUnknownObjectsAreRefused)
{
    auto bag = Address('R', 1);
    bag.Erase("WordIdx");
    // The address lacks WordIdx, so the tag is refused and word stays unregistered. The query
    // below relies on this when it uses word as an unknown object.
    EXPECT_FALSE(comm.RegisterTag(kc::Core::AddressedTag(bag, &word, 3, 0)));

    Data<uint16_t> writable, readOnly;
    ASSERT_TRUE(comm.RegisterTag(Simple('R', 2, &writable, 0, 1 | 2)));
    ASSERT_TRUE(comm.RegisterTag(Simple('R', 3, &readOnly, 0, 1)));
    comm.RegistrationFinished();

    Command::GetIOMode mode;
    mode.data = &word;
    // A value that the query must not touch: for an unknown object it answers false and leaves
    // result as it was.
    mode.result = kc::Core::IO::CyclicWrite;
    EXPECT_FALSE(comm.Execute(mode));
    EXPECT_EQ(mode.result, kc::Core::IO::CyclicWrite);
    mode.data = &writable;
    EXPECT_TRUE(comm.Execute(mode));
    // The mode comes back as registered: 1 | 2 is 3, reading and writing.
    EXPECT_EQ(mode.result, 3u);

    Command::ChangeImplicitWriteFwdState change;
    change.data = &readOnly;
    EXPECT_FALSE(comm.Execute(change));
    change.data = &writable;
    change.state = Command::ChangeImplicitWriteFwdState::Disable;
    EXPECT_TRUE(comm.Execute(change));
    // The command acts on the observer that belongs to this value, so it is looked up to see that
    // forwarding is really off.
    EXPECT_FALSE(comm.FindWriteObserver(&writable)->IsEnabled());
    // An unknown state is treated differently from an unsuitable value: it throws, where a
    // read-only value merely gets the answer false.
    change.state = 2;
    EXPECT_THROW(comm.Execute(change), std::runtime_error);
}

// An empty result means refused. The rows cover an empty name, the parent directory, both kinds of
// slash, and a colon as in a drive, a stream or a URL.
TEST(LogFileTest, OnlyPlainFileNamesAreAccepted)
{
    for (const char* refused :
         {"", "..", "a/b.log", "../x", "file.log:a", "tcp://host", "<stderr>", "c:\\x"}) {
        EXPECT_EQ(kc::Driver::Modbus::LogFilePath(refused), "") << refused;
    }
    const std::string path = kc::Driver::Modbus::LogFilePath("comm.log");
    ASSERT_FALSE(path.empty());
    // "/comm.log" has 9 characters. The comparison covers the separator too, so the name must
    // stand directly below a directory.
    EXPECT_EQ(path.substr(path.size() - 9), "/comm.log");
}

} // namespace
