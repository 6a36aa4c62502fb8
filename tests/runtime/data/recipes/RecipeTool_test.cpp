// recipetool on a project written by the tools: the dump of a recipe and the start-up check.
#include "RecipesFixture.h"

#include <RecipeTool.h>

namespace {

using Halyard::Test::RecipesFixture;

class RecipeToolTest : public RecipesFixture
{
protected:
    // Runs the tool inside the test process and returns its exit code. Both streams are emptied
    // first, so the expectations see the output of the last run alone.
    int Run(const std::vector<std::string>& arguments)
    {
        m_Out.str("");
        m_Err.str("");
        return RecipeTool::Run(arguments, m_Out, m_Err);
    }

    std::ostringstream m_Out;
    std::ostringstream m_Err;
};

TEST_F(RecipeToolTest, DumpsTheDefinitionAndTheEntries)
{
    WriteProject();
    WriteRecipe(Halyard::Test::OvenRecipe());
    // The recipe is called Oven; the tool finds it in lower case too.
    ASSERT_EQ(Run({"dump", ProjectDir(), "oven"}), 0) << m_Err.str();
    const std::string out = m_Out.str();
    EXPECT_NE(out.find("recipe Oven id 7 index 0 storage \"data/\""), std::string::npos) << out;
    EXPECT_NE(out.find("version 6 entries 5 name width 10"), std::string::npos) << out;
    EXPECT_NE(out.find("column \"Note\" tag 2 type 12"), std::string::npos) << out;
    // Each field keeps its width from the data base, with bars between them and the star for
    // protection. The float is shown with the two exponent digits it was written with.
    EXPECT_NE(out.find("    1 *|Beta      |    -7| -1.234560e+03|cold        |0|"),
              std::string::npos)
        << out;
    EXPECT_EQ(Run({"dump", ProjectDir(), "Nothing"}), 1);
    EXPECT_NE(m_Err.str().find("the project has no recipe Nothing"), std::string::npos);
    // Exit code 2 stands for missing arguments, 1 for a recipe that is not there.
    EXPECT_EQ(Run({"dump", ProjectDir()}), 2);
}

TEST_F(RecipeToolTest, ChecksAndPrintsTheTexts)
{
    WriteProject();
    WriteRecipe(Halyard::Test::OvenRecipe());
    // Dryer gets its reference file but no data base. The check reports that with message 2 and
    // still ends with 0.
    WriteRecipe(Halyard::Test::DryerRecipe(), RecipeGen::Reference);
    ASSERT_EQ(Run({"check", ProjectDir()}), 0) << m_Err.str();
    EXPECT_EQ(m_Out.str(), "Checking recipe Dryer\nmessage 2: Can't find or read from file '" +
                               DataDir() + "Dryer.tab' !\nChecking recipe Oven\ncheck done\n");

    // Five bytes are too few for a header; this error is fatal and makes the exit code 1.
    std::ofstream(ProjectDir() + "appl/Oven.ref", std::ios::binary | std::ios::trunc) << "short";
    EXPECT_EQ(Run({"check", ProjectDir()}), 1);
    EXPECT_NE(m_Out.str().find("(fatal): Header information in file is invalid (File Size) !"),
              std::string::npos)
        << m_Out.str();
}

} // namespace
