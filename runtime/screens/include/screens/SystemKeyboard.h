// The keyboards that the project selects by their built-in id: dialogs whose keys only run
// special functions (kind 1), step-only (2), numeric with the entry and its label (3), numeric
// (4) and text with a cursor (5).
#pragma once

#include <screens/Keyboard.h>

namespace Screens {

class SystemKeyboard : public Keyboard
{
public:
    enum KeyboardKind : uint8_t
    {
        KindDialog = 1,
        KindStepOnly = 2,
        KindLabelled = 3,
        KindNumeric = 4,
        KindText = 5,
    };

    // The kind of a keyboard screen id.
    static KeyboardKind KindOf(uint16_t keyboardId);
    // The keyboard of the kind of its keyboard screen id (the configured id when 0).
    static std::unique_ptr<SystemKeyboard> Create(CGUICompositeObject* parent, Runtime* runtime,
                                                  const CGUIRect& rect, uint16_t id, uint16_t kind,
                                                  bool placeNearOwner, Controls::ControlBase* owner,
                                                  Tag::ValueFormatter* bound,
                                                  uint16_t screenId = 0);

    SystemKeyboard(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
                   uint16_t kind, bool placeNearOwner, Controls::ControlBase* owner,
                   Tag::ValueFormatter* bound, KeyboardKind keyboardKind);
    ~SystemKeyboard() override;

    KeyboardKind GetKeyboardKind() const { return m_KeyboardKind; }

    void OnClosePopup() override;
    bool Open(Tag::ValueFormatter* bound, Controls::ControlBase* owner,
              PopupEditContextAbs* editContext, const CGUIRect* rect) override;
    bool HasDisplayValue() override { return m_TextFormatter != nullptr; }
    bool EnableDisplayLimitCheck(bool on) override;
    std::string GetDisplayText(bool forWriting) override;
    bool SetDisplayText(const std::string& text) override;
    bool Accept(uint16_t code) override;
    void Backspace() override;
    void ToggleSign() override;
    void Clear() override;
    void TypeCharacter(uint32_t code) override;
    void SetText(const std::string& text) override;
    void SetNumber(float number) override;
    bool Step(bool up, bool byOne, bool writeThrough) override;
    void BackspaceThrough() override;
    void ToggleSignThrough() override;
    void ClearThrough() override;
    void TypeDigitThrough(uint32_t code) override;
    bool Reload() override { return true; }
    void RefreshText() override;
    bool IsValueKeyboard() const override { return false; }
    void BindChildren() override;
    Tag::ValueFormatter* GetDisplayFormatter() override;
    void SetCursor(uint32_t position) override { m_Cursor = position; }
    uint32_t GetCursor() const override { return m_Cursor; }
    bool IsCursorMode() const override { return m_CursorMode; }

    void UnbindChildren();
    void ApplyText(std::string text);
    // Clamps the text formatter's value to the violated limit (replace flag set); false then.
    bool CheckLimits();
    std::string FormatDecimals(std::string text) const;

protected:
    KeyRequest RequestFor(uint32_t key) const override;

private:
    bool IsNumericKind() const;
    void InsertCharacter(std::string& text, uint32_t code);
    void TypeNumeric(uint32_t code);
    void TypeLabelled(uint32_t code);
    void TypeText(uint32_t code);
    void WriteThrough();
    bool WriteEntry();

    KeyboardKind m_KeyboardKind;
    uint32_t m_Cursor = 0;
    bool m_CursorMode;
    bool m_FieldsBound = false;
    // Kind 3: the entry with its label, and the digits as typed.
    std::unique_ptr<Tag::ValueFormatter> m_Decorated;
    std::string m_Typed;
};

} // namespace Screens
