// The recipe control (item type 1008): the entries of one recipe as a scrolling list of lines
// (protection mark, number, name), and the object the recipe functions work on: its cursor line
// is the entry most of them act on. It keeps the recipe open while it exists, offers name input
// and entry search through the keyboard screens and keeps small entry-number tags for screen
// texts. GUI thread only.
#pragma once

#include <controls/ListBoxHelper.h>
#include <controls/ObjectControl.h>
#include <controls/TextElement.h>
#include <controls/TextObject.h>

#include <sf/Param.h>
#include <tags/Value.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>

class PreviousScreenStack;
class Recipe;
class RecipeControlRegistry;
class RecipeManager;
struct RecipeEntry;

namespace Tag {
class ValueFormatter;
}

namespace Controls {

class RecipeControl;

// The 36 bytes that follow the control's item head.
struct RecipeControlRecord
{
    static constexpr std::size_t Size = 36;
    static constexpr std::size_t FormatOffset = 12;
    enum Columns : uint8_t
    {
        ProtectionColumn = 0x01,
        NumberColumn = 0x02,
        NameColumn = 0x04,
    };

    uint16_t recipe = 0;
    // Only 1 lets a drag over the lines scroll the list.
    uint8_t dragScroll = 0;
    uint8_t columns = ProtectionColumn | NumberColumn | NameColumn;
    // -1: the control keeps an index tag of its own.
    int32_t indexTag = -1;
    // 0 or 255: the font's line height + 2.
    uint8_t lineHeight = 0;
    // 1: the cursor line is filled and the marked line framed; 0 the other way round.
    uint8_t highlightStyle = 1;
    std::array<uint8_t, 24> format{};

    bool Has(uint8_t column) const { return (columns & column) != 0; }
    static RecipeControlRecord Parse(std::span<const uint8_t, Size> bytes);
};

// The entry events the control writes to the event log.
enum class RecipeLogEvent
{
    Paste,
    Clear,
    Restore,
    MarkForCopy,
    CopyToNext,
};

// What the control reaches beyond its screen.
class RecipeControlServicesAbs
{
public:
    virtual ~RecipeControlServicesAbs() = default;
    // Null: the project has no recipes (every recipe number is unknown).
    virtual RecipeManager* GetRecipeManager() const = 0;
    // The observer list of the shown controls; may be null (nobody is told of changes).
    virtual RecipeControlRegistry* GetRegistry() const = 0;
    virtual void SetLastRecipeControl(RecipeControl* control) = 0;
    // The control is going: it is no longer the one last worked on, and a keyboard open on its
    // name input closes.
    virtual void OnRecipeControlGone(RecipeControl* /*control*/) {}
    virtual void Beep(unsigned frequencyHz, unsigned durationMs) = 0;
    virtual void Log(RecipeLogEvent event, const std::string& entryName) = 0;
    virtual void MeasureText(int32_t font, const std::string& text, float& width,
                             float& height) const = 0;
    virtual PreviousScreenStack* GetScreenHistory() const = 0;
    // Opens the keyboard screen on the name input; once the operator has finished, the keyboard
    // calls the control's OnNameInput.
    virtual void OpenKeyboard(uint16_t screen, Tag::ValueFormatter& input,
                              RecipeControl& control) = 0;
    // The confirmation of a name input: true when a dialog was opened (the function runs again
    // on its answer) or the operator cancelled; false: go on.
    virtual bool HandleDialog(uint16_t dialog, uint16_t function, const SF::Param& first,
                              const SF::Param& second) = 0;
};

class RecipeControl final : public CompositeControl
{
public:
    static constexpr uint8_t NoRequest = 255;
    static constexpr uint16_t SearchContains = 100;
    static constexpr uint16_t SearchBeginsWith = 101;
    static constexpr unsigned BeepHz = 500;
    static constexpr unsigned BeepMs = 100;
    static constexpr float Margin = 2.0f;

    RecipeControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                  const RecipeControlRecord& record, const TextFormatRecord& format,
                  RecipeControlServicesAbs& services);
    ~RecipeControl() override;

    // Null when the recipe could not be opened.
    Recipe* GetRecipe() const { return m_Recipe; }
    uint16_t GetRecipeNumber() const { return m_RecipeNumber; }
    // The project's id of the recipe (the functions find controls by it); the number when the
    // recipe is unknown.
    uint16_t GetRecipeId() const;
    int32_t GetCursorLine() const { return m_Lines->GetSelected(); }
    int32_t GetMarkedLine() const { return m_Lines->GetMarked(); }

    // What the recipe functions call.
    bool SaveEntry();
    bool SetEntryName(int32_t entry, const std::string& name);
    bool PasteEntry(int32_t entry);
    bool ToggleProtection(int32_t entry);
    bool ClearEntry(int32_t entry);
    bool RestoreDefaultEntry(int32_t entry);
    void SetAsLastUsed();
    void Refresh() override;
    // -1 when no entry is free.
    int32_t SelectNextFreeEntry();
    bool MarkEntryForCopy(int32_t entry);
    bool CopyToNextFreeEntry(int32_t entry);
    void NotifySelection() { ReportCursor(); }
    bool LoadEntry(int32_t entry, bool select);
    bool SaveAsNextFreeEntry(const std::string& name);
    bool CreateEntry(int32_t entry, const std::string& name);
    bool SelectLoadedEntry();
    bool FindNextEntry(bool beginsWith);
    // kind 100 searches names containing the text, 101 names beginning with it.
    bool StartEntrySearch(uint16_t keyboard, uint16_t kind);
    bool OpenNameInput(int32_t entry, uint16_t keyboard, uint16_t function, const SF::Param& first,
                       const SF::Param& second, uint8_t kind);
    bool GetEntry(int32_t entry, RecipeEntry& out) const;
    std::string GetNameInputText() const;
    // The keyboard screen's answer once the operator finished the name input.
    void OnNameInput();
    // Moves the cursor to the line and reports it.
    void Select(int32_t line);
    // Marks the lines for refilling and invalidates the control.
    void Redraw() { MarkForRefill(); }

    // The three texts of a line; empty when the line does not exist.
    std::string CellText(int line, int column) const;
    ListBoxHelper& GetLines() const { return *m_Lines; }
    float GetColumnX(int column) const { return m_ColumnX[static_cast<std::size_t>(column)]; }
    float GetColumnWidth(int column) const
    {
        return m_ColumnWidth[static_cast<std::size_t>(column)];
    }
    uint8_t GetPendingKind() const { return m_PendingKind; }
    int32_t GetPendingEntry() const { return m_PendingEntry; }
    Tag::Value* GetIndexTag() const { return m_IndexTag; }
    Tag::Value* GetCopyTag() const { return m_CopyTag.Get(); }
    Tag::Value* GetFreeTag() const { return m_FreeTag.Get(); }
    Tag::Value* GetLoadedTag() const { return m_LoadedTag.Get(); }
    // Set when the lines must be filled again at the next drawing.
    bool NeedsRefill() const { return m_Refill; }

    void OnScreenShownHook() override;
    void OnScreenHiddenHook() override;
    bool DoDraw() override;
    bool DoClick(float x, float y) override;
    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;

private:
    class Lines;

    void BuildLineObjects();
    void DrawLine(int line, bool selected, ListBoxHelper::LineSlot& slot);
    void MarkForRefill();
    void ClearMark() { m_Lines->SetMarked(-1); }
    void RefreshLines();
    void NotifyOthers();
    void ReportCursor();
    void MoveCursor(int32_t line);
    void ReloadIfCurrent();
    void SetTag(Tag::Value* tag, int32_t value);
    std::string NameOf(int32_t entry) const;
    int32_t CurrentEntry() const;

    RecipeControlServicesAbs& m_Services;
    RecipeManager* m_Manager = nullptr;
    Recipe* m_Recipe = nullptr;
    uint16_t m_RecipeNumber = 0;
    RecipeControlRecord m_Record;
    TextFormatRecord m_Format;
    float m_Frame = 0;
    float m_LineHeight = 1;
    float m_FontHeight = 0;
    std::array<float, 3> m_ColumnX{};
    std::array<float, 3> m_ColumnWidth{};
    std::unique_ptr<ListBoxHelper> m_Lines;
    std::deque<std::array<std::unique_ptr<TextObject>, 3>> m_Cells;
    std::unique_ptr<Tag::ValueFormatter> m_NameInput;
    Tag::Value::OwnedPtr m_OwnIndexTag;
    Tag::Value* m_IndexTag = nullptr;
    Tag::Value::OwnedPtr m_CopyTag;
    Tag::Value::OwnedPtr m_FreeTag;
    Tag::Value::OwnedPtr m_LoadedTag;
    uint8_t m_PendingKind = NoRequest;
    int32_t m_PendingEntry = -1;
    uint16_t m_PendingFunction = 0;
    SF::Param m_PendingFirst;
    SF::Param m_PendingSecond;
    bool m_Refill = false;
};

} // namespace Controls
