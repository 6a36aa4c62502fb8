#include <recipes/Recipe.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>

#include <app/Runtime.h>
#include <project/ProjectHeader.h>
#include <project/SectionStream.h>
#include <services/DirectoryListing.h>
#include <services/PathMapper.h>
#include <services/SystemMessages.h>
#include <services/TextHelpers.h>

#include <algorithm>

namespace {

namespace Text = Tiller::Utility::Text;

} // namespace

bool IsSafeRecipeName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos;
}

RecipeManager::RecipeManager(Runtime& runtime, Tag::ValueManager& values,
                             std::shared_ptr<RecipeServicesAbs> services)
    : m_Runtime(runtime), m_Values(values),
      m_Services(services ? std::move(services) : std::make_shared<RecipeServicesAbs>())
{}

RecipeManager::~RecipeManager()
{
    m_Descriptors.clear();
    // A recipe still lent out is the borrower's to release; it must not outlive the manager,
    // so the slots go with it.
    m_Slots.clear();
}

bool RecipeManager::ReadDescriptors(Project::SectionStream& stream,
                                    const Project::ProjectHeader& header)
{
    const std::uint16_t count = header.U16(CountField);
    if (count == 0) {
        return true;
    }
    if (!stream.Seek(header.U32(SectionOffsetField))) {
        return false;
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint8_t record[RecipeDescriptor::RecordSize];
        if (!stream.Read(record, sizeof record)) {
            return false;
        }
        const std::size_t ruleBytes =
            std::size_t{Project::Le16(record + RecipeDescriptor::RuleCountField)} *
            RecipeDescriptor::RuleSize;
        std::vector<std::uint8_t> rules(ruleBytes);
        if (ruleBytes > stream.Remaining() || !stream.Read(rules.data(), ruleBytes)) {
            return false;
        }
        m_Descriptors[i] =
            std::make_unique<RecipeDescriptor>(m_Runtime, m_Values, i, record, rules);
        m_Slots.resize(m_Descriptors.size());
    }
    return true;
}

bool RecipeManager::CheckAllAtStartup(Project::SectionStream& stream,
                                      const Project::ProjectHeader& header)
{
    if (!ReadDescriptors(stream, header)) {
        Project::ReportWrongStructure("recipes");
        return false;
    }
    Tiller::Utility::DirectoryListing listing;
    const std::string appl =
        Tiller::Utility::PathMapper::Instance()->Resolve(m_Runtime.GetProjectDirectory() + "appl");
    if (!listing.Open(appl, {"*.ref"}, false)) {
        return true;
    }
    std::vector<std::string> names;
    for (const auto& entry : listing.GetEntries()) {
        names.push_back(Text::FileNameWithoutExtension(entry.name));
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        m_Services->SetSplashStatus("Checking recipe " + name);
        CheckRecipe(name);
    }
    return true;
}

Recipe* RecipeManager::AcquireRecipe(std::uint16_t index)
{
    if (index >= m_Slots.size()) {
        return nullptr;
    }
    Slot& slot = m_Slots[index];
    if (!slot.recipe) {
        slot.recipe = std::make_unique<Recipe>(*this, index);
        slot.count = 0;
    }
    ++slot.count;
    return slot.recipe.get();
}

void RecipeManager::ReleaseRecipe(std::uint16_t index)
{
    if (index >= m_Slots.size() || !m_Slots[index].recipe) {
        return;
    }
    Slot& slot = m_Slots[index];
    if (--slot.count <= 0) {
        slot.recipe.reset();
        slot.count = 0;
    }
}

int RecipeManager::GetReferenceCount(std::uint16_t index) const
{
    return index < m_Slots.size() && m_Slots[index].recipe ? m_Slots[index].count : 0;
}

RecipeDescriptor* RecipeManager::FindDescriptor(std::uint16_t index) const
{
    const auto found = m_Descriptors.find(index);
    return found == m_Descriptors.end() ? nullptr : found->second.get();
}

RecipeDescriptor* RecipeManager::FindDescriptorById(std::uint16_t id) const
{
    for (const auto& [index, descriptor] : m_Descriptors) {
        if (descriptor->GetId() == id) {
            return descriptor.get();
        }
    }
    return nullptr;
}

RecipeDescriptor* RecipeManager::FindDescriptorByName(const std::string& name) const
{
    const std::string lowered = Text::ToLower(name);
    for (const auto& [index, descriptor] : m_Descriptors) {
        if (Text::ToLower(descriptor->GetName()) == lowered) {
            return descriptor.get();
        }
    }
    return nullptr;
}

std::string RecipeManager::BuildFilePath(int fileType, const std::string& name) const
{
    if (!IsSafeRecipeName(name)) {
        return {};
    }
    const std::string& project = m_Runtime.GetProjectDirectory();
    const auto mapper = Tiller::Utility::PathMapper::Instance();
    switch (fileType) {
    case DefinitionFile:
        return mapper->Resolve(project + "appl/" + name + ".ref");
    case MarkerFile:
        return mapper->Resolve(project + "data/" + name + ".rmod");
    case DataFile:
    case ActiveFile:
    case ConversionFile:
        break;
    default:
        return {};
    }
    const char* extension =
        fileType == DataFile ? ".tab" : (fileType == ConversionFile ? ".SAV" : ".act");
    const RecipeDescriptor* descriptor = FindDescriptorByName(name);
    if (descriptor == nullptr || m_Runtime.IsSimulation()) {
        return mapper->Resolve(project + "data/" + name + extension);
    }
    // A drive path maps under its drive's root, any other below the project directory; neither
    // may leave its root.
    const std::optional<std::string> confined =
        mapper->ConfinedPath(descriptor->GetStorageDirectory() + name + extension, project);
    return confined ? *confined : std::string();
}

void RecipeManager::SetError(int code, const std::string& path, const std::string& detail,
                             bool fatal)
{
    m_ErrorCode = code;
    m_ErrorPath = path;
    m_ErrorDetail = detail;
    m_ErrorFatal = fatal;
}

bool RecipeManager::Fail(int code, const std::string& path, bool fatal, const std::string& detail)
{
    SetError(code, path, detail, fatal);
    return false;
}

void RecipeManager::ReportError()
{
    const SystemMessage::Action action =
        m_ErrorFatal ? SystemMessage::Action::ShutDown : SystemMessage::Action::Continue;
    const std::string& path = m_ErrorPath;
    switch (m_ErrorCode) {
    case CreateDataBaseFailed:
        SystemMessage::PostError("Error create Recipe data base (" + path + ")!", action);
        break;
    case LoadTagFailed:
        SystemMessage::PostError("Error load Recipe tag - read file (" + path + ")!", action);
        break;
    case LoadDescriptionFailed:
        SystemMessage::PostError("Error load Recipe description - read file (" + path + ")!",
                                 action);
        break;
    case CopyFailed:
        SystemMessage::PostError("Error can't copy file (" + path + " to " + m_ErrorDetail + ")!",
                                 action);
        break;
    case ConversionFailed:
        SystemMessage::PostError("Conversion of recipe " + path + " failed!", action);
        break;
    case WriteDataBaseFailed:
        SystemMessage::PostError("Error write Recipe data base (" + path + ")!", action);
        break;
    case ReadDataBaseFailed:
        SystemMessage::PostError("Error read Recipe data base (" + path + ")!", action);
        break;
    case DiskSpaceLow:
        SystemMessage::PostDiskSpaceLow(std::atoi(path.c_str()), action);
        break;
    case FileMissing:
        SystemMessage::PostFileReadError(path, action);
        break;
    default:
        break;
    }
}
