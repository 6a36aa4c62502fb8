#include "IniFile.h"

#include <linkpatchbay/VuzeZavoved.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using KCJ::Builder;
using KCJ::VuzeZavoved;
using LinkPatchbayTest::IniFile;

// The 29 type IDs, independent of the library's own table.
const std::vector<uint32_t> kTypeIds = {
    0x10040F, 0x076E03, 0x100406, 0x076E02, 0x100101, 0x100104, 0x100105, 0x100501,
    0x0B6B02, 0x0B6B01, 0x0B6B03, 0x100301, 0x076E01, 0x076E0F, 0x100304, 0x100302,
    0x076E11, 0x076E10, 0x100303, 0x076E13, 0x076E12, 0x076801, 0x0E0402, 0x0E0403,
    0x10040D, 0x100407, 0x076601, 0x10A101, 0x076E04,
};

std::string PrintText(const Builder& builder)
{
    ::testing::internal::CaptureStdout();
    builder.Print();
    return ::testing::internal::GetCapturedStdout();
}

const std::string kPrintHeader =
    "FactoryBase<class KCJ::CreatorAbs>::Print: Print all registerd object defintion creators\n";

// Marks the creators that the tests register in place of the library's.
class FakeCreator : public KCJ::CreatorAbs
{
public:
    std::shared_ptr<KCJ::ConnectionProperties>
    CreateConnectionProperties(const KCJ::ConfigFile::CommParameters&) override
    {
        return std::make_shared<KCJ::ConnectionProperties>();
    }
    bool IsNumericAddressing() const override { return true; }
    uint8_t SetSerialInterfaceOverride(uint8_t) override { return 0; }
    void SetBuildCount(uint32_t) override {}
    void SetStoragePath(const char*) override {}
};

std::shared_ptr<KCJ::CreatorAbs> CreateFake()
{
    return std::make_shared<FakeCreator>();
}

TEST(BuilderTest, ConstructIdPutsTheBytesInOrder)
{
    EXPECT_EQ(Builder::ConstructID(16, 3, 1), 0x100301u);
    EXPECT_EQ(Builder::ConstructID(7, 110, 15), 0x076E0Fu);
    EXPECT_EQ(Builder::ConstructID(0, 0, 0), 0u);
    EXPECT_EQ(Builder::ConstructID(255, 255, 255), 0xFFFFFFu);
}

TEST(BuilderTest, PrintListsEveryTypeInAscendingDecimal)
{
    Builder builder;
    std::vector<uint32_t> sorted = kTypeIds;
    std::sort(sorted.begin(), sorted.end());
    std::string expected = kPrintHeader;
    for (uint32_t id : sorted) {
        expected += "   " + std::to_string(id) + "\n";
        EXPECT_TRUE(builder.IsRegistered(id)) << std::hex << id;
    }
    const std::string text = PrintText(builder);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.substr(kPrintHeader.size(), 10), "   484865\n");
    EXPECT_EQ(text.substr(text.size() - 11), "   1089793\n");
}

TEST(BuilderTest, PrintSaysSoWhenNothingIsRegistered)
{
    Builder builder;
    for (uint32_t id : kTypeIds) {
        EXPECT_TRUE(builder.Unregister(id));
    }
    EXPECT_EQ(PrintText(builder), kPrintHeader + "   No classes registered!!\n");

    builder.Register(0x076E05, &CreateFake);
    builder.Clear();
    EXPECT_EQ(PrintText(builder), kPrintHeader + "   No classes registered!!\n");
}

class BuilderFileTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& text) { return m_Ini.Write(text); }

    template <class Call> std::string ErrorOf(Call call)
    {
        try {
            call();
        } catch (const KCJ::Exception& error) {
            return error.what();
        }
        return "no exception";
    }

    IniFile m_Ini;
};

TEST_F(BuilderFileTest, RegisteringAgainReplacesTheCreator)
{
    VuzeZavoved builder(Write("[Communication0]\nType=16\nGroup=3\nModel=1\n"));
    EXPECT_EQ(dynamic_cast<FakeCreator*>(builder.GetCreator(0).get()), nullptr);
    EXPECT_TRUE(builder.Register(0x100301, &CreateFake));
    EXPECT_NE(dynamic_cast<FakeCreator*>(builder.GetCreator(0).get()), nullptr);
    const std::string text = PrintText(builder);
    const std::size_t at = text.find("   1049345\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(text.find("   1049345\n", at + 1), std::string::npos);
}

TEST_F(BuilderFileTest, UnregisterRemovesOnlyWhatExists)
{
    VuzeZavoved builder(Write("[Communication0]\nType=16\nGroup=3\nModel=1\n"));
    EXPECT_FALSE(builder.Unregister(0x076E05));
    EXPECT_TRUE(builder.Unregister(0x100301));
    EXPECT_FALSE(builder.IsRegistered(0x100301));
    EXPECT_FALSE(builder.Unregister(0x100301));
    EXPECT_EQ(ErrorOf([&] { builder.GetCreator(0); }), "Cannot find creator with ID=0x100301");
    EXPECT_EQ(PrintText(builder).find("   1049345\n"), std::string::npos);
}

TEST_F(BuilderFileTest, TypeIdComesFromTypeGroupAndModel)
{
    VuzeZavoved builder(Write("[Communication0]\nType=16\nGroup=3\nModel=1\n"
                              "[Communication1]\nType=+7\nGroup=110\nModel=15\n"));
    EXPECT_EQ(builder.GetCommTypeID(0), 0x100301u);
    EXPECT_EQ(builder.GetCommTypeID(1), 0x076E0Fu);
}

struct ConversionCase
{
    const char* Type;
    const char* Group;
    const char* Model;
    const char* Error;
};

TEST_F(BuilderFileTest, TypeIdConversionErrorsNameTheFirstBadValueFromModelOn)
{
    const ConversionCase cases[] = {
        {nullptr, "3", nullptr, "Conversion error: Conversion of '' to numeric type failed"},
        {"16", "3", "256", "Conversion error: Conversion of '256' to uint8_t failed (>255)"},
        {"z", "y", "x", "Conversion error: Conversion of 'x' to numeric type failed"},
        {"z", "y", "1", "Conversion error: Conversion of 'y' to numeric type failed"},
        {"z", "3", "1", "Conversion error: Conversion of 'z' to numeric type failed"},
        {"16", "3", "-1", "Conversion error: Conversion of '-1' to uint8_t failed (>255)"},
        {"16", "3", "1 0", "Conversion error: Conversion of '1 0' to numeric type failed"},
        {"16", "3", "0x1", "Conversion error: Conversion of '0x1' to numeric type failed"},
        {"16", "3", "4294967296",
         "Conversion error: Conversion of '4294967296' to numeric type failed"},
    };
    for (const ConversionCase& c : cases) {
        std::string text = "[Communication0]\nBoard=0\n";
        if (c.Type != nullptr) {
            text += std::string("Type=") + c.Type + "\n";
        }
        if (c.Group != nullptr) {
            text += std::string("Group=") + c.Group + "\n";
        }
        if (c.Model != nullptr) {
            text += std::string("Model=") + c.Model + "\n";
        }
        VuzeZavoved builder(Write(text));
        EXPECT_EQ(ErrorOf([&] { builder.GetCommTypeID(0); }), c.Error) << text;
        EXPECT_THROW(builder.GetCreator(0), KCJ::BadConversion);
        EXPECT_THROW(builder.GetDateTimeCreator(0), KCJ::BadConversion);
    }
}

TEST_F(BuilderFileTest, AnUnknownTypeHasNoCreatorUntilOneIsRegistered)
{
    VuzeZavoved builder(Write("[Communication0]\nType=7\nGroup=110\nModel=5\n"));
    EXPECT_EQ(ErrorOf([&] { builder.GetCreator(0); }), "Cannot find creator with ID=0x76e05");
    EXPECT_THROW(builder.GetCreator(0), KCJ::CannotFindCreator);

    builder.Register(0x076E05, &CreateFake);
    EXPECT_NE(dynamic_cast<FakeCreator*>(builder.GetCreator(0).get()), nullptr);
    // The date/time table does not grow with the registry.
    EXPECT_EQ(ErrorOf([&] { builder.GetDateTimeCreator(0); }), "Table look up not found");
    EXPECT_THROW(builder.GetDateTimeCreator(0), Builder::DateTimeTable::NotFound);
}

TEST_F(BuilderFileTest, EveryCallMakesANewCreator)
{
    VuzeZavoved builder(Write("[Communication0]\nType=16\nGroup=3\nModel=1\n"));
    const auto first = builder.GetCreator(0);
    const auto second = builder.GetCreator(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.use_count(), 1);
}

TEST_F(BuilderFileTest, IndexesAtTheEndAreInvalidForEveryLookup)
{
    VuzeZavoved builder(Write("[Communication1]\nType=16\nGroup=3\nModel=1\n"));
    const std::string expected =
        "Communication config error: tried to access invalid communication (2 < 2)";
    EXPECT_EQ(ErrorOf([&] { builder.GetParameters(2); }), expected);
    EXPECT_EQ(ErrorOf([&] { builder.GetCommTypeID(2); }), expected);
    EXPECT_EQ(ErrorOf([&] { builder.GetCreator(2); }), expected);
    EXPECT_EQ(ErrorOf([&] { builder.GetDateTimeCreator(2); }), expected);
    EXPECT_THROW(builder.GetParameters(2), KCJ::ConfigFile::ConfigFileIndexInvalid);
    EXPECT_EQ(ErrorOf([&] { builder.GetCommTypeID(0); }),
              "Conversion error: Conversion of '' to numeric type failed");
}

TEST_F(BuilderFileTest, OpenAddsToTheListAndTheEmptyBuilderHasNone)
{
    VuzeZavoved builder;
    EXPECT_THROW(builder.GetParameters(0), KCJ::ConfigFile::ConfigFileIndexInvalid);
    EXPECT_TRUE(builder.IsRegistered(0x100301));
    builder.Open(m_Ini.Write("[Communication0]\nType=16\n[Communication1]\nType=7\n", "a.ini"));
    builder.Open(m_Ini.Write("[Communication1]\nType=11\n", "b.ini"));
    EXPECT_EQ(builder.GetParameters(0).Type, "16");
    EXPECT_EQ(builder.GetParameters(1).Type, "11");
    EXPECT_THROW(builder.Open(m_Ini.Directory().File("missing.ini")),
                 KCJ::ConfigFile::FileOpenError);
    EXPECT_EQ(builder.GetParameters(1).Type, "11");
}

TEST_F(BuilderFileTest, ConstructionFailsWithTheFilesException)
{
    EXPECT_THROW(VuzeZavoved(m_Ini.Directory().File("missing.ini")),
                 KCJ::ConfigFile::FileOpenError);
    EXPECT_THROW(VuzeZavoved(Write("[General]\nA=1\n")), KCJ::ConfigFile::BadSectionName);
}

} // namespace
