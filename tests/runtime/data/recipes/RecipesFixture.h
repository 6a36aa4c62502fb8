// A project with recipes for the suites of this folder: the project written by prjgen, the
// recipe files by recipegen, both from descriptions, and read through the real project reader.
#pragma once

#include <ProjectDescription.h>
#include <ProjectWriter.h>
#include <RecipeGenTool.h>

#include <recipes/Recipe.h>
#include <recipes/RecipeDataBase.h>
#include <recipes/RecipeDefinition.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>
#include <recipes/RecipeServices.h>
#include <recipes/RecipesLoad.h>

#include <app/Configuration.h>
#include <app/RuntimeImpl.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/PlcAccess.h>
#include <tags/StringValue.h>
#include <tags/ValueManagerImpl.h>

#include <support/FakeLoadServices.h>
#include <support/ReadProject.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Halyard::Test {

// Notes each call in place of acting on it. Every kind of call has its own list, so order is known
// within one list but not between two of them.
class RecordingRecipeServices final : public RecipeServicesAbs
{
public:
    void SetRecipeBusy(bool on) override { busy.push_back(on); }
    // Both numbers go into one string, for example "500/100" for frequency 500 and duration 100.
    void Beep(unsigned frequency, unsigned duration) override
    {
        beeps.push_back(std::to_string(frequency) + "/" + std::to_string(duration));
    }
    void SetSplashStatus(const std::string& text) override { splash.push_back(text); }
    void LogLoadRecipeStart(const std::string& name) override { log.push_back("start " + name); }
    void LogLoadRecipeEnd(const std::string& name) override { log.push_back("end " + name); }
    void LogSaveRecipe(const std::string& name) override { log.push_back("save " + name); }
    void LogSaveRecipeAndLoad(const std::string& name) override
    {
        log.push_back("save and load " + name);
    }
    void LogRecipeNewToNext(const std::string& name) override { log.push_back("new " + name); }
    void LogRecipeSaveToNext(const std::string& name) override { log.push_back("next " + name); }
    void LogRenameRecipe(const std::string& from, const std::string& to) override
    {
        log.push_back("rename " + from + " " + to);
    }
    void LogProtectRecipe(const std::string& name) override { log.push_back("protect " + name); }

    // The lists are never cleared here, so a test comparing a whole list sees everything since the
    // fixture was built.
    std::vector<bool> busy;
    std::vector<std::string> beeps;
    std::vector<std::string> splash;
    std::vector<std::string> log;
};

// The run mode's load services with the recipe step.
class RecipeLoadServices final : public Project::LoadServicesAbs
{
public:
    // The services may be null, as in the child process that only saves.
    explicit RecipeLoadServices(std::shared_ptr<RecipeServicesAbs> services)
        : m_Services(std::move(services)), m_Creator(std::make_shared<FakeSystemValueCreator>())
    {}

    // Every runtime gets a new configuration, so no remembered entry number passes from one
    // project read to the next.
    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string&) override
    {
        return std::make_shared<Configuration>(runtime.GetServiceView());
    }
    std::shared_ptr<Tag::SystemValueCreatorAbs> CreateSystemValueFactory(Runtime&) override
    {
        return m_Creator;
    }
    Tag::ValueManager& GetValueManager() override { return values; }
    // Called during the project read. It hands the recipe step this object's tags and recipe
    // services, which is how the recording services reach the recipes.
    bool CheckRecipes(Runtime& runtime, Project::SectionStream& stream,
                      const Project::ProjectHeader& header) override
    {
        return Recipes::CheckRecipes(runtime, stream, header, values, m_Services);
    }

    // Public because the tests look up their tags here by id. The runtime is built on these
    // values, so they have to outlive it.
    Tag::ValueManagerImpl values;

private:
    std::shared_ptr<RecipeServicesAbs> m_Services;
    std::shared_ptr<FakeSystemValueCreator> m_Creator;
};

// A writer that fails every write, as a PLC that does not answer.
class FailingWriter final : public Tag::AssignAndSyncWriteAbs
{
public:
    bool AssignAndSyncWrite(Tag::ValueFormatter&, const std::string&) override { return false; }
    bool SyncWrite(Tag::SyncWriteOperation& operation) override
    {
        // The tags take the new values before the failure is reported, so after a failed load they
        // can differ from what the PLC holds.
        operation.Assign();
        return false;
    }
};

namespace RecipeTags {
// The ids are the positions in the "tags" list of StandardProject(), whose recipe settings also
// name them as text (4, 5 and 6). A tag inserted in the middle shifts all of them.
constexpr std::uint32_t Temp = 0;
constexpr std::uint32_t Speed = 1;
constexpr std::uint32_t Note = 2;
constexpr std::uint32_t Flag = 3;
constexpr std::uint32_t EntryNumber = 4;
constexpr std::uint32_t EntryName = 5;
constexpr std::uint32_t Permit = 6;
} // namespace RecipeTags

// Recipe Oven (id 7, index 0, names required and unique, entry tags 4 and 5, data files in
// data/) and recipe Dryer (id 8, index 1, no rules, same storage).
inline std::string StandardProject(const std::string& storage = "data",
                                   const std::string& ovenFlags = "3")
{
    // The raw string is interrupted twice to insert the storage and the flags as they are, so both
    // must be valid inside JSON quotes. Text 21 serves both recipes, so another storage moves Oven
    // and Dryer together. The rule covers entries 0 and 1, with tag 6 as the permit and 77 as the
    // value.
    return R"({
    "header": {"DataDirectoryTextId": "5"},
    "projectName": "Demo.prj",
    "texts": {"project": [{"id": "20", "text": "Oven"}, {"id": "21", "text": ")" +
           storage + R"("}, {"id": "22", "text": "Dryer"}]},
    "tags": [
        {"type": "int16", "initial": "5"},
        {"type": "float"},
        {"type": "string", "bufferSize": "12"},
        {"type": "bool"},
        {"type": "uint32"},
        {"type": "string", "bufferSize": "20"},
        {"type": "bool"}
    ],
    "recipes": [
        {"id": "7", "flags": ")" +
           ovenFlags + R"(", "nameText": "20", "entryNumberTag": "4", "entryNameTag": "5",
         "storageText": "21", "rules": [{"first": "0", "last": "1", "protectTag": "6",
         "required": "1", "value": "77"}]},
        {"id": "8", "nameText": "22", "storageText": "21"}
    ]
})";
}

// Oven: five entries of int16 Temp, float Speed, string Note and bool Flag.
inline std::string OvenRecipe()
{
    // The name width of 10 and the column lengths fix the character positions that the suites
    // compare, so changing one of them breaks those expectations. Beta's speed has two exponent
    // digits while the others have three, so both forms are read.
    return R"({"name": "Oven", "version": "6", "entries": "5", "nameWidth": "10",
    "columns": [
        {"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"},
        {"name": "Speed", "tag": "1", "type": "11", "id": "2", "dataType": "float"},
        {"name": "Note", "tag": "2", "type": "12", "id": "3", "dataType": "string", "length": "12"},
        {"name": "Flag", "tag": "3", "type": "0", "id": "4", "dataType": "bool"}
    ],
    "rows": [
        {"name": "Alpha", "values": ["42", "1.500000e+003", "hot", "1"]},
        {"name": "Beta", "protected": "1", "values": ["-7", "-1.234560e+03", "cold", "0"]},
        {"name": "Gamma", "values": ["100", "2.000000e+000", "", "1"]},
        {"name": "", "protected": "1"},
        {"name": ""}
    ]})";
}

inline std::string DryerRecipe()
{
    // Three entries are declared but only two rows given, with a name width other than Oven's.
    return R"({"name": "Dryer", "version": "6", "entries": "3", "nameWidth": "8",
    "columns": [{"name": "Temp", "tag": "0", "type": "5", "id": "1", "dataType": "int16"}],
    "rows": [{"name": "One", "values": ["1"]}, {"name": "Two", "values": ["2"]}]})";
}

// Throws on a bad description, because the ASSERT macros cannot be used in a function that returns
// a value; the test framework reports the exception as a failure.
inline RecipeGen::Description RecipeOrFail(const std::string& json)
{
    RecipeGen::Description description;
    std::string error;
    if (!RecipeGen::ParseDescriptionText(json, description, error)) {
        throw std::runtime_error("bad recipe description: " + error);
    }
    return description;
}

// Binary mode keeps CR LF and the zero bytes of the two-byte characters, so two results can be
// compared byte for byte. A file that cannot be opened gives an empty string.
inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The data base as UTF-8 lines without their CR LF.
inline std::vector<std::string> DataBaseLines(const std::string& path)
{
    RecipeDataBase file;
    std::vector<std::string> lines;
    // A file that does not open gives an empty list, so an access with at() throws. The first line
    // returned is not an entry; entry n stands at n + 1.
    if (!file.Open(path)) {
        return lines;
    }
    std::u16string line;
    while (file.ReadLine(line)) {
        lines.push_back(RecipeUtf8(line));
    }
    return lines;
}

// The usual path is WriteProject, WriteRecipe for each recipe, then Read; Load does all of it with
// both recipes. A suite that needs missing or damaged files calls the steps itself and changes the
// files in between.
class RecipesFixture : public ::testing::Test
{
protected:
    // The write service is shared by the process, so each test installs a fresh normal one,
    // whatever the test before it used.
    RecipesFixture()
    {
        Tag::PlcAccess::Instance().SetAssignAndSyncWriteService(
            std::make_shared<Tag::AssignAndSyncWriteHalyard>());
    }
    ~RecipesFixture() override
    {
        // The runtime goes before the load services, which own the tags it was read into. The
        // shared writer is taken out last.
        m_Runtime.reset();
        m_LoadServices.reset();
        Tag::PlcAccess::Instance().SetAssignAndSyncWriteService(nullptr);
    }

    // Ends with a slash, because callers append file names directly.
    std::string ProjectDir() const { return m_Dir.File("project") + "/"; }
    std::string DataDir() const { return ProjectDir() + "data/"; }

    void WriteProject(const std::string& json = StandardProject())
    {
        std::istringstream in(json);
        PrjTools::Description description;
        std::string error;
        ASSERT_TRUE(PrjTools::ParseDescription(in, description, error)) << error;
        // Text 5 is the one the header names as the data directory. It is missing from the
        // description itself, so it is added here for every project.
        description.texts["project"].push_back({5, "rundata"});
        ASSERT_TRUE(PrjTools::WriteProject(description, m_Dir.File("project"), error)) << error;
    }

    // The last argument chooses which of the recipe's files are written; leaving some out gives a
    // project with an incomplete recipe.
    void WriteRecipe(const std::string& json, unsigned files = RecipeGen::All)
    {
        std::string error;
        ASSERT_TRUE(RecipeGen::WriteFiles(RecipeOrFail(json), m_Dir.File("project"), files, error))
            << error;
    }

    // Reads the project into a fresh runtime; the result of the project read.
    bool Read()
    {
        // On a second read the old runtime has to go before the tags it uses. m_Services stays, so
        // its records continue over several reads.
        m_Runtime.reset();
        m_LoadServices.reset();
        // m_Simulation is used only here, so a test has to set it before reading.
        m_Runtime = std::make_unique<RuntimeImpl>(false, m_Simulation, false, false);
        m_LoadServices = std::make_unique<RecipeLoadServices>(m_Services);
        return Halyard::Test::ReadProject(ProjectDir(), *m_Runtime, *m_LoadServices);
    }

    void Load(const std::string& project = StandardProject())
    {
        // All files must exist before Read(), since the recipes are checked while the project is
        // read.
        WriteProject(project);
        WriteRecipe(OvenRecipe());
        WriteRecipe(DryerRecipe());
        ASSERT_TRUE(Read());
        ASSERT_NE(Manager(), nullptr);
    }

    // Null until the project has been read, and also when the project gives the runtime no recipe
    // manager.
    RecipeManager* Manager() const { return m_Runtime ? m_Runtime->GetRecipeManager() : nullptr; }
    // Needs a preceding Read(). Another Read() builds new tags, so pointers kept from before are
    // no longer valid.
    Tag::Value* TagOf(std::uint32_t id) { return m_LoadServices->values.Find(id); }
    std::string TextOf(std::uint32_t id)
    {
        // The cast is unchecked: only ids of string tags may be passed, such as Note and
        // EntryName.
        return static_cast<Tag::StringValue*>(TagOf(id))->GetText();
    }
    // Covers every message since the fixture was built, those raised during the load included.
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (const RaisedMessage& message : m_Messages.All()) {
            numbers.push_back(message.number);
        }
        return numbers;
    }
    std::vector<std::string> Texts() const { return m_Messages.Texts(); }

    // Declared first and so destroyed last: the directory outlives whatever still works on its
    // files.
    TempDir m_Dir;
    SystemMessageRecorder m_Messages;
    std::shared_ptr<RecordingRecipeServices> m_Services =
        std::make_shared<RecordingRecipeServices>();
    // Stands before the runtime, so the plain order of destruction would also remove the runtime
    // first.
    std::unique_ptr<RecipeLoadServices> m_LoadServices;
    std::unique_ptr<RuntimeImpl> m_Runtime;
    bool m_Simulation = false;
};

} // namespace Halyard::Test
