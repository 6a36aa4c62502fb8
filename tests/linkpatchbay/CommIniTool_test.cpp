#include "IniFile.h"

#include <CommIniTool.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using LinkPatchbayTest::Fixture;
using LinkPatchbayTest::IniFile;

struct Result
{
    int Code;
    std::string Out;
    std::string Err;
};

Result RunTool(const std::vector<std::string>& arguments)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = CommIniTool::Run(arguments, out, err);
    return {code, out.str(), err.str()};
}

TEST(CommIniToolTest, ParsePrintsEveryCommunicationWithTypeAndCreator)
{
    const Result result = RunTool({"parse", Fixture("all_types.ini")});
    EXPECT_EQ(result.Code, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    const std::string modbus = "Communication 11\n"
                               "  Parameter1 = 1\n"
                               "  Parameter2 = 502\n"
                               "  Parameter4 = 1\n"
                               "  String1 = 192.168.1.20\n"
                               "  Type = 16\n"
                               "  Group = 3\n"
                               "  Model = 1\n"
                               "  Endianness = Big\n"
                               "  TwistedOrder = 0\n"
                               "  Alignment = Word\n"
                               "  StartupDelay = 30\n"
                               "  extra ReadTimeout = 1000\n"
                               "  type ID: 0x100301\n"
                               "  creator: Modbus - TCP (DRV.Modbus.dll), numeric addressing\n";
    EXPECT_NE(result.Out.find(modbus), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("Communication 28\n"), std::string::npos);
    EXPECT_NE(
        result.Out.find(
            "  type ID: 0x10a101\n  creator: Azure IoTHub (DRV.Azure.dll), symbolic addressing\n"),
        std::string::npos);
}

TEST(CommIniToolTest, SecretsAreNeverPrinted)
{
    IniFile ini;
    const std::string path = ini.Write("[Communication0]\nType=16\nGroup=1\nModel=4\nString1=n/a\n"
                                       "String2=admin/s3cret\nApiToken=t0ken\n"
                                       "MyPwd=pwd0\nCredential=cr3d\nSimPIN=p1n\nWLAN_PSK=p5k\n"
                                       "Keyword=plain-kw\nMonkey=plain-mk\n"
                                       "[Communication1]\nType=16\nGroup=161\nModel=1\n"
                                       "String1=\"HostName=h;SharedAccessKey=k3y\"\n");
    const Result parse = RunTool({"parse", path});
    EXPECT_EQ(parse.Code, 0);
    EXPECT_NE(parse.Out.find("  String2 = ***\n"), std::string::npos) << parse.Out;
    EXPECT_NE(parse.Out.find("  extra ApiToken = ***\n"), std::string::npos);
    EXPECT_NE(parse.Out.find("  extra MyPwd = ***\n"), std::string::npos) << parse.Out;
    EXPECT_NE(parse.Out.find("  extra Credential = ***\n"), std::string::npos) << parse.Out;
    EXPECT_NE(parse.Out.find("  String1 = n/a\n"), std::string::npos);
    // Words that only contain a secret word's letters are shown.
    EXPECT_NE(parse.Out.find("  extra Keyword = plain-kw\n"), std::string::npos) << parse.Out;
    EXPECT_NE(parse.Out.find("  extra Monkey = plain-mk\n"), std::string::npos) << parse.Out;

    const Result first = RunTool({"bag", path, "0"});
    EXPECT_EQ(first.Code, 0) << first.Err;
    EXPECT_NE(first.Out.find("Password (std::string) = ***\n"), std::string::npos) << first.Out;
    EXPECT_NE(first.Out.find("User (std::string) = admin\n"), std::string::npos);
    EXPECT_NE(first.Out.find("ApiToken (std::string) = ***\n"), std::string::npos);
    const Result second = RunTool({"bag", path, "1"});
    EXPECT_NE(second.Out.find("ConnectionString (std::string) = ***\n"), std::string::npos)
        << second.Out;

    for (const Result* result : {&parse, &first, &second}) {
        for (const char* secret : {"s3cret", "t0ken", "k3y", "pwd0", "cr3d", "p1n", "p5k"}) {
            EXPECT_EQ(result->Out.find(secret), std::string::npos) << secret;
        }
    }
}

TEST(CommIniToolTest, SecretsAreMaskedWhenTheTypeCannotBeRead)
{
    IniFile ini;
    const std::string path = ini.Write(
        // The model is not a number: the type is unknown.
        "[Communication0]\nType=16\nGroup=161\nModel=x\n"
        "String1=\"HostName=h;SharedAccessKey=k3y\"\n"
        // A type outside the table.
        "[Communication1]\nType=99\nGroup=1\nModel=1\nString2=admin/s3cret\n");
    const Result parse = RunTool({"parse", path});
    EXPECT_EQ(parse.Code, 0) << parse.Err;
    EXPECT_NE(parse.Out.find("Communication 0\n  String1 = ***\n"), std::string::npos) << parse.Out;
    EXPECT_NE(parse.Out.find("Communication 1\n  String2 = ***\n"), std::string::npos) << parse.Out;
    for (const Result& result : {parse, RunTool({"bag", path, "0"}), RunTool({"bag", path, "1"})}) {
        for (const char* secret : {"k3y", "s3cret"}) {
            EXPECT_EQ(result.Out.find(secret), std::string::npos) << result.Out;
            EXPECT_EQ(result.Err.find(secret), std::string::npos) << result.Err;
        }
    }
}

TEST(CommIniToolTest, BagPrintsKeysWithValueTypes)
{
    const Result result = RunTool({"bag", Fixture("all_types.ini"), "12"});
    EXPECT_EQ(result.Code, 0) << result.Err;
    EXPECT_NE(result.Out.find("BitMode (unsigned char) = 8\n"), std::string::npos) << result.Out;
    EXPECT_NE(result.Out.find("BreakTime (int) = -1\n"), std::string::npos);
    EXPECT_NE(result.Out.find("CommunicationID (unsigned int) = 486913\n"), std::string::npos);
    EXPECT_NE(result.Out.find("LibraryPath (const char*) = DRV.Modbus.dll\n"), std::string::npos);
    EXPECT_NE(result.Out.find("Retries (std::string) = 3\n"), std::string::npos);
}

TEST(CommIniToolTest, ErrorsExitWithTheLibrarysText)
{
    IniFile ini;
    const std::string broken = ini.Write("[Communication0]\nType=16\nGroup\n", "broken.ini");
    const Result parse = RunTool({"parse", broken});
    EXPECT_EQ(parse.Code, 1);
    EXPECT_EQ(
        parse.Err,
        "Communication config error: <unspecified file>(3): '=' character not found in line\n");
    EXPECT_EQ(parse.Out, "");

    const Result index = RunTool({"bag", Fixture("all_types.ini"), "29"});
    EXPECT_EQ(index.Code, 1);
    EXPECT_EQ(index.Err,
              "Communication config error: tried to access invalid communication (29 < 29)\n");

    const std::string noUnit =
        ini.Write("[Communication0]\nType=7\nGroup=110\nModel=1\n", "nounit.ini");
    const Result conversion = RunTool({"bag", noUnit, "0"});
    EXPECT_EQ(conversion.Code, 1);
    EXPECT_EQ(conversion.Err, "Conversion error: Conversion of '' to numeric type failed\n");

    EXPECT_EQ(RunTool({"parse", ini.Directory().File("missing.ini")}).Code, 1);
    EXPECT_EQ(RunTool({}).Code, 2);
    EXPECT_EQ(RunTool({"bag", Fixture("all_types.ini"), "x"}).Code, 2);
    EXPECT_EQ(RunTool({"dump", Fixture("all_types.ini")}).Code, 2);
}

TEST(CommIniToolTest, ParseReportsEntriesItCannotType)
{
    IniFile ini;
    const Result result =
        RunTool({"parse", ini.Write("[Communication1]\nType=7\nGroup=110\nModel=5\n")});
    EXPECT_EQ(result.Code, 0);
    EXPECT_EQ(result.Out,
              "Communication 0\n"
              "  (no section)\n"
              "  type ID: error: Conversion error: Conversion of '' to numeric type failed\n"
              "Communication 1\n"
              "  Type = 7\n"
              "  Group = 110\n"
              "  Model = 5\n"
              "  type ID: 0x076e05\n"
              "  creator: error: Cannot find creator with ID=0x76e05\n");
}

} // namespace
