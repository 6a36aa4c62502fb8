#include "UsersFixture.h"

#include <PrjTools.h>

namespace {

std::string Canonical(const std::string& json)
{
    std::istringstream in(json);
    PrjTools::Description description;
    std::string error;
    if (!PrjTools::ParseDescription(in, description, error)) {
        throw std::runtime_error(error);
    }
    std::ostringstream out;
    PrjTools::WriteDescription(description, out);
    return out.str();
}

class PrjgenUsers : public ::testing::Test
{
protected:
    int Gen(const std::string& json)
    {
        const std::string path = m_Dir.File("description.json");
        std::ofstream(path) << json;
        std::ostringstream out;
        std::ostringstream err;
        const int rc = PrjTools::RunPrjGen({path, m_Dir.File("out")}, out, err);
        m_Err = err.str();
        return rc;
    }

    Halyard::Test::TempDir m_Dir;
    std::string m_Err;
};

TEST_F(PrjgenUsers, DumpReproducesTheUserSections)
{
    ASSERT_EQ(Gen(Halyard::Test::StandardProject()), 0) << m_Err;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(PrjTools::RunPrjDump({m_Dir.File("out"), "-visu", "Local@Local"}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str(), Canonical(Halyard::Test::StandardProject()));
    EXPECT_NE(out.str().find("\"dynamicPasswords\""), std::string::npos);
    EXPECT_NE(out.str().find("\"forcedChange\""), std::string::npos);

    // Inverted tag bits read back as the same description.
    const std::string inverted =
        Halyard::Test::ReplaceOnce(Halyard::Test::StandardProject(), "\"rightsTags\"",
                                   "\"tagBitsAsApplied\": \"0\", \"rightsTags\"");
    ASSERT_EQ(Gen(inverted), 0) << m_Err;
    std::ostringstream again;
    ASSERT_EQ(PrjTools::RunPrjDump({m_Dir.File("out"), "-visu", "Local@Local"}, again, err), 0);
    EXPECT_EQ(again.str(), Canonical(inverted));
}

TEST_F(PrjgenUsers, BadUserSectionsAreRefused)
{
    struct Case
    {
        std::string json;
        std::string reason;
    };
    std::string many;
    for (int g = 0; g < 256; ++g) {
        many += std::string(g ? "," : "") + "{}";
    }
    const Case cases[] = {
        {R"({"users": {"settings": {"logoutScreen": "65536"}}})", "logoutScreen"},
        {R"({"users": {"settings": {"loggedOutGroup": "x"}}})", "loggedOutGroup"},
        {R"({"users": {"groups": {"list": [{"rights": "256"}]}}})", "rights"},
        {R"({"users": {"groups": {"list": [)" + many + "]}}}", "more than 255 groups"},
        {R"({"users": {"dynamicPasswords": [{"record": "-1"}]}})", "record"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Gen(c.json), 1) << c.json.substr(0, 60);
        EXPECT_NE(m_Err.find(c.reason), std::string::npos) << m_Err;
    }
}

} // namespace
