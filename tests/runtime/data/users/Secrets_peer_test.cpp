// Logins, a password change and a dynamic password read from a Modbus server leave no password
// and no digest in the program log (at Debug4) or in what goes to the event log.
#include "UsersFixture.h"

#include <drivers/modbus/plugin/Bags.h>
#include <drivers/modbus/plugin/PluginComm.h>
#include <drivers/modbus/plugin/ServerProcess.h>

#include <support/LogCapture.h>

#include <cctype>
#include <cstdio>

namespace {

using Halyard::Test::UsersFixture;
namespace UserTags = Halyard::Test::UserTags;

std::string Hex(const uint8_t* bytes, std::size_t n, bool upper)
{
    std::string text;
    char digits[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(digits, sizeof digits, upper ? "%02X" : "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

class Secrets : public UsersFixture
{
};

TEST_F(Secrets, NoPasswordOrDigestReachesTheLogs)
{
    Halyard::Test::LogCapture capture;
    ASSERT_TRUE(capture.Open());
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug4);

    Halyard::Test::ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady()) << "the libmodbus test server did not start";
    Load();
    Halyard::Test::Communication comm(Halyard::Test::TcpBag("PLC", server.Port()));
    ASSERT_TRUE(comm);
    Tag::Value* tag = TagOf(UserTags::DynamicPassword);
    ASSERT_TRUE(comm.Register(Halyard::Test::Simple('R', 200, tag->GetData())));
    ASSERT_TRUE(comm.Start());
    m_UserServices->plcReader = [&comm](Tag::Value& value) { return comm.Read({value.GetData()}); };

    // The PLC's program sets the password: written here through a data object of the same
    // layout at the same address, so that the tag holds it only after a read.
    const std::string plcPassword = "Plc-Secret-42";
    DataModel::String layout = static_cast<Tag::StringValue*>(tag)->GetObservedData().GetValue();
    layout = plcPassword;
    DataModel::Data<DataModel::String> plc(layout);
    ASSERT_TRUE(comm.Register(Halyard::Test::Simple('R', 200, &plc)));
    ASSERT_TRUE(comm.Write({&plc}));
    ASSERT_EQ(TextOf(UserTags::DynamicPassword), "");

    EXPECT_TRUE(Management().Login("admin", "adminpw"));
    EXPECT_FALSE(Management().Login("anna", "Wrong-Guess-1"));
    EXPECT_TRUE(Management().Login("anna", "annapw"));
    EXPECT_TRUE(List().ChangePassword(&UserNamed("anna"), "Fresh-Pass-9", false));
    EXPECT_FALSE(Management().Login("dyn", "Plc-Guess-1"));
    EXPECT_TRUE(Management().Login("dyn", plcPassword));
    EXPECT_EQ(List().CurrentUser(), &UserNamed("dyn"));

    server.Stop();
    Management().Logout(true, false);
    ASSERT_EQ(TextOf(UserTags::DynamicPassword), plcPassword);
    const std::size_t before = MessageCount();
    EXPECT_FALSE(Management().Login("dyn", plcPassword)) << "a PLC that does not answer";
    EXPECT_EQ(NumbersSince(before), std::vector<int>{30});
    EXPECT_EQ(UserNamed("dyn").failedLogins, 0) << "a PLC that does not answer counts nothing";

    std::vector<std::string> secrets = {"adminpw",      "Wrong-Guess-1", "annapw",
                                        "Fresh-Pass-9", plcPassword,     "Plc-Guess-1"};
    for (const std::string& password : std::vector<std::string>(secrets)) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(password.data());
        secrets.push_back(Lower(Hex(bytes, password.size(), false)));
    }
    for (std::size_t i = 0; i < List().Count(); ++i) {
        const Users::User* user = List().UserAt(i);
        secrets.push_back(Lower(Hex(user->digest.data(), 16, false)));
        for (const Users::HistorySlot& slot : user->history) {
            if (!slot.IsEmpty()) {
                secrets.push_back(Lower(Hex(slot.digest.data(), 16, false)));
            }
        }
    }
    const std::string programLog = Lower(capture.Text());
    EXPECT_FALSE(programLog.empty()) << "the driver logs at Debug4";
    std::string eventLog;
    for (const std::string& entry : m_UserServices->log) {
        eventLog += Lower(entry) + "\n";
    }
    EXPECT_NE(eventLog.find("login anna"), std::string::npos);
    EXPECT_NE(eventLog.find("password anna"), std::string::npos);
    for (const std::string& secret : secrets) {
        const std::string lower = Lower(secret);
        EXPECT_EQ(programLog.find(lower), std::string::npos) << secret;
        EXPECT_EQ(eventLog.find(lower), std::string::npos) << secret;
        EXPECT_EQ(Lower(::testing::PrintToString(Texts())).find(lower), std::string::npos)
            << secret;
    }
}

} // namespace
