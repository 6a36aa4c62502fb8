// prjgen writes the recipe section with its rules, and prjdump reads the same description back.
#include "RecipesFixture.h"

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

TEST(PrjgenRecipes, DumpReproducesTheRecipeSection)
{
    Halyard::Test::TempDir dir;
    const std::string json = Halyard::Test::StandardProject();
    std::ofstream(dir.File("description.json")) << json;
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(PrjTools::RunPrjGen({dir.File("description.json"), dir.File("out")}, out, err), 0)
        << err.str();
    std::ostringstream dumped;
    ASSERT_EQ(PrjTools::RunPrjDump({dir.File("out"), "-visu", "Local@Local"}, dumped, err), 0)
        << err.str();
    EXPECT_EQ(dumped.str(), Canonical(json));
    EXPECT_NE(dumped.str().find("\"unprotectTag\""), std::string::npos);
}

TEST(PrjgenRecipes, ARecordPastTheEndOfTheFileFailsTheLoad)
{
    Halyard::Test::TempDir dir;
    Halyard::Test::SystemMessageRecorder messages;
    std::istringstream in(Halyard::Test::StandardProject());
    PrjTools::Description description;
    std::string error;
    ASSERT_TRUE(PrjTools::ParseDescription(in, description, error)) << error;
    std::vector<std::uint8_t> bytes = PrjTools::BuildProjectFile(description);
    // The recipe count claims a third recipe that the file does not hold.
    bytes[188] = 3;
    std::filesystem::create_directories(dir.Path() / "appl");
    std::ofstream(dir.File("appl/Local@Local.gfx"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    RuntimeImpl runtime(false, false, false, false);
    Halyard::Test::RecipeLoadServices services(nullptr);
    EXPECT_FALSE(Halyard::Test::ReadProject(dir.Path().string() + "/", runtime, services));
    EXPECT_EQ(messages.Texts().back(), "Wrong file structure (recipes)");
    ASSERT_NE(runtime.GetRecipeManager(), nullptr);
    EXPECT_EQ(runtime.GetRecipeManager()->GetRecipeCount(), 2u);
    EXPECT_EQ(runtime.GetRecipeManager()->AcquireRecipe(2), nullptr);
}

} // namespace
