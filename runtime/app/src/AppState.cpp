/*
 * Keeps the runtime's state that outlives a run as INI text in a property tree, with typed access
 * on top. Readers look a dotted key up and parse its text, falling back to the caller's default;
 * writers turn values into text and end in SetString, which marks the state changed and saves on
 * request. The current conversions are the exception: they live in a vector that Load or
 * ReloadConversions fills and that Save puts back into the tree. Load checks the stored state
 * against the project header and repairs or resets it, holding saves back meanwhile so that one
 * forced Save writes the whole result.
 */
#include "app/AppState.h"

#include "SettingsText.h"
#include "app/ProjectHeaderAbs.h"

#include <services/LogSetup.h>
#include <services/TextHelpers.h>

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <optional>

#include <exception>
#include <sstream>

namespace {

const char* const ProjectName = "Project.Name";
const char* const ProjectSignature = "Project.Signature";
const char* const ProjectBuildCount = "Project.BuildCount";
const char* const Language = "General.Language";
const char* const AlarmPriority = "General.AlarmPriority";
const char* const Recipes = "General.Recipes";
const char* const Conversions = "General.CurrentConversions";
const char* const GraphsRunning = "General.GraphsRunning";
const char* const GraphsArchiveNo = "General.GraphsArchiveNo";
const char* const GraphsActiveCharts = "General.GraphsActiveCharts";
const char* const KeyboardPos = "General.KeyboardPos";
const char* const DialogPos = "General.DialogPos";
const char* const WindowPos = "General.WindowPos";

// Goes through SignedText when stored, so two charts give the list "-1 -1 ".
constexpr uint32_t NoChart = 0xFFFFFFFF;

// Leaves a blank after the last entry too, so a list of 5 and 7 is "5 7 " and an empty list is an
// empty text. SetConversionCount relies on this when it cuts after an entry and its blank.
std::string ListText(const std::vector<std::string>& entries)
{
    std::string text;
    for (const std::string& entry : entries) {
        text += entry;
        text += ' ';
    }
    return text;
}

// Values from 0x80000000 up come out negative: 0xFFFFFFFF becomes "-1".
std::string SignedText(uint32_t value)
{
    return std::to_string(static_cast<int32_t>(value));
}

// False does not mean that both outputs are untouched: they are zeroed first, and x keeps a
// readable first number. "120 45" gives 120, 45 and true; "120" alone gives 120, 0 and false.
// Tokens after the second are ignored.
template <typename T, typename Convert>
bool ReadPair(const std::string& text, T& x, T& y, Convert convert)
{
    x = 0;
    y = 0;
    const std::vector<std::string> tokens = SettingsText::Tokens(text);
    if (tokens.empty()) {
        return false;
    }
    const auto first = convert(tokens[0]);
    if (!first) {
        return false;
    }
    x = *first;
    if (tokens.size() < 2) {
        return false;
    }
    const auto second = convert(tokens[1]);
    if (!second) {
        return false;
    }
    y = *second;
    return true;
}

} // namespace

struct AppState::Tree
{
    boost::property_tree::ptree root;

    // A dot in the key separates section and name, so "General.Language" is the entry Language in
    // the section General. Nothing is returned only for an absent key; an entry that is present
    // but empty yields an empty text.
    std::optional<std::string> Find(const std::string& key) const
    {
        const auto node = root.get_child_optional(key);
        if (!node) {
            return std::nullopt;
        }
        return node->data();
    }
};

AppState::AppState() : m_Tree(std::make_unique<Tree>()) {}

// Defined here because unique_ptr needs the complete Tree to delete it. Nothing is saved at this
// point, so values set without saving need a Save before.
AppState::~AppState() = default;

// The file name is appended as it is, so the directory has to end with its separator.
void AppState::SetPath(const std::string& directory)
{
    // No folder, no file: never one relative to the working directory.
    m_Path = directory.empty() ? std::string() : directory + "AppState";
}

std::string AppState::GetString(const std::string& key, const std::string& defaultValue) const
{
    return m_Tree->Find(key).value_or(defaultValue);
}

// The default serves both an absent key and a text that does not parse as a number.
uint32_t AppState::GetUInt(const std::string& key, uint32_t defaultValue) const
{
    const auto text = m_Tree->Find(key);
    return text ? SettingsText::ToUInt(*text).value_or(defaultValue) : defaultValue;
}

bool AppState::GetBool(const std::string& key, bool defaultValue) const
{
    const auto text = m_Tree->Find(key);
    return text ? SettingsText::ToBool(*text).value_or(defaultValue) : defaultValue;
}

uint16_t AppState::GetListUShort(const std::string& key, uint16_t index,
                                 uint16_t defaultValue) const
{
    const auto entries =
        SettingsText::ReadList<uint16_t>(GetString(key, ""), SettingsText::ToUShort);
    return index < entries.size() ? entries[index] : defaultValue;
}

bool AppState::GetListBool(const std::string& key, uint16_t index, bool defaultValue) const
{
    const auto entries =
        SettingsText::ReadList<bool>(GetString(key, ""), SettingsText::ToBoolEntry);
    return index < entries.size() ? entries[index] : defaultValue;
}

// The list writers store these entries in signed form, so the parser has to take "-1" for
// 0xFFFFFFFF.
uint32_t AppState::GetListUInt(const std::string& key, uint16_t index, uint32_t defaultValue) const
{
    const auto entries = SettingsText::ReadList<uint32_t>(GetString(key, ""), SettingsText::ToUInt);
    return index < entries.size() ? entries[index] : defaultValue;
}

// Counts the tokens without parsing them, so an unreadable entry counts as well.
uint16_t AppState::CountListEntries(const std::string& key) const
{
    return static_cast<uint16_t>(SettingsText::Tokens(GetString(key, "")).size());
}

// The default replaces only an absent key; a stored empty list is returned as empty.
std::vector<uint16_t> AppState::GetUShortVector(const std::string& key,
                                                const std::vector<uint16_t>& defaultValue) const
{
    const auto text = m_Tree->Find(key);
    return text ? SettingsText::ReadList<uint16_t>(*text, SettingsText::ToUShort) : defaultValue;
}

// Each keyboard has its own key, made by appending the index: index 3 reads
// "General.KeyboardPos3".
bool AppState::GetKeyboardPos(uint32_t index, uint16_t& x, uint16_t& y) const
{
    return ReadPair(GetString(KeyboardPos + std::to_string(index), ""), x, y,
                    SettingsText::ToUShort);
}

bool AppState::GetDialogPos(uint32_t index, uint16_t& x, uint16_t& y) const
{
    return ReadPair(GetString(DialogPos + std::to_string(index), ""), x, y, SettingsText::ToUShort);
}

bool AppState::GetWindowPos(int32_t& x, int32_t& y) const
{
    return ReadPair(GetString(WindowPos, ""), x, y, SettingsText::ToInt);
}

// Every other setter ends here. A refused value is only logged: the old entry stays, nothing is
// marked changed and no save is tried.
void AppState::SetString(const std::string& key, const std::string& value, bool save)
{
    // The state is a line-based INI text: a line break would write a file that no longer reads.
    if (value.find_first_of("\r\n") != std::string::npos || value.find('\0') != std::string::npos) {
        HALYARD_LOG(kc::Logger::Log::Warning, "AppState")
            << "Not storing " << key << ": the value holds a line break" << std::endl;
        return;
    }
    m_Tree->root.put(key, value);
    m_Changed = true;
    // Goes through the unforced Save, so while saving is held the value stays in the tree until a
    // later save.
    if (save) {
        Save(false);
    }
}

void AppState::SetUInt(const std::string& key, uint32_t value, bool save)
{
    SetString(key, std::to_string(value), save);
}

void AppState::SetBool(const std::string& key, bool value, bool save)
{
    SetString(key, value ? "true" : "false", save);
}

void AppState::SetUChar(const std::string& key, uint8_t value, bool save)
{
    // to_string widens the 8-bit value to an int, so 7 is stored as "7" and not as the character
    // with code 7.
    SetString(key, std::to_string(value), save);
}

void AppState::SetUShortVector(const std::string& key, const std::vector<uint16_t>& values,
                               bool save)
{
    std::vector<std::string> entries;
    for (uint16_t value : values) {
        entries.push_back(std::to_string(value));
    }
    SetString(key, ListText(entries), save);
}

// Reads the whole list, changes one entry and stores the list again. An index past the end changes
// no entry and does not lengthen the list, but the list is still written and saved.
void AppState::SetListBool(const std::string& key, uint16_t index, bool value)
{
    auto entries = SettingsText::ReadList<bool>(GetString(key, ""), SettingsText::ToBoolEntry);
    if (index < entries.size()) {
        entries[index] = value;
    }
    std::vector<std::string> texts;
    for (bool entry : entries) {
        texts.push_back(entry ? "1" : "0");
    }
    SetString(key, ListText(texts), true);
}

void AppState::SetListUShort(const std::string& key, uint16_t index, uint16_t value)
{
    auto entries = SettingsText::ReadList<uint16_t>(GetString(key, ""), SettingsText::ToUShort);
    if (index < entries.size()) {
        entries[index] = value;
    }
    SetUShortVector(key, entries, true);
}

void AppState::SetListUInt(const std::string& key, uint16_t index, uint32_t value)
{
    auto entries = SettingsText::ReadList<uint32_t>(GetString(key, ""), SettingsText::ToUInt);
    if (index < entries.size()) {
        entries[index] = value;
    }
    std::vector<std::string> texts;
    for (uint32_t entry : entries) {
        texts.push_back(SignedText(entry));
    }
    SetString(key, ListText(texts), true);
}

// A count of 3 and a value of 0 give "0 0 0 "; a count of 0 gives an empty text.
std::string AppState::MakeListUShort(uint16_t count, uint16_t value)
{
    return ListText(std::vector<std::string>(count, std::to_string(value)));
}

std::string AppState::MakeListBool(uint16_t count, bool value)
{
    return ListText(std::vector<std::string>(count, value ? "1" : "0"));
}

std::string AppState::MakeListUInt(uint16_t count, uint32_t value)
{
    return ListText(std::vector<std::string>(count, SignedText(value)));
}

void AppState::SetKeyboardPos(uint32_t index, uint16_t x, uint16_t y, bool save)
{
    SetString(KeyboardPos + std::to_string(index), std::to_string(x) + " " + std::to_string(y),
              save);
}

void AppState::SetDialogPos(uint32_t index, uint16_t x, uint16_t y, bool save)
{
    SetString(DialogPos + std::to_string(index), std::to_string(x) + " " + std::to_string(y), save);
}

void AppState::SetWindowPos(int32_t x, int32_t y, bool save)
{
    SetString(WindowPos, std::to_string(x) + " " + std::to_string(y), save);
}

// Cuts or extends the stored list to count entries, keeping the leading ones. Counts 0 and 1 leave
// both the text and the vector as they are.
void AppState::SetConversionCount(uint16_t count)
{
    if (count <= 1) {
        return;
    }
    std::string text = GetString(Conversions, "");
    // Find where the count-th entry and the blank after it end.
    size_t entries = 0;
    size_t at = 0;
    while (entries < count) {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        // Only blanks were left, so the text has fewer than count entries and the missing ones are
        // appended below.
        if (at >= text.size()) {
            break;
        }
        while (at < text.size() && text[at] != ' ') {
            ++at;
        }
        ++entries;
    }
    if (entries == count) {
        // With count 2, "5 7 9 " ends the scan at the blank behind 7, and erasing from the next
        // position leaves "5 7 ".
        text.erase(at < text.size() ? at + 1 : text.size());
    } else {
        // The extra blank keeps a last entry without a trailing blank from merging with the first
        // zero: "5 7" with count 3 becomes "5 7 0 ".
        text += ' ';
        for (size_t missing = count - entries; missing > 0; --missing) {
            text += "0 ";
        }
    }
    SetString(Conversions, text, true);
    ReloadConversions();
}

uint16_t AppState::GetConversion(uint16_t index, uint16_t defaultValue) const
{
    return index < m_Conversions.size() ? m_Conversions[index] : defaultValue;
}

// Changes only the vector; the tree and the file follow with the next Save that is not held back.
// An index past the end is ignored.
void AppState::SetConversion(uint16_t index, uint16_t value)
{
    if (index < m_Conversions.size()) {
        m_Conversions[index] = value;
        m_ConversionsChanged = true;
    }
}

// The tree's text wins: conversions set since the last save are dropped along with their flag.
void AppState::ReloadConversions()
{
    m_Conversions =
        SettingsText::ReadList<uint16_t>(GetString(Conversions, ""), SettingsText::ToUShort);
    m_ConversionsChanged = false;
}

// While saving is held, an unforced call only notes the change and returns false. A forced call
// writes despite the hold but does not end it.
bool AppState::Save(bool force)
{
    if (m_SavingHeld && !force) {
        m_Changed = true;
        return false;
    }
    if (m_ConversionsChanged) {
        m_ConversionsChanged = false;
        // Passes false for saving because the write follows just below.
        SetUShortVector(Conversions, m_Conversions, false);
    }
    if (!StoreText()) {
        return false;
    }
    // Reached only after a successful write, so a failed one leaves the change mark for a later
    // try.
    m_Changed = false;
    return true;
}

void AppState::ResumeSaving(bool saveNow)
{
    m_SavingHeld = false;
    if (saveNow) {
        Save(true);
    }
}

// Empties the tree alone; the conversion vector keeps its values until ReloadConversions runs.
void AppState::Clear()
{
    try {
        m_Tree->root.clear();
    } catch (const std::exception&) {
    }
}

// The output text is assigned only on success. write_ini throws for a tree that INI cannot
// express, such as one nested deeper than section and key.
bool AppState::WriteIniText(std::string& text) const
{
    std::ostringstream out;
    try {
        boost::property_tree::write_ini(out, m_Tree->root);
    } catch (const boost::property_tree::ptree_error&) {
        return false;
    }
    if (!out) {
        return false;
    }
    text = out.str();
    return true;
}

bool AppState::ReadTree()
{
    std::stringstream text;
    if (!FetchText(text)) {
        return false;
    }
    try {
        // Parsing goes into a local tree that is swapped in at the end, so a malformed text leaves
        // the current state intact.
        boost::property_tree::ptree tree;
        boost::property_tree::read_ini(text, tree);
        m_Tree->root.swap(tree);
    } catch (const boost::property_tree::ptree_error&) {
        return false;
    }
    return true;
}

// A list of the wrong length is replaced as a whole, not adapted: "3 8 " with a count of 3 and
// zero defaults becomes "0 0 0 ".
void AppState::StoreList(const std::string& key, const std::string& text, uint16_t count)
{
    if (CountListEntries(key) != count) {
        SetString(key, text, true);
    }
}

// The result is true in every case; whether the stored state was discarded is told through reset
// alone.
bool AppState::Load(const std::string& projectName, const ProjectHeaderAbs& header, bool& reset)
{
    reset = false;
    if (!ReadTree()) {
        reset = true;
    }
    if (GetUInt(ProjectSignature, 0) != Signature) {
        reset = true;
        Reset(projectName, header);
    } else {
        // Only the stored name is lowered, so projectName has to arrive in lower case to match. A
        // different build count also discards the state.
        if (Tiller::Utility::Text::ToLower(GetString(ProjectName, "")) != projectName ||
            GetUInt(ProjectBuildCount, 0) != header.GetBuildCount()) {
            reset = true;
        }
        if (reset) {
            Reset(projectName, header);
        } else {
            // Each list below asks for a save; the hold turns these into the single forced one at
            // the end.
            HoldSaving();
            // Unlike the other lists, the conversions are filled only when there are none; a
            // differing count is left alone.
            if (CountListEntries(Conversions) == 0) {
                SetString(Conversions, MakeListUShort(header.GetConversionCount(), 0), true);
            }
            StoreList(Recipes, MakeListUShort(header.GetRecipeCount(), 0), header.GetRecipeCount());
            StoreList(GraphsRunning, MakeListBool(header.GetGraphBlockCount(), false),
                      header.GetGraphBlockCount());
            StoreList(GraphsArchiveNo, MakeListUShort(header.GetGraphBlockCount(), 0),
                      header.GetGraphBlockCount());
            StoreList(GraphsActiveCharts, MakeListUInt(header.GetChartCount(), NoChart),
                      header.GetChartCount());
            Save(true);
            ResumeSaving(false);
        }
    }
    ReloadConversions();
    return true;
}

// Builds the default state from the header and returns whether it was written; the new state holds
// in memory even when the write fails.
bool AppState::Reset(const std::string& projectName, const ProjectHeaderAbs& header)
{
    HoldSaving();
    Clear();
    SetString(ProjectName, projectName, true);
    SetUInt(ProjectSignature, Signature, true);
    SetUChar(Language, header.GetDefaultLanguage(), true);
    SetUInt(ProjectBuildCount, header.GetBuildCount(), true);
    SetUChar(AlarmPriority, header.GetDefaultAlarmPriority(), true);
    SetString(Recipes, MakeListUShort(header.GetRecipeCount(), 0), true);
    SetString(Conversions, MakeListUShort(header.GetConversionCount(), 0), true);
    SetString(GraphsRunning, MakeListBool(header.GetGraphBlockCount(), false), true);
    SetString(GraphsArchiveNo, MakeListUShort(header.GetGraphBlockCount(), 0), true);
    SetString(GraphsActiveCharts, MakeListUInt(header.GetChartCount(), NoChart), true);
    // Has to come before Save: with conversions still marked as changed, Save would write the old
    // vector over the fresh zeros.
    ReloadConversions();
    const bool saved = Save(true);
    ResumeSaving(false);
    return saved;
}
