/*
 * Holds one recipe's entries in memory, as name and protection flag, and moves their values
 * between the tags and the data base file. The constructor builds the entry list; after that,
 * loading reads one line into m_Definition and writes it to the tags, while saving, copying and
 * renaming change it there and patch that line back. m_Definition is a single work buffer, so the
 * entry has to be read before its values are used. m_PreviousName keeps the name to go back to
 * when a new one is refused or cannot be written.
 */
#include <recipes/Recipe.h>
#include <recipes/RecipeDataBase.h>
#include <recipes/RecipeDefinition.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>

#include <services/AtomicPatch.h>
#include <services/FileOperations.h>
#include <services/SystemMessages.h>
#include <services/TextHelpers.h>

#include <algorithm>

namespace {

namespace Text = Tiller::Utility::Text;

const char* const SaveFunction = "'Save Recipe Entry'";
const char* const LoadFunction = "'Load Recipe'";
const char* const WriteProtection = "Write protection";
const char* const CommunicationFailed = "Communication error";

std::string Trimmed(const std::string& text)
{
    return Text::Trim(text, true, true);
}

// The name as the data base can hold it: no TAB, CR or LF, at most width UTF-16 units.
std::string FitName(const std::string& name, int width)
{
    std::u16string units = RecipeFieldText(name);
    // A negative width counts as 0; cast directly, it would become a huge limit and let the name
    // through uncut.
    if (units.size() > static_cast<std::size_t>(std::max(width, 0))) {
        std::u16string cut;
        RecipeAppendPadded(cut, units, width, false);
        units = cut;
    }
    return RecipeUtf8(units);
}

} // namespace

// A failed step leaves the object without entries, and an unknown index leaves m_Descriptor null,
// which DataBasePath, ReadEntry and WriteEntryLine test for.
Recipe::Recipe(RecipeManager& manager, std::uint16_t index)
    : m_Manager(manager), m_Descriptor(manager.FindDescriptor(index)),
      m_Definition(std::make_unique<RecipeDefinition>(manager.GetValues()))
{
    if (m_Descriptor == nullptr) {
        SystemMessage::PostRecipeNotFound(index);
        return;
    }
    if (!m_Definition->Load(manager.DefinitionFilePath(m_Descriptor->GetName()),
                            RecipeDefinition::Reference)) {
        return;
    }
    const std::string path = DataBasePath();
    RecipeDataBase file;
    if (!file.Open(path)) {
        SystemMessage::PostFileReadError(path);
        return;
    }
    std::u16string header;
    if (!file.ReadLine(header)) {
        return;
    }
    m_Definition->BuildFields(true);
    // Two fields of each line are enough for the name and the protection flag. The loop ends at
    // the first line that cannot be read, so the readable lines set the number of entries, counted
    // from 0.
    for (std::int32_t line = 0; m_Definition->ReadEntryFields(file, line, 2); ++line) {
        std::string name;
        m_Definition->GetEntryName(name, true);
        m_Entries.push_back(
            {m_Definition->IsProtected(), static_cast<std::int32_t>(m_Entries.size()), name});
    }
    m_EntriesRead = true;
}

Recipe::~Recipe() = default;

std::string Recipe::DataBasePath() const
{
    return m_Descriptor == nullptr ? std::string()
                                   : m_Manager.DataFilePath(m_Descriptor->GetName());
}

bool Recipe::CheckEntryIndex(std::int32_t n) const
{
    // -1 stands for no entry and is refused without a message. FindFreeEntry returns it after
    // posting its own, so passing that result on adds no second one.
    if (n == -1) {
        return false;
    }
    if (n >= 0 && static_cast<std::size_t>(n) < m_Entries.size()) {
        return true;
    }
    SystemMessage::PostTextWithDetail("Recipe entry not found or recipe not exist", n);
    return false;
}

std::string Recipe::GetEntryName(std::int32_t n) const
{
    return n >= 0 && static_cast<std::size_t>(n) < m_Entries.size() ? m_Entries[n].name
                                                                    : std::string();
}

std::string Recipe::GetCurrentEntryName() const
{
    return m_Descriptor == nullptr ? "---" : GetEntryName(m_Descriptor->GetSelectedEntry());
}

void Recipe::PublishCurrentEntryName()
{
    if (m_Descriptor != nullptr) {
        const std::int32_t selected = m_Descriptor->GetSelectedEntry();
        m_Descriptor->PublishEntryName(selected, GetEntryName(selected));
    }
}

bool Recipe::GetEntry(std::int32_t n, RecipeEntry& out) const
{
    if (n < 0 || static_cast<std::size_t>(n) >= m_Entries.size()) {
        return false;
    }
    out = m_Entries[n];
    return true;
}

void Recipe::SelectEntry(std::int32_t n)
{
    // While a search is active the selected entry becomes its position, so after selecting entry 4
    // SearchNext looks from 5.
    if (!m_SearchText.empty()) {
        m_SearchPosition = n;
    }
    if (CheckEntryIndex(n)) {
        m_PreviousName = m_Entries[n].name;
    }
}

bool Recipe::SetEntryName(std::int32_t n, const std::string& name)
{
    if (n < 0 || static_cast<std::size_t>(n) >= m_Entries.size()) {
        return false;
    }
    // Kept for ValidateEntryName and RenameEntry, which put it back on failure. There is one slot
    // for all entries, so the next SetEntryName or SelectEntry replaces it.
    m_PreviousName = m_Entries[n].name;
    m_Entries[n].name = FitName(name, m_Definition->NameWidth());
    return true;
}

bool Recipe::NameExists(const std::string& name, std::int32_t except) const
{
    const std::string wanted = Text::ToLower(Trimmed(name));
    // An empty name is never a duplicate, so a recipe with unique names can still have many
    // unnamed entries. The comparison ignores case, and except leaves out the entry itself, which
    // could otherwise not keep its own name.
    if (wanted.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (static_cast<std::int32_t>(i) != except &&
            Text::ToLower(Trimmed(m_Entries[i].name)) == wanted) {
            return true;
        }
    }
    return false;
}

bool Recipe::ReadEntry(std::int32_t n)
{
    if (m_Descriptor == nullptr) {
        return false;
    }
    RecipeDataBase file;
    return file.Open(DataBasePath()) &&
           m_Definition->ReadEntryFields(file, n, RecipeDefinition::AllFields);
}

bool Recipe::WriteEntryLine(std::int32_t n)
{
    if (m_Descriptor == nullptr || n < 0) {
        return false;
    }
    // EntryPosition counts UTF-16 units, so it is doubled to get bytes, and the mark at the file
    // start is added: position 300 lies at byte MarkSize + 600. The line has to keep its fixed
    // length, as a longer one would run into the next entry.
    const std::uint64_t offset = RecipeDataBase::MarkSize + 2 * m_Definition->EntryPosition(n);
    if (!Tiller::Utility::FileSystem::PatchFileAtomically(
            DataBasePath(), offset, RecipeUnitBytes(m_Definition->EntryLine()))) {
        return false;
    }
    Tiller::Utility::FileSystem::CreateEmptyFile(m_Manager.MarkerFilePath(m_Descriptor->GetName()));
    return true;
}

// n is used unchecked, so the caller tests it first. A refused name is replaced in memory by
// m_PreviousName, the one SetEntryName or SelectEntry stored last.
bool Recipe::ValidateEntryName(std::int32_t n)
{
    if (m_Descriptor == nullptr) {
        return false;
    }
    const std::string name = Trimmed(m_Entries[n].name);
    if (m_Descriptor->IsNameRequired() && name.empty()) {
        SystemMessage::PostRecipeNameEmpty();
        m_Entries[n].name = m_PreviousName;
        return false;
    }
    if (m_Descriptor->AreNamesUnique() && NameExists(name, n)) {
        SystemMessage::PostRecipeNameExists(name);
        m_Entries[n].name = m_PreviousName;
        return false;
    }
    return true;
}

// Applies the rules of ValidateEntryName to a name not yet stored, so a refusal has nothing to
// undo. m_Descriptor is used untested: RenameEntry calls this after ReadEntry, which fails without
// a descriptor.
bool Recipe::CheckNewName(std::int32_t n, const std::string& name) const
{
    const std::string trimmed = Trimmed(name);
    if (m_Descriptor->IsNameRequired() && trimmed.empty()) {
        SystemMessage::PostRecipeNameEmpty();
        return false;
    }
    if (m_Descriptor->AreNamesUnique() && NameExists(trimmed, n)) {
        SystemMessage::PostRecipeNameExists(trimmed);
        return false;
    }
    return true;
}

bool Recipe::WriteEntry(std::int32_t n, int mode)
{
    // Read first so that m_Definition holds the file's state: the values RewriteAsRead puts back
    // unchanged and the protection flag tested next. RewriteAsRead passes that test, as otherwise
    // ToggleProtection could not unlock a protected entry.
    if (!CheckEntryIndex(n) || !ReadEntry(n)) {
        return false;
    }
    if (m_Definition->IsProtected() && mode != RewriteAsRead) {
        SystemMessage::PostFunctionFailed(SaveFunction, WriteProtection);
        return false;
    }
    // Stale values must not be stored as the entry.
    if (mode == SaveTags && !m_Definition->ReadTagsFromPlc()) {
        SystemMessage::PostFunctionFailed(SaveFunction, CommunicationFailed);
        return false;
    }
    // Clearing gives an empty name even where names are required, so it skips the name check.
    if (mode == Clear) {
        SetEntryName(n, std::string());
    } else if (!ValidateEntryName(n)) {
        return false;
    }
    // Flag and name come from m_Entries, not from the line just read; this is how changes made by
    // SetEntryName and ToggleProtection reach the file.
    m_Definition->SetProtected(m_Entries[n].isProtected);
    m_Definition->SetEntryName(m_Entries[n].name);
    if (mode == SaveTags) {
        m_Definition->TakeAllFromTags();
    } else if (mode == RestoreDefaults || mode == Clear) {
        m_Definition->ResetAllToDefaults();
    }
    const std::string path = DataBasePath();
    RecipeDataBase file;
    // Opened just to tell a file that cannot be read from one that cannot be written, as each has
    // its own message.
    if (!file.Open(path)) {
        SystemMessage::PostFileReadError(path);
        return false;
    }
    file.Close();
    if (!WriteEntryLine(n)) {
        SystemMessage::PostFileWriteError(path);
        return false;
    }
    return true;
}

bool Recipe::SaveEntryAs(std::int32_t n, const std::string& name, int mode, int logKind)
{
    if (!CheckEntryIndex(n)) {
        return false;
    }
    SetEntryName(n, name);
    if (!WriteEntry(n, mode)) {
        return false;
    }
    RecipeServicesAbs& services = m_Manager.GetServices();
    switch (logKind) {
    case 1:
    case 5:
        services.LogSaveRecipe(name);
        break;
    case 6:
        services.LogSaveRecipeAndLoad(name);
        break;
    case 9:
        services.LogRecipeNewToNext(name);
        break;
    case 10:
        services.LogRecipeSaveToNext(name);
        break;
    default:
        break;
    }
    return true;
}

void Recipe::SetCompletionCallback(std::function<void()> callback)
{
    m_Completion = std::move(callback);
}

bool Recipe::LoadEntry(std::int32_t n, bool remember)
{
    RecipeServicesAbs& services = m_Manager.GetServices();
    if (!m_Completion) {
        services.SetRecipeBusy(true);
    }
    const auto load = [&]() {
        if (m_Descriptor == nullptr) {
            return false;
        }
        if (n == SelectedEntry) {
            n = m_Descriptor->GetSelectedEntry();
        }
        if (!CheckEntryIndex(n) || !ReadEntry(n)) {
            return false;
        }
        std::string name;
        m_Definition->GetEntryName(name, true);
        services.LogLoadRecipeStart(name);
        // The descriptor is updated only after the tags took the values, so a failed write leaves
        // the entry number and the selection as they were.
        if (!m_Definition->WriteAllToTags()) {
            SystemMessage::PostFunctionFailed(LoadFunction, CommunicationFailed);
            return false;
        }
        m_Descriptor->SetEntryNumber(n);
        if (remember) {
            m_Descriptor->SetSelectedEntry(n);
        }
        m_Descriptor->PublishEntryName(n, name);
        SetEntryName(n, name);
        m_Descriptor->NoteEntryLoaded();
        if (m_Completion) {
            // Moved out and cleared before the call, so the callback may install another one or
            // start a further load without being called twice itself.
            const std::function<void()> completion = std::move(m_Completion);
            m_Completion = nullptr;
            completion();
        }
        services.LogLoadRecipeEnd(name);
        return true;
    };
    const bool loaded = load();
    if (!loaded) {
        // The completion belongs to a load that happened.
        m_Completion = nullptr;
    }
    // The completion is cleared by now, loaded or not, so the indicator goes off, unless the
    // completion installed a new callback while it ran.
    if (!m_Completion) {
        services.SetRecipeBusy(false);
    }
    return loaded;
}

bool Recipe::CopyEntry(std::int32_t from, std::int32_t to)
{
    if (!CheckEntryIndex(from) || !CheckEntryIndex(to) || !ReadEntry(from)) {
        return false;
    }
    m_Definition->PrefixEntryNumber(m_Descriptor->AreNamesUnique(), to);
    if (!WriteEntryLine(to)) {
        return false;
    }
    std::string name;
    m_Definition->GetEntryName(name, true);
    if (!name.empty()) {
        m_Entries[to].name = name;
    }
    m_Entries[to].isProtected = m_Definition->IsProtected();
    // Copying an entry onto itself ends with loading it into the tags; a copy to another entry
    // changes only the file and the list.
    return from == to ? LoadEntry(to, true) : true;
}

bool Recipe::RenameEntry(std::int32_t n, const std::string& name)
{
    if (!CheckEntryIndex(n) || !ReadEntry(n) || !CheckNewName(n, name)) {
        return false;
    }
    std::string old;
    m_Definition->GetEntryName(old, true);
    // The name goes through m_Entries so that file, display and log all get the form FitName made
    // of it.
    SetEntryName(n, name);
    m_Definition->SetEntryName(m_Entries[n].name);
    if (!WriteEntryLine(n)) {
        m_Entries[n].name = m_PreviousName;
        return false;
    }
    m_Descriptor->PublishEntryName(n, m_Entries[n].name);
    m_Manager.GetServices().LogRenameRecipe(old, m_Entries[n].name);
    return true;
}

bool Recipe::ToggleProtection(std::int32_t n)
{
    if (m_Descriptor == nullptr || !CheckEntryIndex(n)) {
        return false;
    }
    RecipeEntry& entry = m_Entries[n];
    if (!m_Descriptor->MayChangeProtection(n, !entry.isProtected)) {
        return false;
    }
    // Flipped before the write because WriteEntry takes the flag from m_Entries, and flipped back
    // if it fails. The name check can cause that too, for example when a name is required and this
    // entry has none.
    entry.isProtected = !entry.isProtected;
    if (!WriteEntry(n, RewriteAsRead)) {
        m_Entries[n].isProtected = !m_Entries[n].isProtected;
        return false;
    }
    m_Manager.GetServices().LogProtectRecipe(m_Entries[n].name);
    return true;
}

bool Recipe::IsProtectedFor(std::int32_t n, const std::string& functionName)
{
    if (n < 0 || static_cast<std::size_t>(n) >= m_Entries.size()) {
        return true;
    }
    if (!m_Entries[n].isProtected) {
        return false;
    }
    SystemMessage::PostFunctionFailed(functionName, WriteProtection);
    return true;
}

bool Recipe::RefuseIfProtected(std::int32_t n, std::uint16_t functionId)
{
    const char* name = SaveFunction;
    switch (functionId) {
    case 2052:
        name = "'Paste Recipe Entry'";
        break;
    case 2053:
        name = "'Restore Default Values'";
        break;
    case 2054:
        name = "'Clear Recipe Entry'";
        break;
    case 2055:
        name = "'Change Recipe Name Entry'";
        break;
    default:
        break;
    }
    // True means refused, with a 500 Hz tone of 100 ms. An entry out of range is refused by the
    // tone alone, while a protected one also gets the message naming the function.
    const bool valid = n >= 0 && static_cast<std::size_t>(n) < m_Entries.size();
    if (valid && !IsProtectedFor(n, name)) {
        return false;
    }
    m_Manager.GetServices().Beep(500, 100);
    return true;
}

std::int32_t Recipe::FindFreeEntry(int kind)
{
    // The lowest entry with neither name nor protection is taken; kind only picks the function
    // named in the message.
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].name.empty() && !m_Entries[i].isProtected) {
            return static_cast<std::int32_t>(i);
        }
    }
    SystemMessage::PostFunctionFailed(kind == 10 ? "'Save to next'" : "'Copy to next'",
                                      "No empty Recipe Entry");
    return -1;
}

bool Recipe::RefreshLabels()
{
    const std::string path = DataBasePath();
    RecipeDataBase file;
    if (m_Descriptor == nullptr || !file.Open(path)) {
        SystemMessage::PostFileReadError(path);
        return false;
    }
    m_Definition->BuildFields(true);
    for (std::int32_t line = 0; m_Definition->ReadEntryFields(file, line, 2); ++line) {
        std::string name;
        m_Definition->GetEntryName(name, true);
        SetEntryName(line, name);
    }
    return true;
}

bool Recipe::Matches(const std::string& name, bool beginsWith) const
{
    // Case counts here, unlike in NameExists.
    return beginsWith ? name.compare(0, m_SearchText.size(), m_SearchText) == 0
                      : name.find(m_SearchText) != std::string::npos;
}

bool Recipe::Search(const std::string& text, bool beginsWith)
{
    m_SearchText = text;
    for (std::size_t i = 0; i < m_Entries.size(); ++i) {
        if (Matches(m_Entries[i].name, beginsWith)) {
            m_SearchPosition = static_cast<std::int32_t>(i);
            return true;
        }
    }
    // A miss drops the text as well, which makes SearchNext return false until a new search has
    // found something.
    m_SearchPosition = -1;
    m_SearchText.clear();
    return false;
}

bool Recipe::SearchNext(bool beginsWith)
{
    // Goes on behind the last hit, at 4 after a hit at 3, and stops at the last entry without
    // wrapping to the first.
    ++m_SearchPosition;
    if (m_SearchText.empty()) {
        return false;
    }
    for (std::size_t i = static_cast<std::size_t>(std::max(m_SearchPosition, 0));
         i < m_Entries.size(); ++i) {
        if (Matches(m_Entries[i].name, beginsWith)) {
            m_SearchPosition = static_cast<std::int32_t>(i);
            return true;
        }
    }
    return false;
}

bool Recipe::GetRuleValue(std::int32_t n, std::uint32_t& out) const
{
    if (m_Descriptor == nullptr) {
        return false;
    }
    for (const RecipeProtectionRule& rule : m_Descriptor->GetRules()) {
        // Both ends belong to the range and the first fitting rule wins: with rules 0 to 9 and 5
        // to 20, entry 7 gets the value of the first.
        if (n >= rule.first && n <= rule.last) {
            out = rule.value;
            return true;
        }
    }
    return false;
}
