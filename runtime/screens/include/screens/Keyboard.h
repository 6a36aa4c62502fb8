// The base of every keyboard: a modal popup read from a keyboard screen file (ids above 65000)
// that edits one tag value for the control that opened it and writes it when it is accepted.
#pragma once

#include <screens/KeyboardBindings.h>
#include <screens/PopupScreen.h>

#include <controls/ScrollNavigationControl.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CGUIKeyboardEvent;

namespace Tag {
class Value;
class ValueFormatter;
} // namespace Tag

namespace SF {
struct Param;
}

namespace Screens {

class Keyboard : public PopupScreen, public Controls::ScrollNavigationTargetAbs
{
public:
    // Role codes of the keyboard's display fields.
    static constexpr uint16_t RoleMinimum = 1183;
    static constexpr uint16_t RoleMaximum = 1184;
    static constexpr uint16_t RoleEntry = 1185;
    // The fields that show the recipe entry being edited: two names, the data-set number and a
    // third text.
    static constexpr uint16_t RoleRecipeFirstName = 2064;
    static constexpr uint16_t RoleRecipeSecondName = 2065;
    static constexpr uint16_t RoleRecipeDataSet = 2066;
    static constexpr uint16_t RoleRecipeText = 2082;
    // The command item that builds the keyboard's scroll-navigation list.
    static constexpr uint16_t FunctionScrollNavigation = 1172;

    // Special functions that the keyboard's physical keys run.
    static constexpr uint16_t FunctionBackspace = 1157;
    static constexpr uint16_t FunctionAccept = 1155;
    static constexpr uint16_t FunctionCancel = 1156;
    static constexpr uint16_t FunctionAcceptWithCode = 1195;
    static constexpr uint16_t FunctionAnswerOk = 1166;
    static constexpr uint16_t FunctionSpace = 1056;
    static constexpr uint16_t FunctionSign = 1052;
    static constexpr uint16_t FunctionEnterKey = 1196;

    // What a typed key asks for: the special function and its first parameter's number (the
    // character code, or the code of the key mapped to 1195); no function when the key is dropped.
    struct KeyRequest
    {
        uint16_t function = 0;
        uint32_t code = 0;
        bool operator==(const KeyRequest&) const = default;
    };

    // The entry is assigned through the formatter and written to the PLC at once; false when the
    // value refused the text or the write failed.
    using WriteFunction = std::function<bool(Tag::ValueFormatter&, const std::string&)>;
    // Runs a special function with caller 1 and value 0xFFFF.
    using ExecuteFunction =
        std::function<void(uint16_t id, const SF::Param& first, const SF::Param& second)>;

    Keyboard(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
             uint16_t kind, bool placeNearOwner, Controls::ControlBase* owner,
             Tag::ValueFormatter* bound, bool background);
    ~Keyboard() override;

    // The value keyboard for a tag data type (2 to 13; any other gets the signed 8-bit one); null
    // when it cannot be allocated.
    static std::unique_ptr<Keyboard> CreateByDataType(CGUICompositeObject* parent, Runtime* runtime,
                                                      const CGUIRect& rect, uint16_t id,
                                                      uint16_t kind, bool placeNearOwner,
                                                      Controls::ControlBase* owner, int dataType);
    static std::unique_ptr<Keyboard>
    CreateForFormatter(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                       uint16_t id, uint16_t kind, bool placeNearOwner,
                       Controls::ControlBase* owner, Tag::ValueFormatter* formatter);
    // The data type a keyboard is cached under for a value: 3 without one.
    static int KeyboardDataType(const Tag::Value* value);
    // The project's modal background for keyboards; never for the built-in ids 65010 to 65012.
    static bool ModalBackgroundFor(uint16_t id);
    static void SetModalKeyboardBackground(bool on);
    // The project picks system keyboards by their id instead of value keyboards by data type.
    static bool GetKeyboardsById();
    static void SetKeyboardsById(bool on);

    // The process-wide write of accepted entries and the special-function dispatch; both have a
    // default over the PLC access and the installed special functions.
    static void SetWriteFunction(WriteFunction write);
    static void SetExecuteFunction(ExecuteFunction execute);

    // Minutes or seconds parts that left 0 to 59 skip the 40 missing values of their hundred.
    static int64_t CorrectTimeFields(bool up, uint8_t kind, int64_t value);
    // The request of a character key. digitsOnly: only backspace, return, escape, "-", "." and the
    // digits pass; signKey: "-" toggles the sign instead of being typed; answerOk: return answers
    // the dialog unless a key is mapped to 1195.
    static KeyRequest MapCharacter(uint32_t key, bool digitsOnly, bool signKey, bool answerOk,
                                   const std::map<uint16_t, uint16_t>& keyMap);
    // The character's UTF-8 text from a code of up to four bytes, first byte lowest.
    static std::string CodeText(uint32_t code);
    static std::string Utf8Of(char32_t point);
    static uint32_t CodeOf(const std::string& text);
    // Whether a display kind takes the character as a digit: decimal, BCD and the times the
    // digits, hexadecimal also A to F in either case, octal 0 to 7, binary 0 and 1.
    static bool IsDigitOfKind(uint8_t displayKind, const std::string& character);
    static bool IsTimeKind(uint8_t displayKind);
    // The whole characters of the text that fit the bytes.
    static std::string CutToBytes(const std::string& text, size_t bytes);
    // Fixed-point typing: the digits of the text (the point removed) with "." before the last
    // decimals digits, zeros filled in front: "123" with two decimals is "1.23".
    static std::string ShiftDecimals(std::string text, size_t decimals);
    // The refusal tone: 500 Hz for 100 ms.
    static void Beep();

    // The area read from the keyboard file; a zero width makes the keyboard edit in its control.
    void SetArea(const CGUIRect& rect);

    bool IsModal() const override { return true; }
    // A keyboard that edits in its control keeps the screen beneath live: the other fields go
    // on following their tags while one is edited.
    bool IsNonBlocking() const override { return m_InPlace; }
    bool IsOwnedByCache() const override { return true; }
    void TakeFocus() override;
    // The role fields and their bindings go with the controls.
    void RemoveAllControls() override;
    void Release() override;
    void NotifyOwner() override;

    // The editing operations, run by the keyboard special functions.
    // editContext (may be null): told how a keyboard function closed this opening.
    virtual bool Open(Tag::ValueFormatter* bound, Controls::ControlBase* owner,
                      PopupEditContextAbs* editContext, const CGUIRect* rect) = 0;
    virtual bool HasDisplayValue() = 0;
    virtual bool EnableDisplayLimitCheck(bool on) = 0;
    virtual std::string GetDisplayText(bool forWriting) = 0;
    virtual bool SetDisplayText(const std::string& text) = 0;
    // The accept-close test with the closing code (0 cancels): false keeps the keyboard open.
    virtual bool Accept(uint16_t code) = 0;
    // The root closes popups through this test; an accepted close runs the answer.
    bool AcceptClose(uint16_t code) override;
    // Runs once when this opening ends with an accepted close (code not 0); a cancel or the next
    // opening drops it.
    void SetAnswer(std::function<void()> answer) { m_Answer = std::move(answer); }
    virtual void Backspace() = 0;
    virtual void ToggleSign() = 0;
    virtual void Clear() = 0;
    virtual void TypeCharacter(uint32_t code) = 0;
    virtual void TypeSpace() { TypeCharacter(' '); }
    virtual void SetText(const std::string& text) = 0;
    virtual void SetNumber(float number) = 0;
    virtual bool Step(bool up, bool byOne, bool writeThrough) = 0;
    virtual void BackspaceThrough() = 0;
    virtual void ToggleSignThrough() = 0;
    virtual void ClearThrough() = 0;
    virtual void TypeDigitThrough(uint32_t code) = 0;
    virtual bool Reload() = 0;
    virtual void RefreshText() = 0;
    virtual bool IsValueKeyboard() const = 0;
    virtual void BindChildren();
    virtual Tag::ValueFormatter* GetDisplayFormatter() = 0;
    virtual void SetCursor(uint32_t) {}
    virtual uint32_t GetCursor() const { return 0; }
    virtual bool IsCursorMode() const { return false; }

    void RegisterRoleControl(uint16_t code, Controls::ControlBase* control);
    // The binding the keyboard keeps for a field; null when it has none.
    KeyboardBindingAbs* GetBinding(Controls::ControlBase* control) const;
    void SetBinding(Controls::ControlBase* control, std::unique_ptr<KeyboardBindingAbs> binding);
    void RefreshBindings();
    const std::vector<Controls::ControlBase*>& GetRoleControls(uint16_t code) const;
    void AddKeyMapping(uint16_t functionId, uint16_t code) { m_KeyMap[functionId] = code; }
    const std::map<uint16_t, uint16_t>& GetKeyMap() const { return m_KeyMap; }
    // The keyboard screen id: the configured id unless the loader mapped a configured id at or
    // below 65000 to the built-in keyboard of the value kind.
    uint16_t GetKeyboardId() const { return m_KeyboardId; }
    void SetKeyboardId(uint16_t id) { m_KeyboardId = id; }
    bool IsUserDialog() const;
    bool IsMasked() const;
    bool IsKeepBelow() const { return m_InPlace; }
    bool IsInPlace() const { return m_InPlace; }
    bool IsOpen() const { return m_Open; }
    bool GetReplaceFlag() const { return m_Replace; }
    void SetReplaceFlag(bool on) { m_Replace = on; }
    bool SetTextFormatterText(const std::string& text);
    std::string GetTextFormatterText();
    bool BoundValueIsTypeLimit() const;
    Tag::ValueFormatter* GetBoundFormatter() const { return m_Bound; }
    Tag::ValueFormatter* GetTextFormatter() const { return m_TextFormatter.get(); }
    Tag::ValueFormatter* GetMinimumFormatter() const { return m_MinimumFormatter.get(); }
    Tag::ValueFormatter* GetMaximumFormatter() const { return m_MaximumFormatter.get(); }
    // Whether the text with the character still fits the bound text value, both measured in the
    // value's encoding.
    bool FitsMaxLength(const std::string& text, uint32_t code) const;

    // What the keyboard file's command items are to the keyboard: display and recipe fields by
    // their role, the key whose parameter return sends with 1195, and the scroll-navigation list
    // (its layout kind from the first parameter's low byte, its column from the second's).
    void RegisterKeyboardItem(uint16_t function, Controls::ControlBase& control, uint32_t first,
                              uint32_t second) override;
    // The list hands the selected row's text to the keyboard; null: none.
    void SetScrollNavigation(Controls::ScrollNavigationControl* control);
    Controls::ScrollNavigationControl* GetScrollNavigation() const
    {
        return m_ScrollNavigation.GetAs<Controls::ScrollNavigationControl>();
    }
    void UpdateScrollNavigation();
    // Controls::ScrollNavigationTargetAbs: a keyboard with a display takes the row's text.
    bool AcceptsText() const override;
    void RefreshDisplay() override { RefreshBindings(); }

    // The child sets of other layouts while they are not shown, by keyboard screen id. Stashing
    // moves the children of the current layout out (kept, with their fields and registrations,
    // under the current keyboard screen id the first time only); restoring puts a stashed set
    // back and makes its fields the keyboard's.
    void StashLayout();
    bool RestoreLayout(uint16_t id);
    bool HasLayout(uint16_t id) const { return m_Layouts.count(id) != 0; }
    // Deletes the stashed objects that are not children of the keyboard.
    void DropOtherLayouts();
    // Deletes the current id's stashed objects and empties the registry.
    void DropCurrentLayout();

    // The opening's edit context: told how a keyboard function closed the keyboard.
    PopupEditContextAbs* GetEditContext() override { return m_EditContext; }
    // Whether recipe fields were bound in this opening.
    bool ShowsRecipeContext() const { return m_RecipeContext; }

    // Physical keys: the character runs its special function.
    bool DoChar(const CGUIKeyboardEvent& event) override;
    bool DoKeyDown(const CGUIKeyboardEvent& event) override;
    bool DoDrag(eC_Value dx, eC_Value dy, eC_Value absX, eC_Value absY) override;

protected:
    // Assigns the text through the bound formatter and writes the tag; a masked keyboard marks
    // the value sensitive first. A failed write is reported as a system message.
    bool WriteText(const std::string& text);
    static void RunFunction(uint16_t id, uint32_t code);
    // The end of an opening: queued tasks run, the owner ends editing and lets the keyboard go,
    // the position is saved, and a recipe entry that the keyboard showed is no longer the
    // runtime's entry in progress.
    void EndEditing();
    // With a modal background, the shade spares the owner control, else the rectangle given.
    void ShadeOwnerRect(Controls::ControlBase* owner, const CGUIRect* rect);
    // An in-place keyboard's owner shows the display formatter, so the text being typed is seen
    // in the field itself, until RestoreOwnerFormatter (however the keyboard closes).
    void ShowInOwner();
    void RestoreOwnerFormatter();
    // The request of a character key for this keyboard.
    virtual KeyRequest RequestFor(uint32_t key) const = 0;

    Tag::ValueFormatter* m_Bound;
    std::unique_ptr<Tag::ValueFormatter> m_TextFormatter;
    std::unique_ptr<Tag::ValueFormatter> m_MinimumFormatter;
    std::unique_ptr<Tag::ValueFormatter> m_MaximumFormatter;
    std::unordered_map<uint16_t, std::vector<Controls::ControlBase*>> m_RoleControls;
    std::map<uint16_t, uint16_t> m_KeyMap;
    // After the formatters: the bindings go first.
    std::map<Controls::ControlBase*, std::unique_ptr<KeyboardBindingAbs>> m_Bindings;
    PopupEditContextAbs* m_EditContext = nullptr;
    CGUIObjectHandle m_ScrollNavigation;
    struct Layout
    {
        std::vector<CGUIObject*> objects;
        std::vector<Controls::ControlBase*> registered;
        std::unordered_map<uint16_t, std::vector<Controls::ControlBase*>> roles;
        std::map<uint16_t, uint16_t> keyMap;
        CGUIObjectHandle scrollNavigation;
    };
    std::unordered_map<uint16_t, Layout> m_Layouts;
    uint16_t m_KeyboardId;
    bool m_InPlace;
    bool m_RecipeContext = false;
    uint8_t m_LastMasked = 0;
    bool m_Open = false;
    bool m_Replace = true;
    bool m_NegativePending = false;
    std::function<void()> m_Answer;
    // The display formatter the owner control shows while an in-place keyboard is open.
    Tag::ValueFormatter* m_ShownInOwner = nullptr;
};

} // namespace Screens
