/*
 * Edits a bound tag's value in m_Entry, a working value of the widest type in the tag's family.
 * ValueKeyboardImpl creates that entry and reads the limits for one tag type, while ValueKeyboard
 * does all the editing without knowing the type. Open takes over the format and the limits, and
 * Reload fetches the value. Each typed character passes through EditForCharacter, which works out
 * the new text and stores it in the entry before it is shown. AcceptClose converts, checks and
 * writes the result. Tags that supply limits are observed from Open until the popup closes, so a
 * change reaches the open keyboard.
 */
#include <screens/ValueKeyboard.h>

#include <controls/ControlBase.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/UpdateObserver.h>
#include <tags/ValueFormatter.h>
#include <util/Text.h>

#include <kit/GUIObject.h>

#include <cmath>
#include <limits>
#include <new>
#include <tuple>
#include <type_traits>

namespace Screens {

namespace {

// Used for the shown text and for a string entry alike.
constexpr uint16_t TextSize = 255;
// Keyboards whose physical keys type digits only, and those where "-" toggles the sign.
bool IsDigitsOnlyId(uint16_t id)
{
    switch (id) {
    case 65001:
    case 65002:
    case 65005:
    case 65006:
    case 65007:
    case 65009:
    case 65010:
    case 65012:
        return true;
    default:
        return false;
    }
}

bool IsSignKeyId(uint16_t id)
{
    // The digit keyboards above without 65005 and 65006.
    return id == 65001 || id == 65002 || id == 65007 || id == 65009 || id == 65010 || id == 65012;
}

bool SinglePointId(uint16_t id)
{
    // On these keyboards AppendCharacter refuses a second point.
    return id == 65001 || id == 65002 || id == 65007 || id == 65009;
}

// Switches a leading minus and reports whether one was added: "12" gives "-12" and true, "-12"
// gives "12" and false. Empty text gives "-".
std::string Negated(const std::string& text, bool& added)
{
    added = text.empty() || text[0] != '-';
    return added ? "-" + text : text.substr(1);
}

} // namespace

// Turns a value's limit check on for the life of the scope and then puts back the state it found,
// on early returns too. Because it restores rather than switches off, scopes may be nested. A null
// value is accepted and does nothing.
class ValueKeyboard::LimitCheckScope
{
public:
    explicit LimitCheckScope(Tag::Value* value)
        : m_Value(value), m_Was(value != nullptr && value->EnableLimitCheck(true))
    {}
    ~LimitCheckScope()
    {
        if (m_Value != nullptr)
            m_Value->EnableLimitCheck(m_Was);
    }
    // A copy would restore the state a second time.
    LimitCheckScope(const LimitCheckScope&) = delete;
    LimitCheckScope& operator=(const LimitCheckScope&) = delete;

private:
    Tag::Value* m_Value;
    bool m_Was;
};

// Watches the tags that give the bound tag's limits while the keyboard is open.
class ValueKeyboard::LimitObserver final : public Tag::UpdateObserver
{
public:
    explicit LimitObserver(ValueKeyboard& keyboard) : m_Keyboard(keyboard) {}
    void OnUpdate(DataModel::DataAbs*) override { m_Keyboard.OnLimitsChanged(); }

    // The tags subscribed to are remembered here, so that UnsubscribeLimits releases just those,
    // even after the keyboard has been bound to another tag.
    Tag::Value* minimum = nullptr;
    Tag::Value* maximum = nullptr;

private:
    // The keyboard owns its observer, so this reference cannot outlive it.
    ValueKeyboard& m_Keyboard;
};

// The entry and its formatters are still empty after this constructor; ValueKeyboardImpl fills
// them in. That is why many methods test for them first.
ValueKeyboard::ValueKeyboard(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                             uint16_t id, uint16_t kind, bool placeNearOwner,
                             Controls::ControlBase* owner, bool)
    : Keyboard(parent, runtime, rect, id, kind, placeNearOwner, owner, nullptr,
               ModalBackgroundFor(id)),
      m_LimitObserver(std::make_unique<LimitObserver>(*this)), m_TextKeyboard(IsTextKeyboardId(id))
{
    // Holds the text as shown, possibly with a label, apart from the value in the entry.
    m_TextFormatter =
        std::make_unique<Tag::ValueFormatter>(Tag::Value::CreateString(TextSize, 0), 6);
}

ValueKeyboard::~ValueKeyboard()
{
    // Comes first, since a limit update would call back into a keyboard that is being taken down.
    UnsubscribeLimits();
    Release();
    SavePosition();
}

void ValueKeyboard::SetBuiltInKeyboardId(uint16_t id)
{
    SetKeyboardId(id);
    // Kept in step with the id, because it decides which formatter the keyboard displays.
    m_TextKeyboard = IsTextKeyboardId(id);
}

void ValueKeyboard::SubscribeLimits()
{
    // Opening again without closing would otherwise leave the earlier subscriptions in place.
    UnsubscribeLimits();
    const auto [minimum, maximum] = GetLimitTags();
    m_LimitObserver->minimum = minimum;
    m_LimitObserver->maximum = maximum;
    // One subscription for a tag that gives both limits.
    Subscribe(minimum, m_LimitObserver.get());
    if (maximum != minimum)
        Subscribe(maximum, m_LimitObserver.get());
}

void ValueKeyboard::UnsubscribeLimits()
{
    if (m_LimitObserver == nullptr)
        return;
    // The fields are emptied as they are read, so a later call does not name the same tags again.
    Tag::Value* minimum = std::exchange(m_LimitObserver->minimum, nullptr);
    Tag::Value* maximum = std::exchange(m_LimitObserver->maximum, nullptr);
    Unsubscribe(minimum, m_LimitObserver.get());
    if (maximum != minimum)
        Unsubscribe(maximum, m_LimitObserver.get());
}

void ValueKeyboard::OnLimitsChanged()
{
    // An update counts only for an open keyboard with a numeric entry.
    if (!m_Open || m_Bound == nullptr || !m_Entry->IsNumeric())
        return;
    // The limit formatters are reloaded first, because the entry then takes its range from them.
    // The entry's own value is checked when it is accepted.
    ReloadLimits();
    ApplyLimitsToEntry();
    BindChildren();
}

uint8_t ValueKeyboard::Kind() const
{
    return m_EntryFormatter != nullptr ? m_EntryFormatter->GetKind() : 0;
}

// True for a number that is typed on a text keyboard, where the typed text has to be kept apart
// from the value.
bool ValueKeyboard::IsTextModeNumeric() const
{
    return m_TextKeyboard && m_Entry && m_Entry->IsNumeric();
}

// An integer whose format has decimal places is typed with a point here, and AcceptClose turns it
// into the whole number by ImpliedInteger.
bool ValueKeyboard::IsImpliedDecimal() const
{
    return IsTextModeNumeric() && !m_Entry->IsFloatingPoint();
}

// A text keyboard shows the separate text; the others show the entry through its own formatter.
Tag::ValueFormatter* ValueKeyboard::GetDisplayFormatter()
{
    return m_TextKeyboard ? m_TextFormatter.get() : m_EntryFormatter.get();
}

bool ValueKeyboard::EnableDisplayLimitCheck(bool on)
{
    Tag::ValueFormatter* display = GetDisplayFormatter();
    Tag::Value* value = display != nullptr ? display->GetValue() : nullptr;
    // Returns the earlier state of the check, or false when there is no value.
    return value != nullptr && value->EnableLimitCheck(on);
}

std::string ValueKeyboard::GetDisplayText(bool forWriting)
{
    Tag::ValueFormatter* display = GetDisplayFormatter();
    return display != nullptr ? display->GetText(forWriting) : std::string();
}

bool ValueKeyboard::SetDisplayText(const std::string& text)
{
    Tag::ValueFormatter* display = GetDisplayFormatter();
    return display != nullptr && display->SetFromText(text);
}

// Adds the label as it is shown: "12" with the label "bar" gives "12 bar". Position 0 means no
// label. GetEntryText takes it off again.
std::string ValueKeyboard::Decorate(const std::string& text) const
{
    if (m_EntryFormatter == nullptr || m_EntryFormatter->GetLabelPosition() == 0)
        return text;
    const std::string label = m_EntryFormatter->GetLabel();
    return label.empty() ? text : text + " " + label;
}

std::string ValueKeyboard::GetEntryText()
{
    std::string text = GetDisplayText(true);
    if (!m_TextKeyboard || m_EntryFormatter == nullptr || m_EntryFormatter->GetLabelPosition() == 0)
        return text;
    const std::string label = m_EntryFormatter->GetLabel();
    const std::string suffix = " " + label;
    // Only a full match at the end is removed, so text without the label comes back unchanged.
    if (!label.empty() && text.size() >= suffix.size() &&
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        text.erase(text.size() - suffix.size());
    return text;
}

std::string ValueKeyboard::FormatDecimals(std::string text) const
{
    // Digits are shifted through the decimal places only for a floating-point entry on a keyboard
    // that is not a text keyboard.
    if (!m_Entry || !m_Entry->IsFloatingPoint() || m_TextKeyboard || m_EntryFormatter == nullptr)
        return text;
    return ShiftDecimals(std::move(text), m_EntryFormatter->GetDecimals());
}

// Gives the digits of a number scaled by its decimal places, without ever using floating point.
// With two places "12" becomes "1200", "12.5" becomes "1250" and "12.345" becomes "1234": surplus
// digits are dropped, not rounded.
std::string ValueKeyboard::ImpliedInteger(std::string text, uint8_t decimals)
{
    const size_t separator = text.find_first_of(".:");
    if (separator == std::string::npos) {
        text.append(decimals, '0');
        return text;
    }
    const auto length = static_cast<int>(text.size());
    text.erase(separator, 1);
    // The number of zeros still to add. For "12.5" with two places it is 2 + 2 - 4 + 1 = 1. For
    // "12.345" it is 2 + 2 - 6 + 1 = -1, so one digit is cut.
    const int n = decimals + static_cast<int>(separator) - length + 1;
    if (n > 0)
        text.append(static_cast<size_t>(n), '0');
    else
        text.erase(text.size() - std::min(text.size(), static_cast<size_t>(-n)));
    return text;
}

void ValueKeyboard::StoreEntry(const std::string& text)
{
    if (m_EntryFormatter != nullptr)
        m_EntryFormatter->SetFromText(text);
}

// Expects the entry to be stored already, since the text with the label is read back from it.
void ValueKeyboard::ShowEdited(const std::string& text)
{
    if (Tag::ValueFormatter* display = GetDisplayFormatter())
        display->SetFromText(Decorate(text));
    // A number typed on a text keyboard keeps its text as typed; the value could not give back an
    // unfinished "12.".
    if (!IsTextModeNumeric())
        SetTextFormatterText(m_EntryFormatter->GetTextWithLabel());
    RefreshBindings();
}

void ValueKeyboard::StoreLimits(const Tag::Value* minimum, const Tag::Value* maximum)
{
    for (auto [source, target] : {std::pair{minimum, m_MinimumFormatter.get()},
                                  std::pair{maximum, m_MaximumFormatter.get()}}) {
        // A missing source leaves its limit as it was.
        Tag::Value* value = target != nullptr ? target->GetValue() : nullptr;
        if (value == nullptr || source == nullptr)
            continue;
        // Read by the source's own type, so that an unsigned limit above INT64_MAX does not pass
        // through a signed number.
        if (source->IsFloatingPoint())
            value->Set(source->AsDouble());
        else if (source->IsSigned())
            value->Set(source->AsInt64());
        else
            value->Set(source->AsUInt64());
    }
}

void ValueKeyboard::ApplyLimitsToEntry()
{
    // Steps stop at the tag's limits, which the entry takes in its own type.
    const Tag::Value* minimum = m_MinimumFormatter->GetValue();
    const Tag::Value* maximum = m_MaximumFormatter->GetValue();
    // The four types tested are the ones EntryFor creates for numbers. A string entry matches none
    // of them and gets no range.
    if (auto* s = dynamic_cast<Tag::NumericValue<int64_t>*>(m_Entry.Get())) {
        s->SetMinimum(minimum->AsInt64());
        s->SetMaximum(maximum->AsInt64());
    } else if (auto* u = dynamic_cast<Tag::NumericValue<uint64_t>*>(m_Entry.Get())) {
        u->SetMinimum(minimum->AsUInt64());
        u->SetMaximum(maximum->AsUInt64());
    } else if (auto* d = dynamic_cast<Tag::NumericValue<double>*>(m_Entry.Get())) {
        d->SetMinimum(minimum->AsDouble());
        d->SetMaximum(maximum->AsDouble());
    } else if (auto* b = dynamic_cast<Tag::NumericValue<uint32_t>*>(m_Entry.Get())) {
        // The uint32_t entry stands for a bool, so its range is 0 to 1 whatever the formatters
        // hold.
        b->SetMinimum(0);
        b->SetMaximum(1);
    }
}

// Takes over the format, the limits and the owner of a new binding. It does not copy the tag's
// value into the entry; Reload does that.
bool ValueKeyboard::Open(Tag::ValueFormatter* bound, Controls::ControlBase* owner,
                         PopupEditContextAbs* editContext, const CGUIRect* rect)
{
    if (bound == nullptr || m_EntryFormatter == nullptr)
        return false;
    // An opening on another control leaves the one before showing its own value.
    RestoreOwnerFormatter();
    m_Open = true;
    m_Bound = bound;
    SetOwnerControl(owner);
    ShadeOwnerRect(owner, rect);
    m_EditContext = editContext;
    // The first character typed replaces the old value, and no sign is waiting yet.
    m_Replace = true;
    m_NegativePending = false;
    Place(rect);
    m_EntryFormatter->CopyFormat(*bound);
    m_EntryFormatter->password = bound->password;
    // Positions 0 and 1 show the entry without a label; higher ones become position 4. Reload uses
    // the same rule.
    m_EntryFormatter->SetLabelPosition(bound->GetLabelPosition() <= 1 ? 0 : 4);
    if (m_Entry->IsNumeric()) {
        for (Tag::ValueFormatter* limit : {m_MinimumFormatter.get(), m_MaximumFormatter.get()}) {
            if (limit != nullptr)
                limit->CopyFormat(*bound);
        }
        // The order counts: the limits are read, the entry takes its range from them, and only
        // then are their tags observed.
        ReloadLimits();
        ApplyLimitsToEntry();
        SubscribeLimits();
    }
    SetTextFormatterText(m_EntryFormatter->GetTextWithLabel());
    m_EntryFormatter->raw = IsTimeKind(Kind());
    ShowInOwner();
    UpdateScrollNavigation();
    // Comes last, when the formatters already hold the format and limits to show.
    BindChildren();
    return true;
}

// Copies the tag's current value and format into the entry. It returns false, with nothing
// changed, when there is no bound formatter, entry formatter or tag value.
bool ValueKeyboard::Reload()
{
    if (m_Bound == nullptr || m_EntryFormatter == nullptr)
        return false;
    const Tag::Value* tag = m_Bound->GetValue();
    if (tag == nullptr)
        return false;
    // Raw reading is off while the tag's value is taken over; time kinds turn it on again below.
    m_EntryFormatter->raw = false;
    m_EntryFormatter->CopyFormat(*m_Bound);
    m_EntryFormatter->SetLabelPosition(m_Bound->GetLabelPosition() <= 1 ? 0 : 4);
    if (tag->IsNumeric() && m_Entry->IsNumeric()) {
        // A duration is taken over as text through the formatter, other numbers by value. Unsigned
        // tags keep their own branch, so that values above INT64_MAX stay whole.
        if (tag->IsDuration())
            m_EntryFormatter->SetFromText(m_Bound->GetText(true));
        else if (m_Entry->IsFloatingPoint())
            m_Entry->Set(tag->AsDouble());
        else if (tag->IsSigned())
            m_Entry->Set(tag->AsInt64());
        else
            m_Entry->Set(tag->AsUInt64());
    } else {
        tag->AssignTo(*m_Entry);
    }
    const bool time = IsTimeKind(Kind());
    if (time) {
        // The entry holds the digits as they are shown (12:30 is 1230).
        std::string digits;
        for (char c : m_Bound->GetText(true))
            if ((c >= '0' && c <= '9') || c == '-')
                digits.push_back(c);
        m_EntryFormatter->raw = true;
        // Without digits the value taken over above remains.
        if (!digits.empty())
            m_Entry->Set(static_cast<int64_t>(std::strtoll(digits.c_str(), nullptr, 10)));
    }
    SetTextFormatterText(m_EntryFormatter->GetTextWithLabel());
    // Stays on for time kinds, so that typed digits are read as digits as well.
    m_EntryFormatter->raw = time;
    RefreshBindings();
    return true;
}

void ValueKeyboard::RefreshText()
{
    // A number on a text keyboard is left alone, as reading it back would replace what the
    // operator is typing.
    if (!IsTextModeNumeric() && m_EntryFormatter != nullptr)
        SetTextFormatterText(m_EntryFormatter->GetTextWithLabel());
}

// Returns false and leaves the text unchanged when the character has no place in it.
bool ValueKeyboard::AppendCharacter(std::string& text, uint32_t code) const
{
    const std::string character = CodeText(code);
    if (character == ".") {
        if (SinglePointId(GetKeyboardId()) && text.find('.') != std::string::npos)
            return false;
    } else if (IsImpliedDecimal()) {
        const size_t point = text.find('.');
        // The typed decimals are limited to the format: with two places "1.25" has 4 - 1 - 1 = 2
        // and takes no further digit.
        if (point != std::string::npos &&
            text.size() - point - 1 >= m_EntryFormatter->GetDecimals())
            return false;
    }
    text += character;
    return true;
}

// Works out the entry after one more character and stores it. On true, text holds the new entry
// without its label, ready to be shown or written through. On false the key was refused and the
// stored entry is as before.
bool ValueKeyboard::EditForCharacter(uint32_t code, std::string& text)
{
    if (m_EntryFormatter == nullptr || GetDisplayFormatter() == nullptr)
        return false;
    const std::string character = CodeText(code);
    // A broken character never reaches a tag.
    if (character.empty() || !Tiller::Utility::Text::IsValidUtf8(character)) {
        Beep();
        return false;
    }
    text = GetEntryText();
    if (m_Replace) {
        // A sign chosen before the first digit survives the replacement: the sign key and then 5
        // give "-5".
        text = m_NegativePending ? "-" : "";
    }
    if (!m_Entry->IsNumeric()) {
        // Measured after the replacement, so a full entry can be typed over.
        if (!FitsMaxLength(text, code)) {
            Beep();
            return false;
        }
        text += character;
        StoreEntry(text);
        m_Replace = false;
        m_NegativePending = false;
        return true;
    }
    const uint8_t k = Kind();
    const bool time = IsTimeKind(k);
    // A lone zero gives way to the digit: "0" and 7 give "7", "-0" and 7 give "-7".
    if ((k == 0 || k == 1) && IsDigitOfKind(k, character)) {
        if (text == "0")
            text.clear();
        else if (text == "-0")
            text = "-";
    } else if (IsDigitOfKind(k, character)) {
        // Has to be on before StoreEntry reads the digits below.
        if (time)
            m_EntryFormatter->raw = true;
    } else if (character == "." && k != 1 && k != 2 && k != 3 && k != 4) {
        if (time) {
            code = ':';
        } else if (text.empty()) {
            text = "0";
        }
    } else {
        return false;
    }
    if (!AppendCharacter(text, code))
        return false;
    // The caller gets the shifted text too, so what is shown agrees with what is stored.
    text = FormatDecimals(text);
    StoreEntry(text);
    m_Replace = false;
    m_NegativePending = false;
    return true;
}

void ValueKeyboard::TypeCharacter(uint32_t code)
{
    std::string text;
    if (!EditForCharacter(code, text))
        return;
    if (!text.empty())
        ShowEdited(text);
}

void ValueKeyboard::Backspace()
{
    if (GetDisplayFormatter() == nullptr || m_EntryFormatter == nullptr)
        return;
    std::string text = GetEntryText();
    if (text.empty())
        return;
    namespace Text = Tiller::Utility::Text;
    const uint8_t k = Kind();
    // Characters are removed whole, even if they take several bytes.
    if (k == 6 || !m_Entry->IsNumeric()) {
        text = Text::RemoveLastUtf8Char(text);
    } else {
        const char separator = k == 5 ? ':' : '.';
        // A separator at the end goes together with the digit before it: "12." becomes "1". A
        // separator standing alone takes the other branch.
        if (text.back() == separator && text.size() > 1)
            text.erase(text.size() - 2);
        else
            text = Text::RemoveLastUtf8Char(text);
    }
    text = FormatDecimals(text);
    // An emptied number becomes zero.
    if (m_Entry->IsNumeric() && text.empty())
        text = "0";
    StoreEntry(text);
    ShowEdited(text);
    m_Replace = false;
}

void ValueKeyboard::ToggleSign()
{
    if (m_EntryFormatter == nullptr)
        return;
    if (!m_Entry->IsNumeric()) {
        if (!m_EntryFormatter->SetFromText(GetTextFormatterText() + "-"))
            SetTextFormatterText(m_EntryFormatter->GetText(true));
        m_Replace = false;
        return;
    }
    // An unsigned entry has no sign to change.
    if (!m_Entry->IsSigned())
        return;
    bool added = false;
    const std::string text = Negated(GetTextFormatterText(), added);
    // Remembered because the next digit may replace the entry and would lose the minus with it.
    if (added)
        m_NegativePending = true;
    // The integer is negated as unsigned, because negating INT64_MIN as a signed number would
    // overflow.
    if (m_Entry->IsFloatingPoint())
        m_Entry->Set(-m_Entry->AsDouble());
    else
        m_Entry->Set(static_cast<int64_t>(0 - static_cast<uint64_t>(m_Entry->AsInt64())));
    StoreEntry(text);
    SetTextFormatterText(text);
}

void ValueKeyboard::Clear()
{
    if (GetDisplayFormatter() == nullptr || m_EntryFormatter == nullptr)
        return;
    m_Replace = false;
    m_NegativePending = false;
    std::string text = FormatDecimals("0");
    // If the entry refuses the zero, the text it still holds is shown instead.
    if (!m_EntryFormatter->SetFromText(text))
        text = m_EntryFormatter->GetText(true);
    ShowEdited(text);
}

void ValueKeyboard::SetText(const std::string& text)
{
    if (IsTextModeNumeric() || GetDisplayFormatter() == nullptr)
        return;
    const Tag::Value* bound = m_Bound != nullptr ? m_Bound->GetValue() : nullptr;
    std::string cut = text;
    // Only a string tag has a size to cut to; the cut is made in bytes.
    if (bound != nullptr && bound->IsString())
        cut = CutToBytes(text, bound->GetSize());
    GetDisplayFormatter()->SetFromText(cut);
    SetTextFormatterText(cut);
    m_Replace = false;
}

void ValueKeyboard::SetNumber(float number)
{
    if (GetDisplayFormatter() == nullptr || !m_Entry)
        return;
    m_Entry->Set(number);
    SetTextFormatterText(m_EntryFormatter->GetTextWithLabel());
}

// Steps by 1 or 10 on a clone and assigns it to the entry once it is a valid value of its kind
// again. It returns false only when the entry is missing or not a number.
bool ValueKeyboard::Step(bool up, bool byOne, bool writeThrough)
{
    if (!m_Entry || !m_Entry->IsNumeric())
        return false;
    LimitCheckScope scope(m_Entry.Get());
    std::unique_ptr<Tag::Value> clone(m_Entry->Clone());
    const uint8_t k = Kind();
    // Each group of four bits is one decimal digit, the lowest first: 0x25 gives 5 + 2 * 10 = 25.
    const auto bcdToNumber = [](uint64_t bcd) {
        uint64_t number = 0;
        uint64_t power = 1;
        for (; bcd != 0; bcd >>= 4, power *= 10)
            number += (bcd & 0xF) * power;
        return number;
    };
    const auto numberToBcd = [](uint64_t number) {
        uint64_t bcd = 0;
        // Stops after sixteen digits, which fill the 64 bits; a further shift would be undefined.
        for (int shift = 0; number != 0 && shift < 64; number /= 10, shift += 4)
            bcd |= (number % 10) << shift;
        return bcd;
    };
    // Counted as a plain number and packed again below: 0x19 becomes 19, then 20, then 0x20.
    // Stepping the packed form directly would give 0x1A, which holds no decimal digit.
    if (k == 4)
        clone->Set(bcdToNumber(clone->AsUInt64()));
    const uint8_t step = byOne ? 1 : 10;
    if (up)
        clone->Increment(step, true);
    else
        clone->Decrement(step, true);
    if (k == 4)
        clone->Set(numberToBcd(clone->AsUInt64()));
    // Counting runs past the end of a time field, so the fields are put right before the value is
    // stored.
    if (IsTimeKind(k))
        clone->Set(CorrectTimeFields(up, k, clone->AsInt64()));
    clone->AssignTo(*m_Entry);
    // A digit typed after a step starts a new entry.
    m_Replace = true;
    SetTextFormatterText(m_EntryFormatter->GetTextWithLabel());
    if (writeThrough)
        WriteThroughText(m_EntryFormatter->GetText(true));
    return true;
}

void ValueKeyboard::WriteThroughText(const std::string& text)
{
    Controls::ControlBase* owner = GetOwnerControl();
    // Only editing in place changes the owner's formatter before the entry is accepted.
    if (!IsInPlace() || owner == nullptr || owner->GetOwnFormatter() == nullptr)
        return;
    owner->GetOwnFormatter()->SetFromText(text);
}

void ValueKeyboard::BackspaceThrough()
{
    Backspace();
    WriteThroughText(m_EntryFormatter != nullptr ? m_EntryFormatter->GetText(true) : "");
}

// Unlike ToggleSign, it does not negate the number itself: the entry gets the new sign when
// StoreEntry reads the changed text.
void ValueKeyboard::ToggleSignThrough()
{
    if (!m_Entry || !m_Entry->IsNumeric() || !m_Entry->IsSigned())
        return;
    LimitCheckScope scope(m_Entry.Get());
    bool added = false;
    const std::string text = Negated(m_EntryFormatter->GetText(true), added);
    if (added)
        m_NegativePending = true;
    WriteThroughText(text);
    StoreEntry(text);
    SetTextFormatterText(text);
}

void ValueKeyboard::ClearThrough()
{
    LimitCheckScope scope(m_Entry.Get());
    Clear();
    WriteThroughText(m_EntryFormatter != nullptr ? m_EntryFormatter->GetText(true) : "");
}

void ValueKeyboard::TypeDigitThrough(uint32_t code)
{
    // The check is on while the digit is stored, unlike in TypeCharacter, and returns to its
    // earlier state on each way out.
    LimitCheckScope scope(m_Entry.Get());
    std::string text;
    if (!EditForCharacter(code, text))
        return;
    ShowEdited(text);
    WriteThroughText(text);
}

// Returns true when nothing has to be corrected. Otherwise the limit that was passed replaces the
// entry, so 250 with a maximum of 100 becomes 100, and false tells AcceptClose to refuse, so that
// the operator can look at the new value.
bool ValueKeyboard::CheckLimits()
{
    if (!m_Entry || !m_Entry->IsNumeric() || m_MinimumFormatter == nullptr ||
        m_MaximumFormatter == nullptr)
        return true;
    const Tag::Value* minimum = m_MinimumFormatter->GetValue();
    const Tag::Value* maximum = m_MaximumFormatter->GetValue();
    int above = 0;
    int below = 0;
    // Compared in the entry's own type: an unsigned value above INT64_MAX would turn negative as
    // int64_t, and large integers lose digits as double.
    if (m_Entry->IsFloatingPoint()) {
        above = m_Entry->AsDouble() > maximum->AsDouble();
        below = m_Entry->AsDouble() < minimum->AsDouble();
    } else if (m_Entry->IsSigned()) {
        above = m_Entry->AsInt64() > maximum->AsInt64();
        below = m_Entry->AsInt64() < minimum->AsInt64();
    } else {
        above = m_Entry->AsUInt64() > maximum->AsUInt64();
        below = m_Entry->AsUInt64() < minimum->AsUInt64();
    }
    if (!above && !below)
        return true;
    // Limits that leave no value at all are the project's fault: the operator hears it.
    if (minimum->AsDouble() > maximum->AsDouble())
        Beep();
    (above ? maximum : minimum)->AssignTo(*m_Entry);
    SetTextFormatterText(Decorate(m_EntryFormatter->GetText(true)));
    // The next character replaces the limit just shown.
    m_Replace = true;
    RefreshBindings();
    return false;
}

// Returns false when the entry cannot be written as it stands. Without write, all checks are
// skipped and only the raw state is reset.
bool ValueKeyboard::AcceptClose(bool write)
{
    if (write && m_Bound != nullptr && m_EntryFormatter != nullptr) {
        std::string text = GetEntryText();
        if (m_Entry->IsNumeric()) {
            if (IsImpliedDecimal()) {
                // The typed point becomes a scaled whole number here: with two places "12.5" is
                // stored as 1250.
                const std::string digits = ImpliedInteger(text, m_EntryFormatter->GetDecimals());
                int64_t number = 0;
                const char* end = digits.c_str();
                char* stop = nullptr;
                number = std::strtoll(end, &stop, 10);
                // The whole text has to be a number: empty text, a lone "-" or "12a" is refused.
                if (digits.empty() || stop == end || *stop != '\0')
                    return false;
                m_Entry->Set(number);
                // Read back from the formatter, so that the text written has the form the tag's
                // format gives it.
                text = m_EntryFormatter->GetText(true);
            } else {
                StoreEntry(text);
            }
            const Tag::Value* tag = m_Bound->GetValue();
            // CheckLimits is not called for a duration, since the call alone could change the
            // entry.
            if ((tag == nullptr || !tag->IsDuration()) && !CheckLimits())
                return false;
            // The last two digits may not pass 59: 1230 is taken, 1275 is refused.
            if (Kind() == 5 && m_Entry->AsInt64() % 100 > 59)
                return false;
            // The formatter's text is written for times, not the digits as they were typed.
            if (IsTimeKind(Kind()))
                text = m_EntryFormatter->GetText(true);
        }
        if (!WriteText(text))
            return false;
    }
    if (Kind() != 5 && m_EntryFormatter != nullptr)
        m_EntryFormatter->raw = false;
    return true;
}

void ValueKeyboard::OnClosePopup()
{
    if (!m_Open)
        return;
    // Comes before the editing ends: m_Open is still true here, so a limit update would rebind the
    // fields in the middle of closing.
    UnsubscribeLimits();
    EndEditing();
    m_Open = false;
}

// May be called again at any time, as OnLimitsChanged does. Limit bindings are set only where none
// exists, because the formatters behind them are created once and keep their addresses while their
// values change.
void ValueKeyboard::BindChildren()
{
    Keyboard::BindChildren();
    const bool masked = IsMasked();
    const Tag::Value* tag = m_Bound != nullptr ? m_Bound->GetValue() : nullptr;
    // A duration has no limits to show.
    if (m_Entry->IsNumeric() && (tag == nullptr || !tag->IsDuration())) {
        for (auto [role, formatter] : {std::pair{RoleMinimum, m_MinimumFormatter.get()},
                                       std::pair{RoleMaximum, m_MaximumFormatter.get()}}) {
            for (Controls::ControlBase* control : GetRoleControls(role)) {
                if (GetBinding(control) == nullptr)
                    SetBinding(control, std::make_unique<KeyboardFieldBinding>(
                                            *control, *this, *formatter, masked, false));
            }
        }
    }
    for (Controls::ControlBase* control : GetRoleControls(RoleEntry)) {
        auto* binding = dynamic_cast<KeyboardFieldBinding*>(GetBinding(control));
        // An entry binding is made anew when it is missing, of another type, or has a different
        // masking state from the current one.
        if (binding == nullptr || m_LastMasked != masked || binding->IsMasked() != masked) {
            m_LastMasked = masked;
            SetBinding(control, std::make_unique<KeyboardFieldBinding>(
                                    *control, *this, *m_TextFormatter, masked, false));
        }
    }
    RefreshBindings();
}

// Tries the places in order: beside the owner if that is wanted, otherwise the position kept under
// this id, then the one in the position store, and last a default.
void ValueKeyboard::Place(const CGUIRect* rect)
{
    float x = 0;
    float y = 0;
    bool placed = false;
    const CGUIRect ownerRect =
        rect != nullptr ? *rect
        : GetOwnerControl() != nullptr && GetOwnerControl()->GetOwner() != nullptr
            ? GetOwnerControl()->GetOwner()->GetAbsRect()
            : CGUIRect();
    // If there is no room beside the owner, remembered positions are passed over and the default
    // is used.
    if (GetPlaceNearOwner())
        placed = PlaceNearOwner(x, y, ownerRect);
    const int32_t id = GetId();
    PopupPositionStore::PositionMap& map = PopupPositionStore::KeyboardMap();
    if (!placed && !GetPlaceNearOwner()) {
        if (const auto found = map.find(id); found != map.end()) {
            std::tie(x, y) = found->second;
            placed = true;
        } else if (PopupPositionStore* store = GetPositionStore()) {
            PopupPositionStore::Position stored;
            if (store->Find(GetKeyboardId(), stored)) {
                std::tie(x, y) = stored;
                placed = true;
            }
        }
    }
    const float parentWidth = GetParent() != nullptr ? GetParent()->GetWidth() : 0;
    const float parentHeight = GetParent() != nullptr ? GetParent()->GetHeight() : 0;
    if (!placed) {
        // Kind 6 is centred: a keyboard 600 wide in a parent 800 wide starts at 100. The others
        // start in the corner.
        if (GetKind() == 6) {
            x = (parentWidth - GetWidth()) * 0.5f;
            y = (parentHeight - GetHeight()) * 0.5f;
        } else {
            x = 0;
            y = 0;
        }
    }
    // A position is kept only if the keyboard fits wholly into the parent. At x = 600 with a width
    // of 300 it would end at 900 in a parent 800 wide, so it goes to the corner and the map is not
    // updated.
    if (0 <= x && x + GetWidth() <= parentWidth && 0 <= y && y + GetHeight() <= parentHeight)
        map[id] = {x, y};
    else
        x = y = 0;
    SetRelPos(x, y);
    // The same position is stored twice, so that SavePosition can tell from a difference that the
    // keyboard was moved.
    SetX(x);
    SetY(y);
}

// Keeps the current position in the map in every case, but hands it to the position store only if
// the keyboard has moved since it was placed.
void ValueKeyboard::SavePosition()
{
    const float x = GetRelXPos();
    const float y = GetRelYPos();
    PopupPositionStore::KeyboardMap()[GetId()] = {x, y};
    if (x == GetX() && y == GetY())
        return;
    if (PopupPositionStore* store = GetPositionStore())
        store->Remember(GetKeyboardId(), x, y);
    SetX(x);
    SetY(y);
}

Keyboard::KeyRequest ValueKeyboard::RequestFor(uint32_t key) const
{
    const uint16_t id = GetKeyboardId();
    // The keyboard id decides which keys count, not the type of the entry. A step-only keyboard
    // such as 65005 takes digits but has no sign key.
    return MapCharacter(key, IsDigitsOnlyId(id), IsSignKeyId(id), GetKind() == 6, m_KeyMap);
}

namespace {

// Creates the working value in the widest type of the family: int8_t uses int64_t, float uses
// double. These must stay the types that ApplyLimitsToEntry knows. The bool test comes first, as
// bool would otherwise count as unsigned and get a uint64_t.
template <class T> Tag::Value::OwnedPtr EntryFor()
{
    if constexpr (std::is_same_v<T, bool>)
        return Tag::Value::Create<uint32_t>(0);
    else if constexpr (std::is_floating_point_v<T>)
        return Tag::Value::Create<double>(0.0);
    else if constexpr (std::is_signed_v<T>)
        return Tag::Value::Create<int64_t>(0);
    else
        return Tag::Value::Create<uint64_t>(0);
}

} // namespace

// For strings the text flag overrides T in the entry, though the limit formatters are still made
// for T.
template <class T>
ValueKeyboardImpl<T>::ValueKeyboardImpl(CGUICompositeObject* parent, Runtime* runtime,
                                        const CGUIRect& rect, uint16_t id, uint16_t kind,
                                        bool placeNearOwner, Controls::ControlBase* owner,
                                        bool textFlag)
    : ValueKeyboard(parent, runtime, rect, id, kind, placeNearOwner, owner, textFlag)
{
    m_Entry = textFlag ? Tag::Value::CreateString(TextSize, 0) : EntryFor<T>();
    // The formatter borrows the entry instead of owning it, so a text stored through the formatter
    // changes m_Entry itself. The entry therefore has to be created first.
    m_EntryFormatter = std::make_unique<Tag::ValueFormatter>(
        Tag::Value::OwnedPtr::Borrow(m_Entry.Get()), textFlag ? 6 : 0);
    m_MinimumFormatter = std::make_unique<Tag::ValueFormatter>(EntryFor<T>(), 0);
    m_MaximumFormatter = std::make_unique<Tag::ValueFormatter>(EntryFor<T>(), 0);
}

// Reads the limits from the bound tag as they are now. If the tag is not of type T, the full range
// of T applies.
template <class T> void ValueKeyboardImpl<T>::ReloadLimits()
{
    if constexpr (std::is_same_v<T, bool>) {
        m_MinimumFormatter->GetValue()->Set(uint32_t{0});
        m_MaximumFormatter->GetValue()->Set(uint32_t{1});
    } else {
        const Tag::Value* tag = m_Bound != nullptr ? m_Bound->GetValue() : nullptr;
        const auto* numeric = dynamic_cast<const Tag::NumericValue<T>*>(tag);
        // lowest() is needed for floating point, where min() is the smallest positive normal
        // number.
        const T minimum =
            numeric != nullptr ? numeric->GetMinimum() : std::numeric_limits<T>::lowest();
        const T maximum =
            numeric != nullptr ? numeric->GetMaximum() : std::numeric_limits<T>::max();
        m_MinimumFormatter->GetValue()->Set(minimum);
        m_MaximumFormatter->GetValue()->Set(maximum);
    }
}

// Names the tags that supply the limits. A limit that is a fixed number gives null, and so does a
// tag of another type.
template <class T> std::pair<Tag::Value*, Tag::Value*> ValueKeyboardImpl<T>::GetLimitTags() const
{
    if constexpr (std::is_same_v<T, bool>) {
        return {};
    } else {
        const auto* numeric = dynamic_cast<const Tag::NumericValue<T>*>(
            m_Bound != nullptr ? m_Bound->GetValue() : nullptr);
        if (numeric == nullptr)
            return {};
        const auto tagOf = [](const Tag::LimitEntry<T>& entry) -> Tag::Value* {
            // The limit entry refers to its tag as const, while subscribing works on a non-const
            // one.
            return entry.isValue ? const_cast<Tag::NumericValue<T>*>(entry.value) : nullptr;
        };
        return {tagOf(numeric->GetLimits().minimum), tagOf(numeric->GetLimits().maximum)};
    }
}

template <class T> int ValueKeyboardImpl<T>::GetDataType() const
{
    using V = Tag::Value;
    if constexpr (std::is_same_v<T, bool>)
        return V::TypeBool;
    else if constexpr (std::is_same_v<T, int8_t>)
        return V::TypeInt8;
    else if constexpr (std::is_same_v<T, int16_t>)
        return V::TypeInt16;
    else if constexpr (std::is_same_v<T, int32_t>)
        return V::TypeInt32;
    else if constexpr (std::is_same_v<T, int64_t>)
        return V::TypeInt64;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return V::TypeUInt8;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return V::TypeUInt16;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return V::TypeUInt32;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return V::TypeUInt64;
    else if constexpr (std::is_same_v<T, float>)
        return V::TypeFloat;
    else
        return V::TypeDouble;
}

// Creates the keyboard that suits a tag's data type, or returns null when memory runs out.
std::unique_ptr<Keyboard> Keyboard::CreateByDataType(CGUICompositeObject* parent, Runtime* runtime,
                                                     const CGUIRect& rect, uint16_t id,
                                                     uint16_t kind, bool placeNearOwner,
                                                     Controls::ControlBase* owner, int dataType)
{
    // T appears in no argument and cannot be deduced, so the calls below name it through
    // operator().
    const auto make = [&]<class T>(bool textFlag = false) -> std::unique_ptr<Keyboard> {
        return std::make_unique<ValueKeyboardImpl<T>>(parent, runtime, rect, id, kind,
                                                      placeNearOwner, owner, textFlag);
    };
    using V = Tag::Value;
    try {
        switch (dataType) {
        case V::TypeBool:
            return make.operator()<bool>();
        case V::TypeInt16:
            return make.operator()<int16_t>();
        case V::TypeInt32:
            return make.operator()<int32_t>();
        case V::TypeInt64:
            return make.operator()<int64_t>();
        case V::TypeUInt8:
            return make.operator()<uint8_t>();
        case V::TypeUInt16:
            return make.operator()<uint16_t>();
        case V::TypeUInt32:
            return make.operator()<uint32_t>();
        case V::TypeUInt64:
            return make.operator()<uint64_t>();
        case V::TypeFloat:
            return make.operator()<float>();
        case V::TypeDouble:
            return make.operator()<double>();
        case V::TypeString:
            // A string has no numeric type, so uint8_t only fills the template argument and the
            // flag selects the string entry.
            return make.operator()<uint8_t>(true);
        default:
            // TypeInt8 has no case of its own and arrives here together with unknown types.
            return make.operator()<int8_t>();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The template's member bodies are in a source file, so other files can link only to the types
// listed here. A new type in CreateByDataType should get its line too.
template class ValueKeyboardImpl<bool>;
template class ValueKeyboardImpl<int8_t>;
template class ValueKeyboardImpl<int16_t>;
template class ValueKeyboardImpl<int32_t>;
template class ValueKeyboardImpl<int64_t>;
template class ValueKeyboardImpl<uint8_t>;
template class ValueKeyboardImpl<uint16_t>;
template class ValueKeyboardImpl<uint32_t>;
template class ValueKeyboardImpl<uint64_t>;
template class ValueKeyboardImpl<float>;
template class ValueKeyboardImpl<double>;

} // namespace Screens
