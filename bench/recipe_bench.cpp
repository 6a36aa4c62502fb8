// A recipe of 10,000 entries x 50 int32 columns: saving one entry (the whole data base replaced
// and synced) beside a synced rewrite of a file of the same size; loading one entry into its 50
// tags through DRV.Modbus to the libmodbus test server beside one direct write of the same 50
// values; the conversion after an inserted column beside a copy of the data base. Prints ms.
#include "Aims.h"

#include <ProjectDescription.h>
#include <ProjectWriter.h>
#include <RecipeGenTool.h>
#include <drivers/modbus/plugin/Bags.h>
#include <drivers/modbus/plugin/ServerProcess.h>

#include <recipes/Recipe.h>
#include <recipes/RecipeManager.h>
#include <recipes/RecipesLoad.h>

#include <app/Configuration.h>
#include <app/RuntimeImpl.h>
#include <core/command/Commands.h>
#include <manager/Manager.h>
#include <project/ProjectDeserializer.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>
#include <project/TagModelSink.h>
#include <services/AtomicFile.h>
#include <services/FileOperations.h>
#include <tags/AssignAndSyncWrite.h>
#include <tags/CommunicationRecord.h>
#include <tags/NumericValue.h>
#include <tags/PlcAccess.h>
#include <tags/StringValue.h>
#include <tags/ValueManagerImpl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

using Clock = std::chrono::steady_clock;

// Both constants size the generated recipe and the tag list, and main also checks the loaded entry
// count against Entries. The entry numbers used in the timed loops (up to 5009) must stay below
// Entries.
constexpr int Entries = 10000;
constexpr int Columns = 50;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Takes the clock once around the whole loop, so the result is a plain mean that includes the
// first, cold round and whatever the callback does besides the measured call. The round number
// goes to the callback so that each round can work on a different entry. rounds must not be zero,
// as it is the divisor.
template <typename F> double AverageMs(int rounds, F&& f)
{
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        f(i);
    }
    return Ms(Clock::now() - start) / rounds;
}

// Gives each requested system value a fixed start value (false, 0 or an empty text) and ignores
// the argument.
class PlainSystemValues final : public Tag::SystemValueCreatorAbs
{
public:
    Tag::Value::OwnedPtr CreateBool(uint32_t) override
    {
        return Tag::Value::OwnedPtr(new Tag::NumericValueImpl<bool>(false));
    }
    Tag::Value::OwnedPtr CreateUInt32(uint32_t) override
    {
        return Tag::Value::OwnedPtr(new Tag::NumericValueImpl<uint32_t>(0));
    }
    Tag::Value::OwnedPtr CreateText(uint32_t) override
    {
        return Tag::Value::OwnedPtr(new Tag::StringValue(std::string(), 32));
    }
};

// What the project reader asks for while it loads. The tag values live in this object, so main can
// look up the same tags after the read that the recipe check was given during it.
class Services final : public Project::LoadServicesAbs
{
public:
    std::shared_ptr<ConfigurationAbs> CreateConfiguration(Runtime& runtime,
                                                          const std::string&) override
    {
        return std::make_shared<Configuration>(runtime.GetServiceView());
    }
    std::shared_ptr<Tag::SystemValueCreatorAbs> CreateSystemValueFactory(Runtime&) override
    {
        return std::make_shared<PlainSystemValues>();
    }
    Tag::ValueManager& GetValueManager() override { return values; }
    bool CheckRecipes(Runtime& runtime, Project::SectionStream& stream,
                      const Project::ProjectHeader& header) override
    {
        return Recipes::CheckRecipes(runtime, stream, header, values);
    }
    Tag::ValueManagerImpl values;
};

// Maps communication index 0 to the number the manager handed out. Other indexes answer
// NoCommunication, and so does index 0 until main has stored the number.
class Record final : public Tag::CommunicationRecordAbs
{
public:
    int GetManagerNumber(std::uint8_t index) const override
    {
        return index == 0 ? number : kc::detail::Manager::NoCommunication;
    }
    int number = kc::detail::Manager::NoCommunication;
};

// Builds the recipe in two forms. The plain one has 50 columns and all rows; the inserted one has
// 51 columns and no rows, because it is only used to write the reference over an existing data
// base. The 50 shared columns keep their name, tag and id in both forms.
RecipeGen::Description Big(bool inserted)
{
    RecipeGen::Description d;
    d.name = "Big";
    d.entries = Entries;
    d.nameWidth = 20;
    for (int c = 0; c < Columns; ++c) {
        RecipeGen::Column column;
        column.name = "Column" + std::to_string(c);
        column.tag = c;
        column.type = 7;
        column.id = static_cast<uint32_t>(c + 1);
        column.dataType = "int32";
        d.columns.push_back(column);
    }
    if (inserted) {
        RecipeGen::Column column;
        column.name = "Inserted";
        // Tag 50, the one after the tags 0 to 49 of the plain columns; ProjectJson declares it
        // from the start.
        column.tag = Columns;
        column.type = 7;
        // The plain columns use the ids 1 to 50, so 1000 cannot collide with them.
        column.id = 1000;
        column.dataType = "int32";
        // Goes in at position 25, between Column24 and Column25, so the last 25 columns move by
        // one place.
        d.columns.insert(d.columns.begin() + Columns / 2, column);
    } else {
        for (int e = 0; e < Entries; ++e) {
            RecipeGen::Row row;
            row.name = "Entry" + std::to_string(e);
            for (int c = 0; c < Columns; ++c) {
                // Each cell is distinct because the column number stays below 100: entry 12,
                // column 7 holds 1207. The largest value, 9999 * 100 + 49 = 999949, fits an int32.
                row.values.push_back(std::to_string(e * 100 + c));
            }
            d.rows.push_back(row);
        }
    }
    return d;
}

std::string ProjectJson()
{
    std::string tags;
    // Runs to Columns inclusive, giving 51 tags: one per plain column and one for the inserted
    // column.
    for (int c = 0; c <= Columns; ++c) {
        tags += std::string(c == 0 ? "" : ",") + R"({"type": "int32"})";
    }
    return R"({"header": {"DataDirectoryTextId": "5"}, "projectName": "Bench.prj",
        "texts": {"project": [{"id": "5", "text": "rundata"}, {"id": "20", "text": "Big"},
                              {"id": "21", "text": "data"}]},
        "tags": [)" +
           tags + R"(], "recipes": [{"id": "1", "nameText": "20", "storageText": "21"}]})";
}

} // namespace

int main(int argc, char** argv)
{
    Halyard::Bench::Aims aims("recipe_bench", argc, argv);
    // The process id in the name keeps runs at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("recipe_bench-" + std::to_string(::getpid()));
    // The trailing slash matters, since file names are appended to this string directly.
    const std::string project = dir.string() + "/";
    std::istringstream json(ProjectJson());
    PrjTools::Description description;
    std::string error;
    if (!PrjTools::ParseDescription(json, description, error) ||
        !PrjTools::WriteProject(description, dir.string(), error) ||
        !RecipeGen::WriteFiles(Big(false), dir.string(), RecipeGen::All, error)) {
        std::fprintf(stderr, "cannot write the project: %s\n", error.c_str());
        return 1;
    }
    Tag::PlcAccess& access = Tag::PlcAccess::Instance();
    access.SetAssignAndSyncWriteService(std::make_shared<Tag::AssignAndSyncWriteHalyard>());
    // Port 0 leaves the choice of a free port to the system; the connection below asks the server
    // for the real one.
    Halyard::Test::ServerProcess server({"--port", "0"});
    if (!server.IsReady()) {
        std::fprintf(stderr, "the libmodbus test server did not start\n");
        return 1;
    }
    ::setenv("HALYARD_DRIVER_DIR", RECIPE_BENCH_DRIVER_DIR, 1);
    int status = 0;
    {
        // The runtime, services and project file live in this inner scope, so they are gone before
        // the manager is destroyed and the directory removed.
        RuntimeImpl runtime(false, false, false, false);
        Services services;
        Project::ProjectFile file(project, "Local");
        if (!file.Open()) {
            std::fprintf(stderr, "the project file did not open\n");
            return 1;
        }
        runtime.SetVisualizationName("Local");
        runtime.SetVisualizationGroup("Local");
        const auto readStart = Clock::now();
        Project::ProjectReader reader(project, file.GetHeader(), file.GetStream(), services);
        if (!reader.Read(runtime)) {
            std::fprintf(stderr, "the project could not be read\n");
            return 1;
        }
        const double readMs = Ms(Clock::now() - readStart);
        RecipeManager& manager = *runtime.GetRecipeManager();

        kc::Core::ConnectionProperties bag = Halyard::Test::TcpBag("PLC", server.Port());
        bag.Set("LibraryPath", std::string("DRV.Modbus.dll"));
        bag.Set("CommunicationID", 0x100301u);
        auto record = std::make_shared<Record>();
        // The number has to be in the record before index 0 is resolved through GetCommunication.
        record->number = kc::Manager::Instance().CreateCommunication(bag);
        access.SetCommunicationRecord(record);
        access.SetNumberOfCommunications(1);
        const kc::CommunicationProxy proxy = access.GetCommunication(0);
        std::vector<DataModel::DataAbs*> data;
        for (int c = 0; c < Columns; ++c) {
            Tag::Value* tag = services.values.Find(static_cast<uint32_t>(c));
            tag->SetCommunicationMask(0x01);
            // An int32 fills two 16-bit registers, hence the step of two: tag 3 starts at register
            // 6, tag 49 at 98.
            proxy.RegisterTag(
                Halyard::Test::Simple('R', static_cast<uint16_t>(2 * c), tag->GetData()));
            data.push_back(tag->GetData());
        }
        proxy.RegistrationFinished();
        kc::Core::Command::EnableCommunication enable;
        proxy.Execute(enable);

        const auto listStart = Clock::now();
        Recipe* recipe = manager.AcquireRecipe(0);
        const double listMs = Ms(Clock::now() - listStart);
        if (recipe == nullptr || recipe->GetEntries().size() != Entries) {
            std::fprintf(stderr, "the recipe is not usable\n");
            return 1;
        }
        const std::string base = manager.DataFilePath("Big");
        const std::int64_t size = Tiller::Utility::FileSystem::FileSize(base);
        // Built ahead of the timing, so the reference loop measures only the file write.
        const std::string same(static_cast<std::size_t>(size), 'x');

        const double saveMs = AverageMs(10, [&](int i) {
            services.values.Find(0)->Set(i);
            if (!recipe->SaveEntryAs(5000 + i, "Saved" + std::to_string(i), Recipe::SaveTags, 1)) {
                // A failed round is only noted; the run goes on, prints its times and reports the
                // failure at the end.
                status = 1;
            }
        });
        const double rewriteMs = AverageMs(10, [&](int) {
            Tiller::Utility::FileSystem::WriteFileAtomically(project + "reference.bin", same);
        });
        const double loadMs = AverageMs(20, [&](int i) {
            // Steps through entries 0, 100 to 1900, so the tags get new values each round: entry
            // 100 puts 10000 into tag 0. The entries saved above, 5000 to 5009, are not touched.
            if (!recipe->LoadEntry(100 * i, false)) {
                status = 1;
            }
        });
        const double writeMs = AverageMs(20, [&](int) { access.PriorityWriteSync(0, data); });
        manager.ReleaseRecipe(0);

        std::string convertError;
        // Only the reference is rewritten, outside the timing. The data base still has the 50 old
        // columns, and this difference is what CheckRecipe has to convert.
        RecipeGen::WriteFiles(Big(true), dir.string(), RecipeGen::Reference, convertError);
        const auto convertStart = Clock::now();
        if (!manager.CheckRecipe("Big")) {
            status = 1;
        }
        const double convertMs = Ms(Clock::now() - convertStart);
        const auto copyStart = Clock::now();
        Tiller::Utility::FileSystem::CopyFile(base, project + "copy.tab");
        const double copyMs = Ms(Clock::now() - copyStart);

        std::printf("recipe of %d entries x %d columns, data base %.1f MB\n", Entries, Columns,
                    static_cast<double>(size) / 1e6);
        std::printf("start-up check %.1f ms, entry list %.1f ms\n", readMs, listMs);
        std::printf(
            "save one entry %.2f ms (synced rewrite of the same size %.2f ms, ratio %.2f)\n",
            saveMs, rewriteMs, saveMs / rewriteMs);
        std::printf("load one entry into %d tags %.2f ms (direct write %.2f ms, ratio %.2f)\n",
                    Columns, loadMs, writeMs, loadMs / writeMs);
        std::printf("convert after an inserted column %.1f ms (copy of the data base %.1f ms, "
                    "ratio %.1f)\n",
                    convertMs, copyMs, convertMs / copyMs);
        aims.Shown("save entry", saveMs, rewriteMs, "ms");
        aims.Shown("load entry", loadMs, writeMs, "ms");
        aims.Shown("convert", convertMs, copyMs, "ms");
        // The access layer lets go of the communication before it is closed. The local pointer
        // keeps the record alive, so its number can still be read.
        access.SetNumberOfCommunications(0);
        access.SetCommunicationRecord(nullptr);
        kc::Manager::Instance().CloseCommunication(record->number);
    }
    kc::Manager::Destroy();
    access.SetAssignAndSyncWriteService(nullptr);
    std::filesystem::remove_all(dir);
    if (status != 0) {
        std::fprintf(stderr, "an operation failed\n");
    }
    aims.Check("every operation", status == 0);
    return aims.Exit();
}
