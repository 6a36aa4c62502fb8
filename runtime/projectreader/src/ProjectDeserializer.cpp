#include <project/ProjectDeserializer.h>

#include <app/ConfigurationAbs.h>
#include <app/HeaderSettings.h>
#include <app/ProjectHeaderAbs.h>
#include <app/Runtime.h>
#include <app/RuntimeTables.h>
#include <project/ConversionReader.h>
#include <project/ScreenFiles.h>
#include <project/ScreenInfoTable.h>
#include <project/SectionStream.h>
#include <project/TagDefinitionContainerDeserializer.h>
#include <project/TagModelSink.h>
#include <project/TagNameTable.h>
#include <project/TextSection.h>
#include <sf/Permissions.h>
#include <tags/FormatTable.h>
#include <tags/ValueManager.h>

#include <services/LogSetup.h>
#include <services/MemoryTrace.h>
#include <services/RuntimeExceptions.h>
#include <services/SystemMessages.h>
#include <threadpacer/ThreadPacer.h>
#include <util/StringMap.h>

#include <algorithm>
#include <cctype>

namespace Project {
namespace {

// The header fields the application state is built from.
class HeaderView final : public ProjectHeaderAbs
{
public:
    explicit HeaderView(const ProjectHeader& header) : m_Header(header) {}

    uint32_t GetBuildCount() const override { return m_Header.BuildCount(); }
    uint8_t GetDefaultAlarmPriority() const override { return m_Header.DefaultAlarmPriority(); }
    uint16_t GetRecipeCount() const override { return m_Header.U16(188); }
    uint16_t GetGraphBlockCount() const override { return m_Header.U16(190); }
    uint16_t GetChartCount() const override { return m_Header.U16(202); }
    uint8_t GetDefaultLanguage() const override { return m_Header.DefaultLanguage(); }
    uint16_t GetConversionCount() const override { return m_Header.U16(542); }

private:
    const ProjectHeader& m_Header;
};

enum class SystemKind
{
    Bool,
    UInt32,
    Text,
};

struct MissingSystemValue
{
    uint32_t id;
    SystemKind kind;
};

constexpr MissingSystemValue MissingSystemValues[] = {
    {137, SystemKind::UInt32}, {132, SystemKind::UInt32}, {136, SystemKind::Text},
    {112, SystemKind::Bool},   {113, SystemKind::Bool},   {114, SystemKind::Bool},
    {115, SystemKind::Bool},   {116, SystemKind::Bool},   {117, SystemKind::Bool},
    {118, SystemKind::Bool},   {119, SystemKind::Bool},
};

bool HasSystemValue(const Runtime& runtime, uint32_t id)
{
    try {
        return runtime.GetSystemValue(id) != nullptr;
    } catch (const UnkownSystemValueID&) {
        return false;
    }
}

// Records of 4 bytes: uint16 number, uint8 number.
bool ReadPairSet(SectionStream& stream, SectionRef section, ProjectPairSet& pairs)
{
    std::vector<uint8_t> bytes;
    if (section.count == 0) {
        return true;
    }
    if (!stream.ReadRecords(section.offset, section.count, 4, bytes)) {
        ReportWrongStructure("pair set");
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        pairs.emplace(Le16(&bytes[i]), bytes[i + 2]);
    }
    return true;
}

// Records of image id, n and n values, one after another; the table keeps the records read
// before one that does not fit.
bool ReadMultiFileImages(SectionStream& stream, SectionRef section, MultiFileImageTable& table)
{
    table.clear();
    if (section.count == 0) {
        return true;
    }
    if (!stream.FitsRecords(section.offset, section.count, 8) || !stream.Seek(section.offset)) {
        ReportWrongStructure("multi-file images");
        return false;
    }
    for (uint32_t i = 0; i < section.count; ++i) {
        uint8_t head[8];
        if (!stream.Read(head, sizeof head) || Le32(head + 4) > stream.Remaining() / 4) {
            ReportWrongStructure("multi-file images");
            return false;
        }
        MultiFileImage image;
        image.imageId = Le32(head);
        std::vector<uint8_t> values(static_cast<std::size_t>(Le32(head + 4)) * 4);
        if (!stream.Read(values.data(), values.size())) {
            ReportWrongStructure("multi-file images");
            return false;
        }
        for (std::size_t v = 0; v < values.size(); v += 4) {
            image.values.push_back(Le32(&values[v]));
        }
        table.push_back(std::move(image));
    }
    return true;
}

// Records of 8 bytes: the first element's tag id and the element count.
bool ReadArrayTable(SectionStream& stream, SectionRef section, ArrayTable& table)
{
    table.Clear();
    std::vector<uint8_t> bytes;
    if (section.count == 0) {
        return true;
    }
    if (!stream.ReadRecords(section.offset, section.count, 8, bytes)) {
        ReportWrongStructure("array table");
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        table.Add(Le32(&bytes[i]), Le16(&bytes[i + 4]));
    }
    return true;
}

// Records of 8 bytes: tag id, format index, variant; ids without a value are skipped.
bool ReadTagFormatRefs(SectionStream& stream, SectionRef section, const Tag::ValueManager& values,
                       TagRefTable& table)
{
    std::vector<uint8_t> bytes;
    if (section.count == 0) {
        return true;
    }
    if (!stream.ReadRecords(section.offset, section.count, 8, bytes)) {
        ReportWrongStructure("tag display formats");
        return false;
    }
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        if (const Tag::Value* value = values.Find(Le32(&bytes[i]))) {
            table[value] = {Le16(&bytes[i + 4]), bytes[i + 6]};
        }
    }
    return true;
}

// The persisted positions of the switchable conversions.
class ConfigurationConversions final : public Tag::CurrentConversionSourceAbs
{
public:
    explicit ConfigurationConversions(const ConfigurationAbs& configuration)
        : m_Configuration(configuration)
    {}

    uint16_t GetCurrentConversion(uint16_t conversionId) const override
    {
        return m_Configuration.GetCurrentConversion(conversionId);
    }

private:
    const ConfigurationAbs& m_Configuration;
};

// The value formats (28-byte records) and the conversions. Never fails the load: a damaged
// section is reported and the table keeps what was read before.
void ReadFormatTable(SectionStream& stream, const ProjectHeader& header, Runtime& runtime)
{
    Tag::FormatTable& table = runtime.GetFormatTable();
    const SectionRef formats = header.Section(SectionId::ValueFormats);
    std::vector<uint8_t> bytes;
    if (formats.count != 0 && !stream.ReadRecords(formats.offset, formats.count, 28, bytes)) {
        ReportWrongStructure("value formats");
        bytes.clear();
    }
    for (std::size_t i = 0; i < bytes.size(); i += 28) {
        const uint8_t* p = &bytes[i];
        auto entry = std::make_unique<Tag::FormatEntry>();
        entry->scalingMode = p[6];
        entry->digits = p[7];
        entry->decimals = p[8];
        entry->leadingZeros = p[9] & 1u;
        entry->gainNumerator = Le32(p + 12);
        entry->gainDenominator = Le32(p + 16);
        entry->offset = static_cast<int32_t>(Le32(p + 20));
        entry->labelTextId = Le32(p + 24);
        table.AddEntry(std::move(entry));
    }

    const SectionRef conversions = header.Section(SectionId::Conversions);
    ConfigurationAbs* configuration = runtime.GetConfiguration();
    if (conversions.count == 0 || configuration == nullptr) {
        return;
    }
    if (!stream.FitsRecords(conversions.offset, conversions.count, 8) ||
        !stream.Seek(conversions.offset)) {
        ReportWrongStructure("conversions");
        return;
    }
    const ConfigurationConversions source(*configuration);
    Tag::ConversionReader reader(stream, source);
    // A switched conversion persists its position in the configuration the runtime has then.
    const Tag::Conversion::Store store = [&runtime](uint16_t id, uint16_t position) {
        if (ConfigurationAbs* current = runtime.GetConfiguration()) {
            current->SetCurrentConversion(id, position);
        }
    };
    uint16_t switchable = 0;
    for (uint32_t i = 0; i < conversions.count; ++i) {
        Tag::ConversionDefinition definition;
        if (!reader.Read(switchable, definition)) {
            break;
        }
        const bool counts = definition.entries.size() >= 2;
        table.AddConversion(std::make_unique<Tag::Conversion>(store, std::move(definition.entries),
                                                              definition.currentPosition,
                                                              definition.conversionId));
        switchable = static_cast<uint16_t>(switchable + (counts ? 1 : 0));
    }
    configuration->SetConversionCount(switchable);
}

// The scheduler settings of Halyard.ini, last of the load.
void StartScheduler(const ConfigurationAbs& configuration)
{
    const uint32_t strategy = configuration.GetSchedulerStrategy();
    const uint32_t visualization = configuration.GetQuantumVisualization();
    const uint32_t communication = configuration.GetQuantumCommunication();
    const uint32_t suspend = configuration.GetQuantumSuspend();
    HALYARD_LOG(kc::Logger::Log::Info, "Setup")
        << "ThreadPacer"
        << ": strategy=" << strategy << ", quantum visu=" << visualization << " ms"
        << ", quantum comm=" << communication << " ms"
        << ", quantum suspend=" << suspend << " ms" << std::endl;
    Tiller::Utility::ThreadPacer::Start(strategy, visualization, communication, suspend);
}

} // namespace

ProjectDeserializer::ProjectDeserializer(Runtime& runtime, LoadServicesAbs& services)
    : m_Runtime(runtime), m_Services(services)
{}

bool ProjectDeserializer::ApplyHeader(Tiller::Utility::TextFile& file, const ProjectHeader& header)
{
    if (MemoryTrace::IsStarted()) {
        MemoryTrace::StartInterval();
    }
    SectionStream stream(file);
    // The settings look texts up by id, so the texts come first.
    TextSection::Read(stream, header.Section(SectionId::ProjectTexts), *m_Runtime.GetTextTable(),
                      "project texts");
    ApplyHeaderSettings(m_Runtime, header);
    m_Services.ReadSystemMessages(m_Runtime, stream, header.Section(SectionId::SystemMessages));
    ReadPairSet(stream, header.Section(SectionId::PairSet), m_Runtime.GetProjectMap());
    std::string projectName;
    if (ReadProjectName(stream, header, projectName)) {
        m_Runtime.SetProjectName(projectName);
    }
    if (!m_Runtime.IsSimulation()) {
        m_Runtime.CreateDataDirectory(header.U32(180));
    }
    if (!InstallConfiguration(stream, header)) {
        return false;
    }
    if (m_Runtime.IsSimulation()) {
        m_Runtime.CreatePath(m_Runtime.GetConfiguration()->GetSimulationDataPath());
    }
    // The header's fields for the permission section are not known, so no table is read.
    HALYARD_LOG(kc::Logger::Log::Info, "Setup")
        << "no special-function permission table: every function runs for the screen, the "
           "scripts and the PLC"
        << std::endl;

    const SectionRef names = header.Section(SectionId::TagNameTable);
    if (!m_Runtime.GetTagNameTable().Read(stream, names.offset, names.count)) {
        ReportWrongStructure("tag-name table");
        return false;
    }
    std::vector<ScreenFileRecord> screenFiles;
    if (!ReadScreenFiles(stream, header.Section(SectionId::ScreenFiles), screenFiles)) {
        return false;
    }
    for (ScreenFileRecord& record : screenFiles) {
        m_Runtime.SetScreenLinks(record.id, record.links, record.linkOffset);
        m_Runtime.GetScreenFileTable().Insert(record.id, std::move(record.name));
    }
    TextSection::Read(stream, header.Section(SectionId::ImageFiles), m_Runtime.GetImageNameTable(),
                      "image files");
    TextSection::Read(stream, header.Section(SectionId::VideoFiles), m_Runtime.GetVideoNameTable(),
                      "video files");
    ReadMultiFileImages(stream, header.Section(SectionId::MultiFileImages),
                        m_Runtime.GetProjectTableA());
    if (!ReadArrayTable(stream, header.Section(SectionId::ArrayTable),
                        m_Runtime.GetProjectTableB())) {
        return false;
    }

    m_Services.CreateLogServer(m_Runtime);
    if (!m_Services.CreateCommunications(m_Runtime, stream, header)) {
        return false;
    }
    const std::shared_ptr<Tag::SystemValueCreatorAbs> creator =
        m_Services.CreateSystemValueFactory(m_Runtime);
    Tag::TagModelSink sink(m_Services.GetValueManager(), m_Runtime, creator.get());
    if (!ReadTags(stream, header, sink) || !m_Services.SetUpTags(m_Runtime, sink)) {
        return false;
    }
    if (creator) {
        CreateMissingSystemValues(*creator);
    }
    m_Services.ApplyTouchSetting(m_Runtime, header.U8(68) != 0, header.U32(152));
    ReadFormatTable(stream, header, m_Runtime);
    if (!m_Services.ReadParameterLists(m_Runtime, stream,
                                       header.Section(SectionId::ParameterLists)) ||
        !m_Services.CheckRecipes(m_Runtime, stream, header) ||
        !m_Services.LoadScripts(m_Runtime, stream, header) ||
        !m_Services.CreateGraphBlocks(m_Runtime, stream, header.Section(SectionId::GraphBlocks))) {
        return false;
    }
    if (!m_Runtime.GetScreenInfoTable().Read(stream, header.Section(SectionId::ScreenInfo))) {
        return false;
    }
    if (!ReadTagFormatRefs(stream, header.Section(SectionId::TagFormatRefs),
                           m_Services.GetValueManager(), m_Runtime.GetTagRefTable())) {
        return false;
    }
    if (!m_Services.ReadUsers(m_Runtime, stream, header)) {
        return false;
    }
    StartScheduler(*m_Runtime.GetConfiguration());
    if (MemoryTrace::IsStarted()) {
        MemoryTrace::LogAvailable("Deserialized project");
    }
    return true;
}

std::shared_ptr<ConfigurationAbs>
ProjectDeserializer::CreateConfiguration(SectionStream&, const ProjectHeader& header)
{
    std::string baseName;
    m_Runtime.GetProjectBaseName(baseName);
    std::shared_ptr<ConfigurationAbs> configuration =
        m_Services.CreateConfiguration(m_Runtime, baseName);
    if (!configuration) {
        return nullptr;
    }
    std::string name = baseName.substr(0, 8);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
    });
    bool reset = false;
    const bool loaded = configuration->Load(name, HeaderView(header), reset);
    m_Runtime.SetProjectChanged(reset ? 1 : 0);
    return loaded ? configuration : nullptr;
}

bool ProjectDeserializer::InstallConfiguration(SectionStream& stream, const ProjectHeader& header)
{
    std::shared_ptr<ConfigurationAbs> configuration = CreateConfiguration(stream, header);
    if (!configuration) {
        return false;
    }
    m_Runtime.SetConfiguration(std::move(configuration));
    return true;
}

bool ProjectDeserializer::ReadTags(SectionStream& stream, const ProjectHeader& header,
                                   Tag::TagModelSink& sink)
{
    const SectionRef tags = header.Section(SectionId::TagDefinitions);
    Tag::TagDefinitionContainerDeserializer reader(tags.count, stream, tags.offset,
                                                   *m_Runtime.GetTextTable(), sink);
    try {
        return reader.Deserialize();
    } catch (const ShutDownError&) {
        throw;
    } catch (const std::exception& e) {
        // A payload the tag model refuses or a limit outside the project's tags.
        SystemMessage::PostError(e.what(), SystemMessage::Action::Continue);
        return false;
    }
}

void ProjectDeserializer::CreateMissingSystemValues(Tag::SystemValueCreatorAbs& creator)
{
    Tag::ValueManager& values = m_Services.GetValueManager();
    for (const MissingSystemValue& missing : MissingSystemValues) {
        if (HasSystemValue(m_Runtime, missing.id)) {
            continue;
        }
        Tag::Value::OwnedPtr value =
            missing.kind == SystemKind::Bool     ? creator.CreateBool(missing.id)
            : missing.kind == SystemKind::UInt32 ? creator.CreateUInt32(missing.id)
                                                 : creator.CreateText(missing.id);
        Tag::Value* raw = value.Get();
        if (raw == nullptr) {
            continue;
        }
        if (value.IsOwned()) {
            values.Adopt(std::unique_ptr<Tag::Value>(value.Release()));
        }
        m_Runtime.AddSystemValue(missing.id, raw);
    }
}

bool ProjectDeserializer::ReadSpecialFunctionPermissions(SectionStream& stream, SectionRef section,
                                                         SF::detail::Permissions& table)
{
    constexpr uint64_t RecordSize = 4;
    if (section.count == 0) {
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!stream.ReadRecords(section.offset, section.count, RecordSize, bytes)) {
        ReportWrongStructure("special-function permissions");
        return false;
    }
    for (std::size_t i = 0; i + RecordSize <= bytes.size(); i += RecordSize) {
        table.Insert(Le16(&bytes[i]), bytes[i + 2]);
    }
    return true;
}

} // namespace Project
