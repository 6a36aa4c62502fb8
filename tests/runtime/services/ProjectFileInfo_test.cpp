#include <services/ProjectFileInfo.h>
#include <services/TextFile.h>

#include "support/SystemMessageRecorder.h"

#include "support/TempDir.h"
#include <services/RuntimeExceptions.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

namespace Info = Tiller::Utility::ProjectFileInfo;
using Tiller::Utility::FileInfoHeader;
using Tiller::Utility::TextFile;

void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

struct HeaderCase
{
    const char* name;
    int kind;
    std::string signature; // up to 8 bytes
    int lengthDelta;       // added to the real length in the length field
    uint32_t toolVersion;
    uint32_t formatVersion;
    size_t fileSize;
    int result;
    const char* reason; // null: nothing posted
};

std::ostream& operator<<(std::ostream& out, const HeaderCase& c)
{
    return out << c.name;
}

class InfoCheck : public testing::TestWithParam<HeaderCase>
{
};

TEST_P(InfoCheck, ReportsTheFirstMismatchInOrder)
{
    const HeaderCase& c = GetParam();
    std::string bytes(c.fileSize, '\0');
    std::string header(32, '\0');
    std::memcpy(header.data(), c.signature.data(), c.signature.size());
    Put32(header, 8, static_cast<uint32_t>(static_cast<int>(c.fileSize) + c.lengthDelta));
    Put32(header, 12, c.toolVersion);
    Put32(header, 20, c.formatVersion);
    bytes.replace(0, std::min<size_t>(32, bytes.size()),
                  header.substr(0, std::min<size_t>(32, bytes.size())));

    Halyard::Test::TempDir dir;
    std::ofstream(dir.File("file.bin"), std::ios::binary) << bytes;
    TextFile file;
    ASSERT_TRUE(file.Open(dir.File("file.bin"), TextFile::ModeRead, TextFile::NoMark));
    Halyard::Test::SystemMessageRecorder messages;
    FileInfoHeader read;
    uint32_t formatVersion = 0;
    if (c.reason == nullptr) {
        EXPECT_EQ(Info::Read(read, file, c.kind, formatVersion), Info::Valid);
        EXPECT_TRUE(messages.All().empty());
    } else {
        // The post shuts the runtime down, so the result code never reaches the caller.
        EXPECT_THROW(Info::Read(read, file, c.kind, formatVersion), ShutDownError);
        const auto raised = messages.All();
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(raised[0].number, 12);
        EXPECT_EQ(raised[0].text,
                  std::string("Header information in file is invalid (") + c.reason + ") !");
        EXPECT_EQ(raised[0].action, SystemMessage::Action::ShutDown);
    }
    if (c.fileSize >= 32 && c.result != Info::WrongSignature) {
        const bool versioned = c.kind >= Info::Recipe && c.kind <= Info::User;
        EXPECT_EQ(formatVersion, versioned ? c.formatVersion : Info::NoFormatVersion);
        EXPECT_EQ(read.toolVersion, c.toolVersion);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, InfoCheck,
    testing::Values(
        HeaderCase{"ValidProject", Info::Project, "PRJGF1", 0, 373, 0, 648, Info::Valid, nullptr},
        HeaderCase{"ValidPrefetch", Info::Prefetch, "SPFETCH", 0, 373, 0, 40, Info::Valid, nullptr},
        HeaderCase{"ValidRecipe", Info::Recipe, "RCPREF", 0, 373, 2, 64, Info::Valid, nullptr},
        HeaderCase{"ShortFile", Info::Project, "PRJGF1", 0, 373, 0, 31, Info::WrongFileLength,
                   "File Size"},
        HeaderCase{"WrongSignature", Info::Project, "OBJGF1", 0, 373, 0, 64, Info::WrongSignature,
                   "Signature"},
        HeaderCase{"EightSignatureBytes", Info::Prefetch, "SPFETCHX", 0, 373, 0, 64,
                   Info::WrongSignature, "Signature"},
        HeaderCase{"OldRecipeDespiteTool", Info::RecipeV5, "RCPREF", 0, 1, 4, 64,
                   Info::OldFormatVersion, "Recipe file version"},
        HeaderCase{"RecipeV5IgnoresTool", Info::RecipeV5, "RCPREF", 0, 1, 5, 64, Info::Valid,
                   nullptr},
        HeaderCase{"WrongTool", Info::User, "USRREF", 0, 372, 1, 64, Info::WrongToolVersion,
                   "Compiler Version"},
        HeaderCase{"LengthOneShort", Info::Project, "PRJGF1", -1, 373, 0, 648,
                   Info::WrongFileLength, "File Size"},
        HeaderCase{"UnknownKind", 9, "PRJGF1", 0, 373, 0, 64, Info::WrongSignature, "Signature"}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

TEST(InfoCheck, CheckIsTrueOnlyForAValidHeader)
{
    Halyard::Test::TempDir dir;
    std::string bytes(100, '\0');
    std::memcpy(bytes.data(), "PRJGF1", 6);
    Put32(bytes, 8, 100);
    Put32(bytes, 12, 373);
    std::ofstream(dir.File("p.gfx"), std::ios::binary) << bytes;
    Halyard::Test::SystemMessageRecorder messages;
    TextFile file;
    ASSERT_TRUE(file.Open(dir.File("p.gfx"), TextFile::ModeRead));
    EXPECT_TRUE(Info::Check(file, Info::Project));
    ASSERT_TRUE(file.Seek(0));
    EXPECT_THROW(Info::Check(file, Info::Prefetch), ShutDownError);
}

} // namespace
