/*
 * Edits a working copy of a bound tag value with rules picked by the keyboard's kind. Open builds
 * the formatters for the copy and its limits, then binds the fields to them, so the old bindings
 * must be gone before it replaces a formatter. Key methods change only the working copy, and
 * Accept checks it and writes it to the tag. The number kinds carry the entry as text in m_Typed
 * from key to key, while the text kind edits the formatter's text at a byte cursor. The methods
 * ending in Through also pass the new text to the owner's formatter when the keyboard edits in
 * place.
 */
#include <screens/SystemKeyboard.h>

#include <controls/ControlBase.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/ValueFormatter.h>
#include <util/Text.h>

#include <kit/GUIObject.h>

#include <new>

namespace Screens {

namespace {

namespace Text = Tiller::Utility::Text;

// The limits of a numeric value in the text formatter's arithmetic.
template <class T> bool LimitsOf(const Tag::Value& value, double& minimum, double& maximum)
{
    // The cast succeeds only for the exact value type. Otherwise the outputs keep what the caller
    // put there, which serves as the default range.
    const auto* numeric = dynamic_cast<const Tag::NumericValue<T>*>(&value);
    if (numeric == nullptr)
        return false;
    minimum = static_cast<double>(numeric->GetMinimum());
    maximum = static_cast<double>(numeric->GetMaximum());
    return true;
}

template <class T> bool IntegerLimitsOf(const Tag::Value& value, int64_t& minimum, int64_t& maximum)
{
    const auto* numeric = dynamic_cast<const Tag::NumericValue<T>*>(&value);
    if (numeric == nullptr)
        return false;
    minimum = static_cast<int64_t>(numeric->GetMinimum());
    const T top = numeric->GetMaximum();
    // An unsigned 64-bit maximum above INT64_MAX is held at INT64_MAX. The signedness test matters
    // for a negative maximum of a signed type: -1 looks huge as uint64_t, yet must stay -1.
    maximum = static_cast<uint64_t>(top) > static_cast<uint64_t>(INT64_MAX) && std::is_unsigned_v<T>
                  ? INT64_MAX
                  : static_cast<int64_t>(top);
    return true;
}

// The bound value's limits, as integers or as doubles.
void ReadLimits(const Tag::Value& value, Tag::Value& minimum, Tag::Value& maximum)
{
    if (value.IsFloatingPoint()) {
        // The lowest double is minus max(); min() would be the smallest positive normal number.
        double low = -std::numeric_limits<double>::max();
        double high = std::numeric_limits<double>::max();
        // The chain stops at the first type that matches. If none does, the defaults above remain.
        LimitsOf<float>(value, low, high) || LimitsOf<double>(value, low, high);
        minimum.Set(low);
        maximum.Set(high);
        return;
    }
    int64_t low = INT64_MIN;
    int64_t high = INT64_MAX;
    IntegerLimitsOf<bool>(value, low, high) || IntegerLimitsOf<int8_t>(value, low, high) ||
        IntegerLimitsOf<int16_t>(value, low, high) || IntegerLimitsOf<int32_t>(value, low, high) ||
        IntegerLimitsOf<int64_t>(value, low, high) || IntegerLimitsOf<uint8_t>(value, low, high) ||
        IntegerLimitsOf<uint16_t>(value, low, high) ||
        IntegerLimitsOf<uint32_t>(value, low, high) || IntegerLimitsOf<uint64_t>(value, low, high);
    minimum.Set(low);
    maximum.Set(high);
}

// Keeps digits and minus signs in their order: "12:59" gives "1259".
std::string DigitsOf(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == '-')
            digits.push_back(c);
    }
    return digits;
}

} // namespace

SystemKeyboard::KeyboardKind SystemKeyboard::KindOf(uint16_t id)
{
    // The ids from 65200 to 65210, both included, are the text keyboards. An id not named below is
    // a dialog, whose typed characters TypeCharacter ignores.
    if (id >= 65200 && id <= 65210)
        return KindText;
    switch (id) {
    case 65001:
    case 65002:
    case 65007:
    case 65010:
        return KindNumeric;
    case 65009:
    case 65012:
        return KindLabelled;
    case 65005:
    case 65006:
        return KindStepOnly;
    default:
        return KindDialog;
    }
}

std::unique_ptr<SystemKeyboard>
SystemKeyboard::Create(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                       uint16_t id, uint16_t kind, bool placeNearOwner,
                       Controls::ControlBase* owner, Tag::ValueFormatter* bound, uint16_t screenId)
{
    // A screen id of 0 means that the object's own id also selects the keyboard kind.
    if (screenId == 0)
        screenId = id;
    try {
        auto keyboard = std::make_unique<SystemKeyboard>(
            parent, runtime, rect, id, kind, placeNearOwner, owner, bound, KindOf(screenId));
        keyboard->SetKeyboardId(screenId);
        return keyboard;
    } catch (const std::bad_alloc&) {
        // Only a failed allocation becomes a null result; other exceptions pass on to the caller.
        return nullptr;
    }
}

// Only the text kind gets a cursor. The others add characters at the end of the entry.
SystemKeyboard::SystemKeyboard(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                               uint16_t id, uint16_t kind, bool placeNearOwner,
                               Controls::ControlBase* owner, Tag::ValueFormatter* bound,
                               KeyboardKind keyboardKind)
    : Keyboard(parent, runtime, rect, id, kind, placeNearOwner, owner, bound, false),
      m_KeyboardKind(keyboardKind), m_CursorMode(keyboardKind == KindText)
{
    CGUIRect ownerRect;
    if (owner != nullptr && owner->GetOwner() != nullptr)
        ownerRect = owner->GetOwner()->GetAbsRect();
    SetOwnerRect(ModalBackgroundFor(id), ownerRect);
}

SystemKeyboard::~SystemKeyboard()
{
    // Runs while this class's members still exist; they are destroyed before the base destructor
    // starts.
    Release();
}

bool SystemKeyboard::IsNumericKind() const
{
    return m_KeyboardKind == KindStepOnly || m_KeyboardKind == KindLabelled ||
           m_KeyboardKind == KindNumeric;
}

// The labelled kind shows m_Decorated, a string that can carry the label, while the value itself
// stays in m_TextFormatter.
Tag::ValueFormatter* SystemKeyboard::GetDisplayFormatter()
{
    return m_KeyboardKind == KindLabelled && m_Decorated ? m_Decorated.get()
                                                         : m_TextFormatter.get();
}

bool SystemKeyboard::Open(Tag::ValueFormatter* bound, Controls::ControlBase* owner,
                          PopupEditContextAbs* editContext, const CGUIRect* rect)
{
    // Nothing has been changed yet when an opening without a value is refused.
    if (bound == nullptr || bound->GetValue() == nullptr)
        return false;
    // The fields, and an owner from an opening before, let go of the formatters that are made
    // anew here.
    RestoreOwnerFormatter();
    UnbindChildren();
    const Tag::Value& value = *bound->GetValue();
    if (IsNumericKind() && value.IsNumeric()) {
        // The limits take the same two wide types as the entry below, double or int64_t, so
        // CheckLimits can compare like with like.
        m_MinimumFormatter = std::make_unique<Tag::ValueFormatter>(
            value.IsFloatingPoint() ? Tag::Value::Create<double>(0.0)
                                    : Tag::Value::Create<int64_t>(0),
            0);
        m_MaximumFormatter = std::make_unique<Tag::ValueFormatter>(
            value.IsFloatingPoint() ? Tag::Value::Create<double>(0.0)
                                    : Tag::Value::Create<int64_t>(0),
            0);
        m_MinimumFormatter->CopyFormat(*bound);
        m_MaximumFormatter->CopyFormat(*bound);
        // The kind is set after the copied format, which would otherwise bring the bound
        // formatter's own kind along.
        m_MinimumFormatter->SetKind(0);
        m_MaximumFormatter->SetKind(0);
        ReadLimits(value, *m_MinimumFormatter->GetValue(), *m_MaximumFormatter->GetValue());
    }
    m_Open = true;
    if (!m_InPlace)
        InvalidateArea();
    m_Bound = bound;
    if (value.IsFloatingPoint()) {
        // The entry is a separate value, so nothing typed reaches the tag before it is written.
        m_TextFormatter = std::make_unique<Tag::ValueFormatter>(Tag::Value::Create<double>(0.0), 0);
    } else if (value.IsNumeric()) {
        m_TextFormatter = std::make_unique<Tag::ValueFormatter>(Tag::Value::Create<int64_t>(0), 0);
    } else {
        m_TextFormatter = bound->Clone();
    }
    if (value.IsNumeric()) {
        value.AssignTo(*m_TextFormatter->GetValue());
        m_TextFormatter->CopyFormat(*bound);
        // A time is edited as the digits shown (12:59 is 1259).
        if (IsTimeKind(m_TextFormatter->GetKind())) {
            const std::string digits = DigitsOf(bound->GetText(true));
            m_TextFormatter->raw = true;
            // Text without digits leaves the value that was assigned above.
            if (!digits.empty())
                m_TextFormatter->GetValue()->Set(
                    static_cast<int64_t>(std::strtoll(digits.c_str(), nullptr, 10)));
        }
    }
    m_TextFormatter->password = bound->password;
    // The cursor counts bytes of UTF-8, not characters, and starts behind the last one.
    if (m_CursorMode)
        m_Cursor = static_cast<uint32_t>(m_TextFormatter->GetText(true).size());
    SetOwnerControl(owner);
    ShadeOwnerRect(owner, rect);
    m_EditContext = editContext;
    // The first character typed replaces the value shown instead of extending it.
    m_Replace = true;
    SetPositionId(GetKeyboardId());
    RestorePosition();
    m_Typed = m_TextFormatter->GetText(true);
    if (m_KeyboardKind == KindLabelled) {
        // A string value is needed here, since a number could not hold its label.
        m_Decorated = std::make_unique<Tag::ValueFormatter>(Tag::Value::CreateString(255, 0), 6);
        m_Decorated->SetFromText(bound->GetTextWithLabel());
    }
    ShowInOwner();
    UpdateScrollNavigation();
    // Comes last, since the bindings refer to the formatters made above.
    BindChildren();
    return true;
}

void SystemKeyboard::OnClosePopup()
{
    // A second close does nothing, so editing is ended once for each opening.
    if (!m_Open)
        return;
    EndEditing();
    UnbindChildren();
    m_Open = false;
}

bool SystemKeyboard::EnableDisplayLimitCheck(bool on)
{
    Tag::Value* value = m_TextFormatter != nullptr ? m_TextFormatter->GetValue() : nullptr;
    // The result is the earlier state of the check, which a caller needs to put it back.
    return value != nullptr && value->EnableLimitCheck(on);
}

std::string SystemKeyboard::GetDisplayText(bool forWriting)
{
    return m_TextFormatter != nullptr ? m_TextFormatter->GetText(forWriting) : std::string();
}

bool SystemKeyboard::SetDisplayText(const std::string& text)
{
    if (m_TextFormatter == nullptr)
        return false;
    // Text set from outside puts the cursor behind its end.
    if (m_CursorMode)
        m_Cursor = static_cast<uint32_t>(text.size());
    return m_TextFormatter->SetFromText(text);
}

// Returns true when the entry is in range or has no limits. Otherwise it puts the limit that was
// passed into the entry and returns false: with a maximum of 100, an entry of 250 becomes 100. The
// operator then sees the corrected value and has to accept again.
bool SystemKeyboard::CheckLimits()
{
    if (m_TextFormatter == nullptr || m_MinimumFormatter == nullptr ||
        m_MaximumFormatter == nullptr)
        return true;
    Tag::Value& value = *m_TextFormatter->GetValue();
    const Tag::Value& minimum = *m_MinimumFormatter->GetValue();
    const Tag::Value& maximum = *m_MaximumFormatter->GetValue();
    bool above = false;
    bool below = false;
    if (value.IsFloatingPoint()) {
        above = value.AsDouble() > maximum.AsDouble();
        below = value.AsDouble() < minimum.AsDouble();
    } else {
        above = value.AsInt64() > maximum.AsInt64();
        below = value.AsInt64() < minimum.AsInt64();
    }
    if (!above && !below)
        return true;
    // With a minimum of 10 and a maximum of 5 no value can pass: 7 turns into 5, and 5 into 10 on
    // the next try. The beep is for this case alone.
    if (minimum.AsDouble() > maximum.AsDouble())
        Beep();
    (above ? maximum : minimum).AssignTo(value);
    m_Typed = m_TextFormatter->GetText(true);
    // The next character starts a new entry rather than adding to the limit.
    m_Replace = true;
    return false;
}

bool SystemKeyboard::WriteEntry()
{
    return WriteText(m_TextFormatter->GetText(true));
}

// A code of 0 skips the checks and the write and only notifies the owner. With another code, false
// means that the entry was refused and the owner is not notified.
bool SystemKeyboard::Accept(uint16_t code)
{
    if (code != 0 && m_Bound != nullptr && m_TextFormatter != nullptr) {
        if (m_KeyboardKind == KindNumeric || m_KeyboardKind == KindLabelled) {
            const Tag::Value* tag = m_Bound->GetValue();
            Tag::Value& value = *m_TextFormatter->GetValue();
            // The last two digits may not pass 59 in this kind: 1259 is taken, 1260 is refused.
            if (m_TextFormatter->GetKind() == 5 && value.AsInt64() % 100 > 59)
                return false;
            const bool duration = tag != nullptr && tag->IsDuration();
            // CheckLimits also changes the entry, so for a duration it must not even be called.
            if (!duration && !CheckLimits()) {
                // CheckLimits corrected only the value. This rebuilds the decorated text from it,
                // so that the field shows the limit too.
                if (m_KeyboardKind == KindLabelled)
                    ApplyText(m_TextFormatter->GetText(true));
                return false;
            }
        }
        if (!WriteEntry())
            return false;
    }
    NotifyOwner();
    return true;
}

// Makes the text the current entry in m_Typed and in the formatter, then refreshes the fields. For
// the labelled kind it also rebuilds the decorated text: "12" with the label "mm" becomes "12 mm".
void SystemKeyboard::ApplyText(std::string text)
{
    if (m_TextFormatter == nullptr)
        return;
    switch (m_KeyboardKind) {
    case KindLabelled: {
        m_Typed = text;
        m_TextFormatter->SetFromText(text);
        const std::string label = m_TextFormatter->GetLabel();
        if (m_Decorated)
            m_Decorated->SetFromText(label.empty() ? text : text + " " + label);
        break;
    }
    case KindStepOnly:
    case KindNumeric:
        // The decimals are placed before the text is stored, so the next key continues from the
        // text in its shifted form.
        m_Typed = FormatDecimals(std::move(text));
        m_TextFormatter->SetFromText(m_Typed);
        break;
    default:
        break;
    }
    RefreshBindings();
}

std::string SystemKeyboard::FormatDecimals(std::string text) const
{
    // Time entries are plain digits or hold a separator of their own, so no decimal point is moved
    // in them.
    if (m_TextFormatter == nullptr || IsTimeKind(m_TextFormatter->GetKind()))
        return text;
    return ShiftDecimals(std::move(text), m_TextFormatter->GetDecimals());
}

// Changes the caller's text as well as the formatter, because the numeric callers hand the same
// text to ApplyText next.
void SystemKeyboard::InsertCharacter(std::string& text, uint32_t code)
{
    const std::string character = CodeText(code);
    if (m_CursorMode) {
        // A cursor behind the end would make std::string::insert throw, so the key is dropped.
        if (text.size() < m_Cursor)
            return;
        text.insert(m_Cursor, character);
        // Moves on by bytes: a character of two bytes moves the cursor by two.
        m_Cursor += static_cast<uint32_t>(character.size());
    } else {
        text += character;
    }
    m_TextFormatter->SetFromText(text);
    m_Replace = false;
}

void SystemKeyboard::TypeNumeric(uint32_t code)
{
    std::string text = m_Typed;
    // Only the local copy is emptied here. If the key is refused below, m_Typed and the pending
    // replacement stay as they were.
    if (m_Replace) {
        text.clear();
        m_Cursor = 0;
    }
    const std::string character = CodeText(code);
    const uint8_t k = m_TextFormatter->GetKind();
    if (!IsDigitOfKind(k, character))
        return;
    // A lone zero gives way to the digit: "0" and 7 give "7", "-0" and 5 give "-5".
    if ((k == 0 || k == 1) && text == "0")
        text.clear();
    else if ((k == 0 || k == 1) && text == "-0")
        text = "-";
    InsertCharacter(text, code);
    ApplyText(text);
}

void SystemKeyboard::TypeLabelled(uint32_t code)
{
    // Cuts off a label behind the first space, so "12 mm" is edited as "12". Without a space the
    // whole text is taken.
    std::string text = m_Typed.substr(0, m_Typed.find(' '));
    if (m_Replace) {
        text.clear();
        m_Cursor = 0;
    }
    const uint8_t k = m_TextFormatter->GetKind();
    const size_t d = m_TextFormatter->GetDecimals();
    const size_t point = text.find_first_of(".:");
    // The decimal places are used up: with two of them, "1.25" has 4 - 1 - 1 = 2 characters behind
    // the point and takes no more.
    if (point != std::string::npos && text.size() - point - 1 >= d)
        return;
    std::string character = CodeText(code);
    // A point needs decimal places to fill, may occur once, and is accepted in kinds 0 and 5 only.
    if (character == "." && (d == 0 || point != std::string::npos || (k != 0 && k != 5)))
        return;
    if (!(character == "." || IsDigitOfKind(0, character)))
        return;
    if (text == "0")
        text.clear();
    // The point key stands for the colon in this kind, so "12" becomes "12:". Only the code
    // changes, as the checks on the character are done.
    if (k == 5 && character == ".")
        code = ':';
    InsertCharacter(text, code);
    ApplyText(text);
}

void SystemKeyboard::TypeText(uint32_t code)
{
    // The formatter's own text is the entry here; m_Typed plays no part in the text kind.
    std::string text = m_TextFormatter->GetText(true);
    if (m_Replace) {
        text.clear();
        m_Cursor = 0;
    }
    const std::string character = CodeText(code);
    // A broken character never reaches a tag.
    if (character.empty() || !Text::IsValidUtf8(character) || !FitsMaxLength(text, code)) {
        Beep();
        return;
    }
    InsertCharacter(text, code);
    RefreshBindings();
}

void SystemKeyboard::TypeCharacter(uint32_t code)
{
    if (m_TextFormatter == nullptr)
        return;
    switch (m_KeyboardKind) {
    case KindNumeric:
        TypeNumeric(code);
        break;
    case KindLabelled:
        TypeLabelled(code);
        break;
    case KindText:
        TypeText(code);
        break;
    default:
        break;
    }
}

void SystemKeyboard::Backspace()
{
    if (m_TextFormatter == nullptr)
        return;
    if (m_KeyboardKind == KindText) {
        std::string text = m_TextFormatter->GetText(true);
        if (text.empty())
            return;
        const size_t before = text.size();
        // Behind the last character the last one goes, inside the text the one before the cursor.
        // At position 0 the text stays as it is.
        if (m_Cursor >= text.size())
            text = Text::RemoveLastUtf8Char(text);
        else if (m_Cursor > 0)
            text = Text::RemoveUtf8CharBefore(text, m_Cursor);
        // The cursor goes back by the bytes removed: from 3 to 1 when a two-byte character goes.
        // The minimum keeps the unsigned cursor from wrapping below 0.
        m_Cursor -= std::min<uint32_t>(m_Cursor, static_cast<uint32_t>(before - text.size()));
        m_TextFormatter->SetFromText(text);
        m_Replace = false;
        RefreshBindings();
        return;
    }
    if (m_KeyboardKind != KindNumeric && m_KeyboardKind != KindLabelled)
        return;
    std::string text = m_KeyboardKind == KindLabelled ? m_Typed : m_TextFormatter->GetText(false);
    if (!text.empty()) {
        text = Text::RemoveLastUtf8Char(text);
        // A number is never left empty: deleting the 7 of "7" leaves "0".
        if (text.empty())
            text = "0";
        ApplyText(text);
    }
    m_Replace = false;
}

void SystemKeyboard::ToggleSign()
{
    if (m_KeyboardKind == KindText) {
        // In a text the key is an ordinary character that goes in at the cursor.
        TypeCharacter('-');
        return;
    }
    if (m_KeyboardKind != KindNumeric && m_KeyboardKind != KindLabelled)
        return;
    std::string text = m_KeyboardKind == KindLabelled ? m_Typed : m_TextFormatter->GetText(false);
    // Works on the text, so "12" becomes "-12" and "-12" becomes "12".
    text = !text.empty() && text[0] == '-' ? text.substr(1) : "-" + text;
    ApplyText(text);
    // The next digit extends the signed number instead of replacing it.
    m_Replace = false;
}

void SystemKeyboard::Clear()
{
    if (m_TextFormatter == nullptr)
        return;
    if (m_KeyboardKind == KindText) {
        m_Cursor = 0;
        m_TextFormatter->SetFromText("");
        RefreshBindings();
    } else if (m_KeyboardKind == KindNumeric || m_KeyboardKind == KindLabelled) {
        // An emptied number is zero, not an empty text.
        ApplyText("0");
    }
    m_Replace = false;
}

void SystemKeyboard::SetText(const std::string& text)
{
    if (m_KeyboardKind != KindText || m_TextFormatter == nullptr)
        return;
    const Tag::Value* bound = m_Bound != nullptr ? m_Bound->GetValue() : nullptr;
    // Cut to the bound value's size before the cursor is placed, so that the cursor never points
    // past the text kept.
    const std::string cut = bound != nullptr ? CutToBytes(text, bound->GetSize()) : text;
    m_Cursor = static_cast<uint32_t>(cut.size());
    m_TextFormatter->SetFromText(cut);
    m_Replace = false;
    RefreshBindings();
}

void SystemKeyboard::SetNumber(float number)
{
    if (!IsNumericKind() || m_TextFormatter == nullptr)
        return;
    m_TextFormatter->GetValue()->Set(number);
    // The number is read back through the formatter, so that the entry has the form a typed one
    // would have.
    SetDisplayText(m_TextFormatter->GetText(true));
    m_Typed = m_TextFormatter->GetText(true);
    if (m_KeyboardKind == KindLabelled)
        ApplyText(m_TextFormatter->GetText(true));
    m_Replace = false;
}

// False means the keyboard does not step at all; a value that is not a number returns true and is
// left alone. The step is made on a clone, which is assigned to the entry only after its time
// fields are put right.
bool SystemKeyboard::Step(bool up, bool byOne, bool writeThrough)
{
    if (!IsNumericKind() || m_TextFormatter == nullptr)
        return false;
    Tag::Value* value = m_TextFormatter->GetValue();
    if (!value->IsNumeric())
        return true;
    // The earlier state is kept and put back below, since the check is wanted for this step only.
    const bool was = value->EnableLimitCheck(true);
    std::unique_ptr<Tag::Value> clone(value->Clone());
    const uint8_t k = m_TextFormatter->GetKind();
    const uint8_t step = byOne ? 1 : 10;
    if (up)
        clone->Increment(step, true);
    else
        clone->Decrement(step, true);
    // Plain counting does not respect the fields: 1259 plus 1 is 1260, which has 60 in its last
    // field.
    if (Tag::ValueFormatter::IsTimeKind(k) || k == 5)
        clone->Set(CorrectTimeFields(up, k, clone->AsInt64()));
    clone->AssignTo(*value);
    value->EnableLimitCheck(was);
    m_Typed = m_TextFormatter->GetText(true);
    if (m_KeyboardKind == KindLabelled)
        ApplyText(m_Typed);
    // A digit typed after a step starts a new entry.
    m_Replace = true;
    RefreshBindings();
    if (writeThrough)
        WriteThrough();
    return true;
}

void SystemKeyboard::WriteThrough()
{
    Controls::ControlBase* owner = GetOwnerControl();
    // Without editing in place, the owner's formatter is left alone until the entry is accepted.
    if (!m_InPlace || owner == nullptr || owner->GetOwnFormatter() == nullptr ||
        m_TextFormatter == nullptr)
        return;
    owner->GetOwnFormatter()->SetFromText(m_TextFormatter->GetText(true));
}

void SystemKeyboard::BackspaceThrough()
{
    Backspace();
    WriteThrough();
}

void SystemKeyboard::ToggleSignThrough()
{
    ToggleSign();
    WriteThrough();
}

void SystemKeyboard::ClearThrough()
{
    Clear();
    WriteThrough();
}

void SystemKeyboard::TypeDigitThrough(uint32_t code)
{
    TypeCharacter(code);
    WriteThrough();
}

void SystemKeyboard::RefreshText()
{
    RefreshBindings();
}

// Binds the entry fields to the displayed formatter and the limit fields to their own. The
// bindings receive the formatters by reference, so this has to run again whenever Open has made
// new ones.
void SystemKeyboard::BindChildren()
{
    Keyboard::BindChildren();
    const bool masked = IsMasked();
    if (Tag::ValueFormatter* display = GetDisplayFormatter()) {
        for (Controls::ControlBase* control : GetRoleControls(RoleEntry))
            SetBinding(control, std::make_unique<KeyboardTextBinding>(*this, *control, *display,
                                                                      masked, false));
        m_LastMasked = masked;
    }
    if (IsNumericKind()) {
        for (auto [role, formatter] : {std::pair{RoleMinimum, m_MinimumFormatter.get()},
                                       std::pair{RoleMaximum, m_MaximumFormatter.get()}}) {
            // The limit formatters exist only once a numeric value has been opened.
            if (formatter == nullptr)
                continue;
            for (Controls::ControlBase* control : GetRoleControls(role))
                SetBinding(control, std::make_unique<KeyboardFieldBinding>(
                                        *control, *this, *formatter, masked, false));
        }
    }
    m_FieldsBound = true;
    RefreshBindings();
}

// Must run before a formatter is replaced, as the bindings set above still refer to the old one.
void SystemKeyboard::UnbindChildren()
{
    for (uint16_t role : {RoleEntry, RoleMinimum, RoleMaximum}) {
        for (Controls::ControlBase* control : GetRoleControls(role))
            SetBinding(control, nullptr);
    }
    m_FieldsBound = false;
}

Keyboard::KeyRequest SystemKeyboard::RequestFor(uint32_t key) const
{
    // One answer serves twice: a numeric kind limits the keys to digits and also lets "-" toggle
    // the sign.
    const bool numeric = IsNumericKind();
    return MapCharacter(key, numeric, numeric, !numeric && GetKind() == 6, m_KeyMap);
}

} // namespace Screens
