// The item actions: state actions that pick the look of a control from its value, and the
// operator actions that buttons run on press and release.
#pragma once

#include <controls/Button.h>

#include <sf/Param.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Tag {
class Value;
class ValueFormatter;
} // namespace Tag

namespace Controls {

// The number of value bits a bit number or count may address: 1 for bool, 0 without a value.
uint32_t BitWidthOf(const Tag::Value* value);

// --- State actions: each runs once when made, so the control shows its state at once. --------

// State 1 while bit n of the bound value is set, else 0; a bit past the value's width selects
// nothing.
class BitStateAction final : public ItemAction
{
public:
    BitStateAction(ControlBase* control, uint32_t bit);
    void Execute() override;

private:
    ControlBase* m_Control;
    uint32_t m_Bit;
};

// The bound value as the state, limited to the last state.
class ValueStateAction final : public ItemAction
{
public:
    explicit ValueStateAction(ControlBase* control);
    void Execute() override;

private:
    ControlBase* m_Control;
};

// The lowest set bit among the first (parameter - 1) bits, or that count when none is set.
class LowestBitStateAction final : public ItemAction
{
public:
    LowestBitStateAction(ControlBase* control, uint32_t parameter);
    void Execute() override;
    uint32_t GetBitCount() const { return m_BitCount; }

private:
    ControlBase* m_Control;
    uint32_t m_BitCount;
};

// Base of the actions that follow a second tag: its binding becomes the control's (not owned)
// and the control observes that tag.
class SecondTagAction : public ItemAction
{
public:
    ~SecondTagAction() override;

protected:
    SecondTagAction(ValueControlBase* control, int32_t tagId);
    // A value outside the value pool (it must outlive the action).
    SecondTagAction(ValueControlBase* control, Tag::Value* value);
    // The second tag's value as a 32-bit integer; false without a value.
    bool ReadSecond(int32_t& value) const;
    ValueControlBase* Control() const { return m_Control; }

private:
    ValueControlBase* m_Control;
    std::unique_ptr<Tag::ValueFormatter> m_Binding;
};

// State 1 when the second tag equals the compare byte, else 0.
class EqualsStateAction final : public SecondTagAction
{
public:
    EqualsStateAction(ValueControlBase* control, int32_t tagId, uint8_t compare);
    // A value outside the value pool (it must outlive the action).
    EqualsStateAction(ValueControlBase* control, Tag::Value* value, uint8_t compare);
    void Execute() override;

private:
    uint8_t m_Compare;
};

// The second tag's value as the state, when such a state exists.
class TagStateAction final : public SecondTagAction
{
public:
    TagStateAction(ValueControlBase* control, int32_t tagId);
    TagStateAction(ValueControlBase* control, Tag::Value* value);
    void Execute() override;
};

class RefreshAction final : public ItemAction
{
public:
    explicit RefreshAction(ControlBase* control);
    void Execute() override;

private:
    ControlBase* m_Control;
};

// The binding's value text as the text of state 0.
class ValueTextAction final : public ItemAction
{
public:
    explicit ValueTextAction(Button* control);
    void Execute() override;

private:
    Button* m_Control;
};

class InvalidateAction final : public ItemAction
{
public:
    explicit InvalidateAction(ControlBase* control);
    void Execute() override;

private:
    ControlBase* m_Control;
};

// --- Operator actions -------------------------------------------------------------------

class ToggleBitAction final : public ItemAction
{
public:
    ToggleBitAction(Tag::Value* value, uint32_t bit) : m_Value(value), m_Bit(bit) {}
    void Execute() override;

private:
    Tag::Value* m_Value;
    uint32_t m_Bit;
};

// Sets or clears one bit; with sync-write the result goes to the PLC at once.
class BitWriteAction final : public ItemAction
{
public:
    BitWriteAction(Tag::Value* value, bool syncWrite, bool set, uint32_t bit);
    void Execute() override;

private:
    Tag::Value* m_Value;
    std::unique_ptr<Tag::ValueFormatter> m_Writer;
    uint32_t m_Bit;
    bool m_SyncWrite;
    bool m_Set;
};

// Moves a single set bit one position up (direction set) or down among the first n bits.
class BitShiftAction final : public ItemAction
{
public:
    BitShiftAction(Tag::Value* value, uint32_t bitCount, bool wrap, bool up);
    void Execute() override;
    uint32_t GetBitCount() const { return m_BitCount; }

private:
    Tag::Value* m_Value;
    uint32_t m_BitCount;
    bool m_Wrap;
    bool m_Up;
};

// Writes the constant with the value's width (signed types) or as unsigned 64-bit.
class ConstantWriteAction final : public ItemAction
{
public:
    ConstantWriteAction(Tag::Value* value, int64_t constant) : m_Value(value), m_Constant(constant)
    {}
    void Execute() override;

private:
    Tag::Value* m_Value;
    int64_t m_Constant;
};

// Runs a special function as a screen operation.
class SpecialFunctionAction final : public ItemAction
{
public:
    static constexpr uint8_t ScreenCaller = 1;
    static constexpr uint16_t ScreenValue = 0xFFFF;

    SpecialFunctionAction(uint16_t id, SF::Param first, SF::Param second);
    void Execute() override;
    uint16_t GetId() const { return m_Id; }

private:
    uint16_t m_Id;
    SF::Param m_First;
    SF::Param m_Second;
};

// What a trend graph offers the buttons that act on it.
class GraphValueTextsAbs
{
public:
    virtual ~GraphValueTextsAbs() = default;
    // Refreshes the graph's value texts while its menu is open.
    virtual void RequestValueTextUpdate() = 0;
};

// A special function on a trend graph; the graph's value texts follow afterwards.
class SpecialFunctionRefreshAction final : public ItemAction
{
public:
    SpecialFunctionRefreshAction(uint16_t id, SF::Param first, SF::Param second,
                                 GraphValueTextsAbs* graph)
        : m_Function(id, std::move(first), std::move(second)), m_Graph(graph)
    {}
    void Execute() override
    {
        m_Function.Execute();
        if (m_Graph != nullptr)
            m_Graph->RequestValueTextUpdate();
    }

private:
    SpecialFunctionAction m_Function;
    GraphValueTextsAbs* m_Graph;
};

// Queues the opening of a pop-up screen as the dialog screen.
class PopupAction final : public ItemAction
{
public:
    PopupAction(uint16_t screen, uint8_t position, uint8_t option, Button* button);
    void Execute() override;

private:
    uint16_t m_Screen;
    uint8_t m_Position;
    uint8_t m_Option;
    Button* m_Button;
};

class ClosePopupAction final : public ItemAction
{
public:
    void Execute() override;
};

// Queues showing a screen as a pop-up with the item record's values.
class ShowScreenAction final : public ItemAction
{
public:
    ShowScreenAction(Button* button, uint16_t screen, const std::array<uint16_t, 3>& values,
                     const std::array<uint8_t, 5>& bytes);
    void Execute() override;

private:
    Button* m_Button;
    uint16_t m_Screen;
    std::array<uint16_t, 3> m_Values;
    std::array<uint8_t, 5> m_Bytes;
};

// Queues a log-out: the first flag keeps the screen, the second goes to the user management.
class LogoutAction final : public ItemAction
{
public:
    LogoutAction(bool keepScreen, bool kind) : m_KeepScreen(keepScreen), m_Kind(kind) {}
    void Execute() override;

private:
    bool m_KeepScreen;
    bool m_Kind;
};

// Opens a keyboard for a user-management value after checking the log-in and the right.
class CommandAction final : public ItemAction
{
public:
    static constexpr uint16_t DefaultKeyboard = 65000;

    // The keyboard from the code's table entry.
    explicit CommandAction(uint16_t code);
    CommandAction(uint16_t keyboard, uint16_t code, uint16_t parameter);
    void Execute() override;
    uint16_t GetKeyboard() const { return m_Keyboard; }

private:
    uint16_t m_Keyboard;
    uint16_t m_Code;
    uint16_t m_Parameter;
};

} // namespace Controls
