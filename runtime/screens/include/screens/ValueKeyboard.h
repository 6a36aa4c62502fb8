// The value keyboards: a keyboard that edits a private copy of a tag value of one data type,
// checks it against the tag's limits when it is accepted and writes it through the control's
// formatter.
#pragma once

#include <screens/Keyboard.h>

#include <tags/Value.h>

#include <memory>
#include <utility>

namespace Screens {

class ValueKeyboard : public Keyboard
{
public:
    // Keyboards 65009 and 65012 show the typed text itself; on an integer tag they read it as a
    // decimal number of the format's decimals.
    static bool IsTextKeyboardId(uint16_t id) { return id == 65009 || id == 65012; }

    ValueKeyboard(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
                  uint16_t kind, bool placeNearOwner, Controls::ControlBase* owner, bool textFlag);
    ~ValueKeyboard() override;

    void OnClosePopup() override;
    void SavePosition() override;

    bool Open(Tag::ValueFormatter* bound, Controls::ControlBase* owner,
              PopupEditContextAbs* editContext, const CGUIRect* rect) override;
    bool HasDisplayValue() override { return GetDisplayFormatter() != nullptr; }
    bool EnableDisplayLimitCheck(bool on) override;
    std::string GetDisplayText(bool forWriting) override;
    bool SetDisplayText(const std::string& text) override;
    bool Accept(uint16_t code) override { return AcceptClose(code != 0); }
    // False keeps the keyboard open: an entry outside the limits (clamped and shown), a time
    // whose last two digits exceed 59, or a write that failed.
    bool AcceptClose(bool write);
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
    bool Reload() override;
    void RefreshText() override;
    bool IsValueKeyboard() const override { return true; }
    void BindChildren() override;
    Tag::ValueFormatter* GetDisplayFormatter() override;

    // The keyboard screen id that the configured id stands for (the loader's mapping of ids at or
    // below 65000); it decides whether this is a text keyboard. A layout switch keeps that.
    void SetBuiltInKeyboardId(uint16_t id);

    virtual void ReloadLimits() = 0;
    virtual int GetDataType() const = 0;
    // The tags that give the bound tag's minimum and maximum; null where a limit is a constant.
    virtual std::pair<Tag::Value*, Tag::Value*> GetLimitTags() const = 0;
    // A limit tag changed while the keyboard is open: the limits and their fields follow it.
    void OnLimitsChanged();
    void Place(const CGUIRect* rect);

    Tag::Value* GetEntryValue() const { return m_Entry.Get(); }
    Tag::ValueFormatter* GetEntryFormatter() const { return m_EntryFormatter.get(); }
    bool IsTextKeyboard() const { return m_TextKeyboard; }
    // A numeric entry on keyboard 65009 or 65012.
    bool IsTextModeNumeric() const;
    // ... of an integer tag.
    bool IsImpliedDecimal() const;
    bool IsNegativePending() const { return m_NegativePending; }

    // Fixed-point typing on a float entry: the digits typed so far with the format's decimals.
    std::string FormatDecimals(std::string text) const;
    // The entry text: the display text without the label.
    std::string GetEntryText();
    // The text with the entry's label behind it when the format places one.
    std::string Decorate(const std::string& text) const;
    // The decimal text of an implied-decimal keyboard as the integer of the scaled tag.
    static std::string ImpliedInteger(std::string text, uint8_t decimals);
    // Clamps the entry to the violated limit (shown, replace flag set); false then.
    bool CheckLimits();

protected:
    KeyRequest RequestFor(uint32_t key) const override;
    // The entry value holds the limits' numbers in its own type.
    void StoreLimits(const Tag::Value* minimum, const Tag::Value* maximum);

    Tag::Value::OwnedPtr m_Entry;
    std::unique_ptr<Tag::ValueFormatter> m_EntryFormatter;

private:
    uint8_t Kind() const;
    void ApplyLimitsToEntry();
    bool AppendCharacter(std::string& text, uint32_t code) const;
    // Steps 1 to 3 of typing; false when the character changes nothing.
    bool EditForCharacter(uint32_t code, std::string& text);
    void ShowEdited(const std::string& text);
    void StoreEntry(const std::string& text);
    // The control's own formatter takes the text at once (in-place keyboards).
    void WriteThroughText(const std::string& text);
    void SubscribeLimits();
    void UnsubscribeLimits();
    // The entry value's limit check on for the scope.
    class LimitCheckScope;
    class LimitObserver;

    std::unique_ptr<LimitObserver> m_LimitObserver;
    bool m_TextKeyboard;
};

template <class T> class ValueKeyboardImpl final : public ValueKeyboard
{
public:
    ValueKeyboardImpl(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                      uint16_t id, uint16_t kind, bool placeNearOwner, Controls::ControlBase* owner,
                      bool textFlag = false);

    void ReloadLimits() override;
    int GetDataType() const override;
    std::pair<Tag::Value*, Tag::Value*> GetLimitTags() const override;
};

} // namespace Screens
