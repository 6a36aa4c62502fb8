#include "RecipeTool.h"

#include <recipes/RecipeDataBase.h>
#include <recipes/RecipeDefinition.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>
#include <recipes/RecipeServices.h>

#include <app/Configuration.h>
#include <app/RuntimeImpl.h>
#include <project/ProjectDeserializer.h>
#include <project/ProjectFile.h>
#include <project/ProjectReader.h>
#include <project/TagModelSink.h>
#include <services/RuntimeExceptions.h>
#include <services/SystemMessageHub.h>
#include <services/SystemMessageObserver.h>
#include <tags/NumericValue.h>
#include <tags/StringValue.h>
#include <tags/ValueManagerImpl.h>

#include <iomanip>
#include <memory>
#include <ostream>

namespace RecipeTool {
namespace {

class StreamObserver final : public SystemMessage::Observer
{
public:
    explicit StreamObserver(std::ostream& out) : m_Out(out) {}
    void Show(int number, const std::string& text, bool, SystemMessage::Action action) override
    {
        m_Out << "message " << number
              << (action == SystemMessage::Action::ShutDown ? " (fatal)" : "") << ": " << text
              << "\n";
    }

private:
    std::ostream& m_Out;
};

class SplashPrinter final : public RecipeServicesAbs
{
public:
    explicit SplashPrinter(std::ostream& out) : m_Out(out) {}
    void SetSplashStatus(const std::string& text) override { m_Out << text << "\n"; }

private:
    std::ostream& m_Out;
};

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

// The project read with the recipe step; with check false only the descriptors are read.
class Services final : public Project::LoadServicesAbs
{
public:
    Services(bool check, std::shared_ptr<RecipeServicesAbs> services)
        : m_Check(check), m_Services(std::move(services))
    {}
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
        auto manager = std::make_shared<RecipeManager>(runtime, values, m_Services);
        runtime.SetRecipeManager(manager);
        return m_Check ? manager->CheckAllAtStartup(stream, header)
                       : manager->ReadDescriptors(stream, header);
    }

    Tag::ValueManagerImpl values;

private:
    bool m_Check;
    std::shared_ptr<RecipeServicesAbs> m_Services;
};

bool ReadProject(const std::string& directory, RuntimeImpl& runtime, Services& services,
                 std::ostream& err)
{
    const std::string project =
        directory.empty() || directory.back() == '/' ? directory : directory + "/";
    Project::ProjectFile file(project, "Local");
    if (!file.Open()) {
        err << "no project file in " << project << "appl/\n";
        return false;
    }
    runtime.SetVisualizationName("Local");
    runtime.SetVisualizationGroup("Local");
    Project::ProjectReader reader(project, file.GetHeader(), file.GetStream(), services);
    return reader.Read(runtime);
}

std::string Hex(const RecipeColumnId& id)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : id) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

int Dump(const std::string& directory, const std::string& name, std::ostream& out,
         std::ostream& err)
{
    RuntimeImpl runtime(false, false, false, false);
    Services services(false, std::make_shared<RecipeServicesAbs>());
    if (!ReadProject(directory, runtime, services, err)) {
        err << "the project could not be read\n";
        return 1;
    }
    RecipeManager& manager = *runtime.GetRecipeManager();
    const RecipeDescriptor* descriptor = manager.FindDescriptorByName(name);
    if (descriptor == nullptr) {
        err << "the project has no recipe " << name << "\n";
        return 1;
    }
    out << "recipe " << descriptor->GetName() << " id " << descriptor->GetId() << " index "
        << descriptor->GetIndex() << " storage \"" << descriptor->GetStorageDirectory() << "\"\n";
    RecipeDefinition definition(services.values);
    const std::string reference = manager.DefinitionFilePath(name);
    if (!definition.Load(reference, RecipeDefinition::Reference)) {
        err << "the definition " << reference << " cannot be read\n";
        return 1;
    }
    out << "version " << definition.Version() << " entries " << definition.EntryCount()
        << " name width " << definition.NameWidth() << "\n";
    for (const RecipeColumn& column : definition.Columns()) {
        out << "column \"" << column.name << "\" tag " << column.tagId << " type "
            << column.typeCode << " old type " << column.oldTypeCode << " id " << Hex(column.id)
            << "\n";
    }
    const std::string path = manager.DataFilePath(name);
    RecipeDataBase file;
    std::u16string line;
    if (!file.Open(path) || !file.ReadLine(line)) {
        err << "the data base " << path << " cannot be read\n";
        return 1;
    }
    out << "data base " << path << "\n";
    for (int entry = 0; file.ReadLine(line); ++entry) {
        std::string text = RecipeUtf8(line);
        for (char& c : text) {
            if (c == '\t') {
                c = '|';
            }
        }
        out << std::setw(5) << entry << " " << text << "\n";
    }
    return 0;
}

int Check(const std::string& directory, std::ostream& out, std::ostream& err)
{
    RuntimeImpl runtime(false, false, false, false);
    Services services(true, std::make_shared<SplashPrinter>(out));
    try {
        if (!ReadProject(directory, runtime, services, err)) {
            err << "the project could not be read\n";
            return 1;
        }
    } catch (const ShutDownError&) {
        err << "the start would end here\n";
        return 1;
    }
    out << "check done\n";
    return 0;
}

} // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const bool dump = arguments.size() == 3 && arguments[0] == "dump";
    const bool check = arguments.size() == 2 && arguments[0] == "check";
    if (!dump && !check) {
        err << "usage: recipetool dump PROJECTDIR RECIPE | recipetool check PROJECTDIR\n";
        return 2;
    }
    SystemMessage::AddObserver(std::make_shared<StreamObserver>(out));
    try {
        return dump ? Dump(arguments[1], arguments[2], out, err) : Check(arguments[1], out, err);
    } catch (const ShutDownError&) {
        err << "the project could not be read\n";
        return 1;
    }
}

} // namespace RecipeTool
