#include <startup/RuntimePrintHost.h>

#include <alarms/ServiceAbs.h>
#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/ParameterList.h>
#include <controls/TableControl.h>
#include <runner/FontTable.h>
#include <runner/RunnerGUI.h>
#include <screens/ScreenAbs.h>
#include <screens/ScreenBase.h>
#include <services/PathMapper.h>
#include <tags/PlcAccess.h>
#include <tags/ValueFormatter.h>
#include <visualization/RootVisualization.h>

#include <print/PageLayout.h>
#include <render/GraphicsFacade.h>
#include <render/OffscreenPicture.h>
#include <services/SystemMessages.h>

#include <kit/GUICompositeObject.h>
#include <kit/GUIResourceManager.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace Startup {

namespace {

// As the root draws: each visible object, its children cut to it, then its post-draw pass.
void DrawTree(CGUIObject& object, const CGUIRect& clip)
{
    if (object.IsInvisible())
        return;
    auto& facade = Rnd::GraphicsFacade::Gfx();
    facade.SetCliprect(clip);
    object.DoDraw();
    if (object.IsCompositeObject()) {
        auto& composite = static_cast<CGUICompositeObject&>(object);
        const CGUIRect inner = clip.Intersection(object.GetAbsRect());
        for (size_t i = 0; i < composite.GetNumberOfChildren(); ++i)
            DrawTree(*composite.GetChild(i), inner);
        facade.SetCliprect(clip);
    }
    object.DoPostDraw();
}

// The project image of the table index as a printout's picture, decoded from its file; null
// when the index names no image or the file cannot be decoded. The kit's copy is not asked for:
// the printout has its own.
std::shared_ptr<const Tiller::Print::PrintPicture> PictureOfImage(uint16_t index)
{
    RunnerGUI* runner = RunnerGUI::Instance();
    const int32_t kitImage = runner != nullptr ? runner->GetImage(index, false) : -1;
    return kitImage >= 0 ? Tiller::Print::LoadPrintPicture(
                               CGUIResourceManager::Instance().GetImageName(kitImage))
                         : nullptr;
}

// Each row's visibility, value text and label from its entry (null: none) as they are now.
void TakeEntryValues(const std::vector<const ParameterList::Entry*>& entries,
                     std::vector<Tiller::Print::ParameterRow>& rows)
{
    for (std::size_t i = 0; i < rows.size() && i < entries.size(); ++i) {
        const ParameterList::Entry* entry = entries[i];
        Tiller::Print::ParameterRow& row = rows[i];
        row.visible = entry != nullptr && entry->IsVisible();
        if (entry != nullptr && entry->formatter) {
            row.value = entry->formatter->GetText();
            row.label = entry->formatter->GetLabel();
        }
    }
}

Screens::ScreenAbs* CurrentScreen()
{
    RootVisualization* root = RootVisualization::Instance();
    return root != nullptr ? root->GetCurrentScreen() : nullptr;
}

} // namespace

RuntimePrintHost::RuntimePrintHost(Runtime& runtime, FrameReader frames)
    : m_Runtime(runtime), m_Frames(std::move(frames))
{}

RuntimePrintHost::~RuntimePrintHost() = default;

Tag::Value* RuntimePrintHost::GetSystemValue(uint32_t id)
{
    try {
        return m_Runtime.GetSystemValue(id);
    } catch (const UnkownSystemValueID&) {
        return nullptr;
    }
}

std::string RuntimePrintHost::GetStoredPrinter()
{
    const ConfigurationAbs* configuration = m_Runtime.GetConfiguration();
    return configuration != nullptr ? configuration->GetDefaultPrinter() : std::string();
}

void RuntimePrintHost::StorePrinter(const std::string& name)
{
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration())
        configuration->SetDefaultPrinter(name);
}

Tiller::Print::ScreenReader RuntimePrintHost::GetScreenReader()
{
    Tiller::Print::ScreenReader reader;
    reader.hasScreen = [] { return CurrentScreen() != nullptr; };
    reader.read = [this](Tiller::Print::Picture& picture) {
        const uint32_t w = m_Runtime.GetDisplayWidth(), h = m_Runtime.GetDisplayHeight();
        return w > 0 && h > 0 && w <= 32768 && h <= 32768 && m_Frames && m_Frames(w, h, picture);
    };
    return reader;
}

bool RuntimePrintHost::CopyParameterList(int32_t controlId, Tiller::Print::TablePrintLayout& layout,
                                         std::string& title,
                                         std::vector<Tiller::Print::ParameterRow>& rows,
                                         Tiller::Print::ParameterRefresh& refresh)
{
    Screens::ScreenAbs* screen = CurrentScreen();
    auto* table = screen != nullptr ? dynamic_cast<Controls::TableControl*>(
                                          screen->GetObject().GetObjectByID(controlId, true))
                                    : nullptr;
    if (table == nullptr)
        return false;
    layout.tableWidth = static_cast<int32_t>(table->GetWidth());
    for (int column = 0; column < 4; ++column) {
        const auto [start, end] = table->GetColumn(column);
        layout.columnWidth[static_cast<std::size_t>(column)] =
            static_cast<int32_t>(end - start) + 1;
    }
    layout.listId = table->GetListId();
    const Controls::TableRecord& record = table->GetRecord();
    // Bit 4: the value and its label are shown together.
    layout.showLabel = (record.flags & 0x10) != 0;
    layout.numberMask = record.numberMask;
    title = m_Runtime.GetText(record.titleText);
    rows.clear();
    ParameterList* parameters = table->GetParameters();
    if (parameters == nullptr)
        return true;
    const uint16_t listId = table->GetListId();
    const uint16_t count = parameters->GetItemCount(listId);
    // Entries of one image share its picture, decoded once. Every entry has its picture: one
    // hidden now may be shown by the values read before the printout.
    std::map<uint16_t, std::shared_ptr<const Tiller::Print::PrintPicture>> pictures;
    std::vector<const ParameterList::Entry*> entries;
    std::vector<Tag::Value*> values;
    for (uint16_t position = 0; position < count; ++position) {
        Tiller::Print::ParameterRow row;
        ParameterList::Entry* entry = parameters->GetEntryAt(listId, position);
        entries.push_back(entry);
        if (entry != nullptr) {
            row.number = entry->parameterId;
            row.description = entry->GetDescription();
            const auto [known, fresh] = pictures.try_emplace(entry->image);
            if (fresh)
                known->second = PictureOfImage(entry->image);
            row.picture = known->second;
            if (entry->formatter)
                values.push_back(entry->formatter->GetValue());
            for (const ParameterList::Condition& condition : entry->hide)
                values.push_back(condition.value);
        }
        rows.push_back(std::move(row));
    }
    TakeEntryValues(entries, rows);
    // The entries and their tags are the project's: they outlive any printout.
    refresh.read = [values] {
        const Tag::PlcAccess::BoundedReads bounded;
        const Tag::PlcAccess::ReadBudget budget;
        return Tag::PlcAccess::Instance().ReadValues(values);
    };
    refresh.apply = [entries](std::vector<Tiller::Print::ParameterRow>& fresh) {
        TakeEntryValues(entries, fresh);
    };
    return true;
}

bool RuntimePrintHost::LoadReportPage(uint16_t reportScreenId, int32_t page)
{
    m_ReportPage.reset();
    RootVisualization* root = RootVisualization::Instance();
    if (root == nullptr)
        return false;
    std::string path;
    m_Runtime.GetScreenFilePath(path, reportScreenId);
    path =
        Tiller::Utility::PathMapper::Instance()->Resolve(Tiller::Print::ReportPagePath(path, page));
    // The first page number without a file ends the report, without a message.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::unique_ptr<Screens::ScreenAbs> screen(root->LoadScreen(path, reportScreenId, nullptr));
    if (!screen || dynamic_cast<Screens::ScreenBase*>(screen.get()) == nullptr)
        return false;
    m_ReportPage = std::move(screen);
    return true;
}

bool RuntimePrintHost::ReadReportValues()
{
    // The page is the job's alone until it is drawn: nothing on the GUI thread touches it.
    const auto* page = dynamic_cast<const Screens::ScreenBase*>(m_ReportPage.get());
    return page == nullptr || page->ReadValuesNow();
}

bool RuntimePrintHost::DrawReportPage(Tiller::Print::ReportPage& drawn)
{
    const std::unique_ptr<Screens::ScreenAbs> screen = std::move(m_ReportPage);
    auto* page = dynamic_cast<Screens::ScreenBase*>(screen.get());
    Tiller::Print::Picture& picture = drawn.picture;
    // A screen file has no place for a print width (the list head keeps none): the page fills
    // the printable width as far as its height allows.
    drawn.printWidthMm = 0;
    if (page == nullptr || !Rnd::GraphicsFacade::IsInstalled())
        return false;
    page->ShowValuesRead();
    // The page at its own size, from the top left corner of its screen's coordinates to its
    // bottom right, drawn into a picture of its own: the display's size does not bound it.
    const CGUIRect bounds = page->GetObject().GetAbsRect();
    const auto w =
        static_cast<uint32_t>(std::clamp(static_cast<int32_t>(bounds.GetX2()), 1, 32768));
    const auto h =
        static_cast<uint32_t>(std::clamp(static_cast<int32_t>(bounds.GetY2()), 1, 32768));
    picture.pixels = std::make_shared<std::vector<uint8_t>>();
    if (!Rnd::DrawOffscreen(
            w, h, [&](const CGUIRect& area) { DrawTree(page->GetObject(), area); },
            *picture.pixels)) {
        SystemMessage::PostError("Creating bitmap failed. Could not instantiate OpenGL Buffer.");
        return false;
    }
    picture.width = picture.stride = static_cast<int32_t>(w);
    picture.height = picture.rows = static_cast<int32_t>(h);
    picture.bottomUpBgra = true;
    return true;
}

bool RuntimePrintHost::CopyHistory(std::vector<Tiller::Print::HistoryRow>& rows,
                                   uint32_t& averageMessageLength)
{
    Alarm::ServiceAbs* alarms = m_Runtime.GetAlarmSink();
    if (alarms == nullptr)
        return false;
    rows.clear();
    rows.reserve(alarms->GetCount());
    for (auto record = alarms->Begin(); record != alarms->End(); ++record) {
        Tiller::Print::HistoryRow row;
        row.state = record->GetStateChar();
        row.number = record->IsSystemAlarm() ? record->GetId() : record->GetNumber();
        row.time = record->GetTime();
        row.text = alarms->GetText(*record);
        rows.push_back(std::move(row));
    }
    RunnerGUI* runner = RunnerGUI::Instance();
    averageMessageLength = runner != nullptr ? runner->GetAverageErrorTextLength() : 0;
    return true;
}

Tiller::Print::PrintFont RuntimePrintHost::GetPrintFont()
{
    Tiller::Print::PrintFont font;
    RunnerGUI* runner = RunnerGUI::Instance();
    if (runner == nullptr)
        return font;
    const FontTable& table = runner->GetFontTable();
    const FontSpec& spec = table.GetPrintFont();
    const std::string family = table.GetFamily(spec.fontId);
    if (!family.empty())
        font.family = family;
    font.size = table.GetScaledSize(spec);
    font.bold = table.IsBold(spec);
    font.italic = table.IsItalic(spec);
    return font;
}

std::string RuntimePrintHost::GetProjectName()
{
    return m_Runtime.GetProjectName();
}

std::string RuntimePrintHost::PdfFolderOf(const Runtime& runtime)
{
    const ConfigurationAbs* configuration = runtime.GetConfiguration();
    const std::string folder =
        configuration != nullptr ? configuration->GetPrintPdfFolder() : std::string();
    if (folder.empty())
        return folder;
    const std::string native = Tiller::Utility::PathMapper::Instance()->ToNative(folder);
    if (native.empty() || native.front() == '/')
        return native;
    std::string directory = runtime.GetProjectDirectory();
    if (!directory.empty() && directory.back() != '/')
        directory += '/';
    return directory + native;
}

} // namespace Startup
