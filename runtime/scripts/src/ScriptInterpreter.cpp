/*
 * Decodes and executes one script's byte code. Run charges the shared budget, reads a group and a
 * sub-op byte and calls the group's Execute method, whose operand reads move m_Position to the
 * next instruction. Functions that yield a value come in through the Intern group:
 * EvaluateFunction reads a second group and sub-op and writes the result to a target tag. Tags,
 * texts, trigger slots and screens are reached through m_Host. Operands are read before missing
 * tags are dealt with, because an unread operand would be decoded as the next instruction.
 */
#include <scripts/ScriptBudget.h>
#include <scripts/ScriptHost.h>
#include <scripts/ScriptInterpreter.h>

#include <services/DateTime.h>
#include <services/SystemMessages.h>
#include <services/TextHelpers.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <bit>
#include <cstring>
#include <limits>

namespace Scripting {

namespace {

// Thrown by the operand readers when an operand runs past the code; caught in Run.
struct CutCode
{
};

const char* const CommandUnknown = "Command < ?? > ";
const char* const OperandUnknown = "Operand < ?? >";
const char* const TagMissing = "Tag < ?? >";
const char* const GroupUnknown = "Group < ?? > ";
const char* const LimitReached = "Limit < ?? > ";
// Posted by itself, without the script name and command number that ErrorText adds.
const char* const RecipeFailed = "Script Recipe function failed ";

// Indexed by the group byte, so the order must follow the Group enum. A byte of 8 or more gives no
// name, which lets ErrorText describe an unknown group too.
const char* GroupName(std::uint8_t group)
{
    static const char* const names[] = {
        " Group < Intern > ",  " Group < Standard > ",
        " Group < Tag > ",     " Group < Recipe > ",
        " Group < Time > ",    " Group < SpecFunc > ",
        " Group < PlcText > ", " Group < User Management > ",
    };
    return group < std::size(names) ? names[group] : "";
}

enum class NumberClass
{
    Float,
    Signed,
    Unsigned,
};

// Floating point is tested first, so such a value never reaches the integer classes, whatever
// IsSigned says of it.
NumberClass ClassOf(const Tag::Value& value)
{
    if (value.IsFloatingPoint()) {
        return NumberClass::Float;
    }
    return value.IsSigned() ? NumberClass::Signed : NumberClass::Unsigned;
}

// Integers change class by their two's-complement bits (-1 as unsigned is all ones); floating
// point values convert by the tag model's saturating rules.
std::uint64_t AsUnsigned(const Tag::Value& value)
{
    // A signed integer is read as signed and then cast, so -1 becomes 0xFFFFFFFFFFFFFFFF. The
    // other values go through AsUInt64.
    if (value.IsSigned() && !value.IsFloatingPoint()) {
        return static_cast<std::uint64_t>(value.AsInt64());
    }
    return value.AsUInt64();
}

std::int64_t AsSigned(const Tag::Value& value)
{
    // The mirror of AsUnsigned: an unsigned 0xFFFFFFFFFFFFFFFF becomes -1. Text is not numeric and
    // goes through AsInt64.
    if (value.IsNumeric() && !value.IsSigned() && !value.IsFloatingPoint()) {
        return static_cast<std::int64_t>(value.AsUInt64());
    }
    return value.AsInt64();
}

// Integer arithmetic wraps: computed on unsigned numbers, so no input is undefined.
std::int64_t WrapSigned(std::uint64_t bits)
{
    return static_cast<std::int64_t>(bits);
}

// A divisor of 0 gives 0. The smallest signed number divided by -1 returns itself, since its
// positive counterpart does not fit; the plain division would be undefined in both cases. The
// second test is compiled for signed types only, as -1 would turn into the largest value of an
// unsigned one.
template <typename T> T DivideOrZero(T a, T b)
{
    if (b == 0) {
        return 0;
    }
    if constexpr (std::is_signed_v<T>) {
        if (a == std::numeric_limits<T>::min() && b == -1) {
            return a;
        }
    }
    return a / b;
}

// 0 marks a type without an integer width: ShiftInType then leaves the tag alone and RunningBit
// skips its sign-bit correction.
int WidthOf(int type)
{
    switch (type) {
    case Tag::Value::TypeInt8:
    case Tag::Value::TypeUInt8:
        return 8;
    case Tag::Value::TypeInt16:
    case Tag::Value::TypeUInt16:
        return 16;
    case Tag::Value::TypeInt32:
    case Tag::Value::TypeUInt32:
        return 32;
    case Tag::Value::TypeInt64:
    case Tag::Value::TypeUInt64:
        return 64;
    default:
        return 0;
    }
}

// Shift of an integer tag in its own type; bool, floating point and text tags stay as they are.
void ShiftInType(Tag::Value& tag, std::uint8_t count, bool left)
{
    const int type = tag.GetDataType();
    const int width = WidthOf(type);
    if (width == 0) {
        return;
    }
    unsigned n = count;
    // Below 64 bits the count is taken modulo 32, so 33 shifts by 1 and 32 not at all, while 9
    // shifts an unsigned 8-bit tag to 0. For 64-bit tags a count of 64 or more changes nothing.
    // Both rules keep the shifts below within the range C++ defines.
    if (width < 64) {
        n %= 32;
    } else if (n >= 64) {
        return;
    }
    // Width 64 needs its own case, because shifting 1ULL by 64 is undefined. An 8-bit tag gets the
    // mask 0xFF.
    const std::uint64_t mask = width == 64 ? ~0ULL : (1ULL << width) - 1;
    std::uint64_t bits;
    if (left) {
        bits = AsUnsigned(tag) << n;
    } else if (tag.IsSigned()) {
        // The sign fills in from the left: an 8-bit -8 shifted by 1 gives -4, which is masked to
        // 0xFC and cast back to -4 below.
        bits = static_cast<std::uint64_t>(tag.AsInt64() >> n);
    } else {
        bits = (AsUnsigned(tag) & mask) >> n;
    }
    bits &= mask;
    // Set receives a number of the tag's own type, so that the top bit counts as the sign: an
    // 8-bit signed 64 shifted left by 1 has the bits 0x80 and is stored as -128, not passed on as
    // 128.
    switch (type) {
    case Tag::Value::TypeInt8:
        tag.Set(static_cast<std::int8_t>(bits));
        break;
    case Tag::Value::TypeUInt8:
        tag.Set(static_cast<std::uint8_t>(bits));
        break;
    case Tag::Value::TypeInt16:
        tag.Set(static_cast<std::int16_t>(bits));
        break;
    case Tag::Value::TypeUInt16:
        tag.Set(static_cast<std::uint16_t>(bits));
        break;
    case Tag::Value::TypeInt32:
        tag.Set(static_cast<std::int32_t>(bits));
        break;
    case Tag::Value::TypeUInt32:
        tag.Set(static_cast<std::uint32_t>(bits));
        break;
    case Tag::Value::TypeInt64:
        tag.Set(static_cast<std::int64_t>(bits));
        break;
    // Only TypeUInt64 gets here, since the types without a width have returned above.
    default:
        tag.Set(bits);
        break;
    }
}

// The running bit: exactly one bit set after every change.
void RunningBit(Tag::Value& tag, std::uint8_t requested, bool left, bool wrap)
{
    unsigned width = requested > 64 ? 64 : requested;
    const int own = WidthOf(tag.GetDataType());
    // A signed tag used in its full width gives up the sign bit: a request of 16 on a signed
    // 16-bit tag moves within 15 bits, with 0x4000 as the top, so the running bit never makes the
    // value negative.
    if (tag.IsSigned() && own != 0 && width == static_cast<unsigned>(own)) {
        --width;
    }
    if (width == 0) {
        return;
    }
    const std::uint64_t v = AsUnsigned(tag);
    const std::uint64_t top = 1ULL << (width - 1);
    // Isolates the lowest set bit: 12 (binary 1100) gives 4. A value with several bits set
    // therefore collapses to one bit when it moves, 12 to 8 on the left and to 2 on the right.
    const std::uint64_t lowest = v & (~v + 1);
    if (left) {
        // An empty value starts at bit 0. From the top bit the value returns to 1 with wrap and
        // stays as it is without.
        if (v == 0) {
            tag.Set(std::uint64_t{1});
        } else if (lowest < top) {
            tag.Set(lowest << 1);
        } else if (wrap) {
            tag.Set(std::uint64_t{1});
        }
        return;
    }
    // The mirror case: an empty value starts at the top bit, and bit 0 is the end where wrap
    // decides.
    if (v == 0) {
        tag.Set(top);
    } else if (lowest != 1) {
        tag.Set(lowest >> 1);
    } else if (wrap) {
        tag.Set(top);
    }
}

// Seconds since midnight: 08:30:15 gives 30615. The parts are not range-checked; an hour of 25
// gives at least 90000, which no clock time reaches, so a trigger with it does not fire.
std::uint32_t TimeOfDay(unsigned hour, unsigned minute, unsigned second)
{
    return hour * 3600U + minute * 60U + second;
}

} // namespace

// The host is kept by reference and screenChanged as a bare pointer, so both must stay valid while
// the interpreter runs. screenChanged may be null; the code is owned here.
ScriptInterpreter::ScriptInterpreter(ScriptHost& host, std::vector<std::uint8_t> code,
                                     std::uint16_t number, bool resident, bool alternate,
                                     bool* screenChanged)
    : m_Host(host), m_ScreenChanged(screenChanged), m_Code(std::move(code)), m_Number(number),
      m_Resident(resident), m_Alternate(alternate)
{}

// For these types the parameter bytes of a special function hold a project text id instead of the
// value; ExecuteSpecialFunction resolves it.
bool ScriptInterpreter::IsTextType(std::uint8_t type)
{
    return type == 0 || type == 10 || type == 27 || type == 34;
}

// Type 1 takes the four bytes as the bits of a float, so 0x3F800000 becomes 1.0. 0xFFFFFFFF is
// 4294967295 for type 0 and -1 for the types handled by the default case.
void ScriptInterpreter::SetConstant(Tag::Value& value, std::uint8_t type, std::uint32_t raw)
{
    switch (type) {
    case 0:
        value.Set(raw);
        break;
    case 1:
        value.Set(std::bit_cast<float>(raw));
        break;
    case 3:
        // The caller resolves the text; a numeric value ignores it.
        break;
    default:
        value.Set(static_cast<std::int32_t>(raw));
        break;
    }
}

// The target's class picks the conversion, not the source's: a non-numeric target gets the source
// formatted as text, an integer target gets its bits by AsSigned or AsUnsigned. Fitting the 64-bit
// number into a narrower tag is left to Set.
void ScriptInterpreter::AssignConverted(Tag::Value& target, const Tag::Value& source)
{
    if (!target.IsNumeric()) {
        Tag::TextToValue(target, Tag::ValueToText(source));
        return;
    }
    switch (ClassOf(target)) {
    case NumberClass::Float:
        target.Set(source.AsDouble());
        break;
    case NumberClass::Signed:
        target.Set(AsSigned(source));
        break;
    case NumberClass::Unsigned:
        target.Set(AsUnsigned(source));
        break;
    }
}

bool ScriptInterpreter::Run()
{
    // Every bracket closes on every way out.
    struct Bracket
    {
        ScriptInterpreter& self;
        explicit Bracket(ScriptInterpreter& s) : self(s)
        {
            self.m_Running = true;
            self.m_Host.SuspendAppStateSave();
        }
        ~Bracket()
        {
            self.m_Host.ResumeAppStateSave();
            self.m_Running = false;
        }
    } bracket(*this);
    // In a nested run this joins the caller's budget instead of starting a new one.
    ScriptBudget::Scope budget;

    // Reset at each start, so the same interpreter object can run its code again from the first
    // byte.
    m_Stop = false;
    m_Position = 0;
    while (!m_Stop) {
        // Running off the end between instructions ends the script like an end instruction.
        if (m_Position >= m_Code.size()) {
            break;
        }
        // Charged before decoding, so an endless loop of jumps ends here. The new instruction has
        // not been read yet, so the limit's message names the group and sub-op of the one before
        // it.
        if (!ScriptBudget::Charge()) {
            EndOverBudget();
            break;
        }
        try {
            m_Group = ReadU8();
            m_SubOp = ReadU8();
            switch (m_Group) {
            case Intern:
                ExecuteIntern();
                break;
            case Standard:
                ExecuteStandard();
                break;
            case TagGroup:
                ExecuteTag();
                break;
            case Recipe:
                ExecuteRecipe();
                break;
            case SpecFunc:
                ExecuteSpecialFunction();
                break;
            case PlcText:
                ExecutePlcText();
                break;
            case UserManagement:
                ExecuteUserManagement();
                break;
            // Time has no case because its triggers exist only as functions, reached through
            // EvaluateFunction. This is the only return of false; the other errors set m_Stop and
            // end in the true below.
            default:
                ReportError(GroupUnknown);
                return false;
            }
        } catch (const CutCode&) {
            // Part of the operands may have been consumed by now. That does no harm, because
            // ReportError stops the loop and m_Position is reset by the next Run.
            ReportError(CommandUnknown);
        }
        // A nested call may have used up the shared budget.
        if (!m_Stop && ScriptBudget::Exhausted()) {
            EndOverBudget();
        }
    }
    return true;
}

std::string ScriptInterpreter::ErrorText(const std::string& message)
{
    return m_Host.GetScriptName(m_Number, m_Resident, m_Alternate) + " (" + message +
           GroupName(m_Group) + " - Command: " + std::to_string(m_SubOp) + ")";
}

void ScriptInterpreter::EndOverBudget()
{
    // A program that is closing ends its scripts without troubling the operator with a message.
    if (ScriptBudget::StopRequested()) {
        m_Stop = true;
        return;
    }
    ReportError(LimitReached);
}

void ScriptInterpreter::ReportError(const std::string& message)
{
    // Only sets the flag: the loop in Run sees it after the current instruction, so callers must
    // return or break themselves if nothing more may happen.
    m_Stop = true;
    SystemMessage::PostScriptError(ErrorText(message));
}

std::uint8_t ScriptInterpreter::ReadU8()
{
    if (m_Position >= m_Code.size()) {
        throw CutCode{};
    }
    return m_Code[m_Position++];
}

std::uint16_t ScriptInterpreter::ReadU16()
{
    // The position is compared first, since the unsigned subtraction would wrap if it lay past the
    // end. Comparing what is left, instead of adding to the position, cannot overflow. On a throw
    // nothing has been consumed.
    if (m_Position > m_Code.size() || m_Code.size() - m_Position < 2) {
        throw CutCode{};
    }
    // Low byte first: 0x34 0x12 gives 0x1234.
    const std::uint16_t value =
        static_cast<std::uint16_t>(m_Code[m_Position] | (m_Code[m_Position + 1] << 8));
    m_Position += 2;
    return value;
}

std::uint32_t ScriptInterpreter::ReadU32()
{
    if (m_Position > m_Code.size() || m_Code.size() - m_Position < 4) {
        throw CutCode{};
    }
    std::uint32_t value = 0;
    // Goes from the highest byte down: 78 56 34 12 (hex) builds 0x12, 0x1234, 0x123456 and
    // 0x12345678.
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | m_Code[m_Position + static_cast<std::uint32_t>(i)];
    }
    m_Position += 4;
    return value;
}

Tag::Value* ScriptInterpreter::ReadTag()
{
    // The four id bytes are consumed whether or not a tag is found. Callers must be ready for
    // null, which stands for an id without a tag.
    return m_Host.FindTag(ReadU32());
}

std::string ScriptInterpreter::ReadProjectText()
{
    return m_Host.GetProjectText(ReadU32());
}

std::vector<std::uint8_t> ScriptInterpreter::ReadBytes(std::uint16_t count)
{
    if (m_Position > m_Code.size() || m_Code.size() - m_Position < count) {
        throw CutCode{};
    }
    // Zero bytes follow the data, so that a text parameter shorter than 4 bytes can still be read
    // as a 32-bit id: a single byte 7 gives 7, a count of 0 gives 0. A caller that needs the exact
    // length has to cut the padding off.
    std::vector<std::uint8_t> bytes(count + 50U, 0);
    std::memcpy(bytes.data(), m_Code.data() + m_Position, count);
    m_Position += count;
    return bytes;
}

ScriptInterpreter::Constant ScriptInterpreter::ReadConstant()
{
    Constant constant;
    // Separate statements fix the order of the two reads. The meaning of raw depends on the type
    // and is settled later, by SetConstant or by a text lookup.
    constant.type = ReadU8();
    constant.raw = ReadU32();
    return constant;
}

void ScriptInterpreter::Jump(std::uint32_t operandPosition, std::uint32_t offset)
{
    // The 32-bit sum wraps, which makes backward jumps possible: operand position 100 and offset
    // 0xFFFFFFF0 give 84. A target equal to the code size is allowed and ends the script normally.
    // Only the range is checked; the target has to be the start of an instruction, or operand
    // bytes are decoded as one.
    const std::uint32_t target = operandPosition + offset;
    if (target > m_Code.size()) {
        ReportError(CommandUnknown);
        return;
    }
    m_Position = target;
}

void ScriptInterpreter::ExecuteIntern()
{
    switch (m_SubOp) {
    case 0:
        break;
    case 1:
        m_Stop = true;
        break;
    case 2: {
        // Taken before ReadU32 moves the position, because the offset counts from its own first
        // byte: an offset of 4 leads to the next instruction.
        const std::uint32_t at = m_Position;
        Jump(at, ReadU32());
        break;
    }
    case 3:
        // The target's id comes first in the code, then the function's own group, sub-op and
        // operands. A null target is passed on, so the function can still consume its operands.
        EvaluateFunction(ReadTag());
        break;
    case 4: {
        Tag::Value* target = ReadTag();
        Tag::Value* source = ReadTag();
        if (target && source) {
            // Converts by the class of the target, where sub-op 1 of the tag group leaves the
            // conversion to the tag's own AssignTo.
            AssignConverted(*target, *source);
        }
        break;
    }
    case 5:
        // Holds back the rest of the script until the host reports sync. Ending here is no error
        // and posts nothing. Once the latch is set, the status is not asked again.
        if (!m_Host.GetSyncLatch()) {
            if (m_Host.GetSyncStatus()) {
                m_Host.SetSyncLatch();
            } else {
                m_Stop = true;
            }
        }
        break;
    default:
        ReportError(CommandUnknown);
        break;
    }
}

void ScriptInterpreter::ExecuteStandard()
{
    switch (m_SubOp) {
    case 0: {
        Tag::Value* tag = ReadTag();
        // The 6 bytes are exactly one jump instruction: group, sub-op and a 4-byte offset. A
        // non-zero tag continues behind that jump; a zero or missing tag runs into it and takes
        // the other branch.
        if (tag && AsSigned(*tag) != 0) {
            // Skips the jump that follows: a conditional branch.
            Jump(m_Position, 6);
        }
        break;
    }
    case 1:
    case 2:
    case 53:
    case 54:
        break;
    case 3: {
        const std::uint8_t mode = ReadU8();
        const std::uint16_t number = ReadU16();
        // May run another script to its end inside this instruction, on the same budget. The
        // result is not used, so this script goes on after a refused call, unless the budget is
        // exhausted.
        m_Host.CallScript(mode, number);
        break;
    }
    case 10:
        m_Host.StartErrorRefresh();
        break;
    case 52: {
        const std::uint16_t id = ReadU16();
        const std::uint8_t transition = ReadU8();
        // The caller's flag is set only when a different screen is requested. Popups are closed in
        // either case.
        if (id != m_Host.GetCurrentScreenId()) {
            m_Host.ChangeScreen(id, transition);
            if (m_ScreenChanged) {
                *m_ScreenChanged = true;
            }
        }
        m_Host.ClosePopupsIfOpen();
        break;
    }
    case 73: {
        // Read one by one into locals, because C++ does not fix the order in which call arguments
        // are evaluated. Bit 0 of b is passed on inverted, so 0 gives true, while bit 0 of c goes
        // through as it is.
        const std::uint16_t id = ReadU16();
        const std::uint8_t a = ReadU8();
        const std::uint8_t b = ReadU8();
        const std::uint8_t c = ReadU8();
        m_Host.OpenDialogScreen(id, a, (b & 1) == 0, (c & 1) != 0);
        break;
    }
    case 74:
        m_Host.CloseDialogScreen();
        break;
    case 75: {
        const std::uint16_t id = ReadU16();
        // This byte and the one before y are consumed but not used; without these reads the
        // operands after them would be taken from the wrong positions.
        ReadU8();
        const std::uint16_t x = ReadU16();
        ReadU8();
        const std::uint16_t y = ReadU16();
        const std::uint8_t a = ReadU8();
        const std::uint8_t b = ReadU8();
        const std::uint8_t c = ReadU8();
        m_Host.OpenPopupScreen(id, x, y, a != 0, b != 0, c != 0);
        break;
    }
    default:
        ReportError(CommandUnknown);
        break;
    }
}

void ScriptInterpreter::ExecuteTag()
{
    switch (m_SubOp) {
    case 0: {
        Tag::Value* tag = ReadTag();
        const Constant constant = ReadConstant();
        // Tested only after the constant has been read, so that a missing tag skips the whole
        // instruction and not just a part of it.
        if (!tag) {
            break;
        }
        // raw is a project text id here. It is looked up for string tags only; another tag keeps
        // its value.
        if (constant.type == 3) {
            if (tag->IsString()) {
                Tag::TextToValue(*tag, m_Host.GetProjectText(constant.raw));
            }
        } else {
            SetConstant(*tag, constant.type, constant.raw);
        }
        break;
    }
    case 1: {
        Tag::Value* target = ReadTag();
        Tag::Value* source = ReadTag();
        if (target && source) {
            source->AssignTo(*target);
        }
        break;
    }
    case 2:
    case 3: {
        Tag::Value* tag = ReadTag();
        if (tag) {
            m_SubOp == 2 ? tag->Increment(1, false) : tag->Decrement(1, false);
        }
        break;
    }
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
    case 13: {
        // Sub-ops 4, 5 and 6 set, clear and toggle bit n. 7 and 10 move the running bit left, 8
        // and 11 move it right, and only 7 and 8 wrap. 12 and 13 shift left and right by n. For
        // the running bit, n is the width.
        Tag::Value* tag = ReadTag();
        const std::uint8_t n = ReadU8();
        if (!tag) {
            break;
        }
        if (m_SubOp <= 6) {
            // A shift of 1ULL by 64 or more is undefined, so such a bit number leaves the tag
            // unchanged. For the value 5 and n = 1 the new values are 7 when set, 5 when cleared
            // and 7 when toggled.
            if (n >= 64) {
                break;
            }
            const std::uint64_t bit = 1ULL << n;
            const std::uint64_t v = AsUnsigned(*tag);
            tag->Set(m_SubOp == 4 ? (v | bit) : m_SubOp == 5 ? (v & ~bit) : (v ^ bit));
        } else if (m_SubOp == 12 || m_SubOp == 13) {
            ShiftInType(*tag, n, m_SubOp == 12);
        } else {
            RunningBit(*tag, n, m_SubOp == 7 || m_SubOp == 10, m_SubOp == 7 || m_SubOp == 8);
        }
        break;
    }
    case 14:
    case 15: {
        Tag::Value* tag = ReadTag();
        if (tag) {
            m_SubOp == 14 ? m_Host.ReadTagNow(*tag) : m_Host.WriteTagNow(*tag);
        }
        break;
    }
    default:
        ReportError(CommandUnknown);
        break;
    }
}

void ScriptInterpreter::ExecuteRecipe()
{
    bool ok = true;
    switch (m_SubOp) {
    case 1: {
        // Two statements, because the reads inside one argument list could run in either order and
        // swap recipe and entry.
        const std::uint16_t recipe = ReadU16();
        const std::uint16_t entry = ReadU16();
        ok = m_Host.LoadRecipeEntry(recipe, entry);
        break;
    }
    case 2:
        ok = m_Host.LoadRecipeEntry(ReadU16(), 0xFFFF);
        break;
    case 3: {
        const std::uint16_t recipe = ReadU16();
        const std::uint16_t entry = ReadU16();
        ok = m_Host.WriteRecipeEntry(recipe, entry);
        break;
    }
    case 4: {
        const std::uint16_t recipe = ReadU16();
        // The entry is not in the code: the host is asked for the current one of the same recipe.
        ok = m_Host.WriteRecipeEntry(recipe, m_Host.GetRecipeCurrentEntry(recipe));
        break;
    }
    case 5:
        ok = m_Host.LoadRecipeSelectedEntry(ReadU16());
        break;
    case 6:
    case 7: {
        const std::uint16_t recipe = ReadU16();
        Tag::Value* tag = ReadTag();
        // No tag, no entry: reported like any failed recipe operation.
        if (!tag) {
            ok = false;
            break;
        }
        const std::uint16_t entry = tag->AsUInt16();
        ok = m_SubOp == 6 ? m_Host.LoadRecipeEntry(recipe, entry)
                          : m_Host.WriteRecipeEntry(recipe, entry);
        break;
    }
    default:
        ReportError(CommandUnknown);
        // Leaves at once, so that an unknown sub-op does not also reach the failure test below.
        return;
    }
    // A failed recipe operation posts its message without ReportError, so the script is not
    // stopped and continues with the next instruction.
    if (!ok) {
        SystemMessage::PostScriptError(RecipeFailed);
    }
}

void ScriptInterpreter::ExecuteSpecialFunction()
{
    if (m_SubOp != 0) {
        ReportError(CommandUnknown);
        return;
    }
    const std::uint16_t id = ReadU16();
    const std::uint8_t value = ReadU8();
    SF::Param params[2];
    // Both parameters are stored as a type byte, a 16-bit length and that many bytes. Each is read
    // in full whatever its type, so the position ends behind the second one.
    for (SF::Param& param : params) {
        const std::uint8_t type = ReadU8();
        const std::uint16_t length = ReadU16();
        std::vector<std::uint8_t> bytes = ReadBytes(length);
        if (IsTextType(type)) {
            // Little-endian id; the padding from ReadBytes covers lengths below 4. The last byte
            // is widened to unsigned first, because 0x80 or more shifted by 24 does not fit a
            // signed int.
            const std::uint32_t textId = static_cast<std::uint32_t>(
                bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t{bytes[3]} << 24));
            param = SF::Param::FromNumberAndText(type, m_Host.GetProjectText(textId));
        } else {
            // Cuts off the padding, so that the parameter has exactly the stored length.
            bytes.resize(length);
            param = SF::Param::FromBytes(type, bytes);
        }
    }
    m_Host.ExecuteSpecialFunction(id, params[0], params[1],
                                  m_Resident ? SF::Caller::ResidentScript : SF::Caller::Script,
                                  value);
    if (id == 4352 || id == 4353) {
        m_Host.PostConversionRedraw();
    }
}

void ScriptInterpreter::ExecutePlcText()
{
    switch (m_SubOp) {
    case 0:
    case 5:
    case 6: {
        Tag::Value* tag = ReadTag();
        const std::uint32_t id = ReadU32();
        const TextTable table = m_SubOp == 0   ? TextTable::Standard
                                : m_SubOp == 5 ? TextTable::Error
                                               : TextTable::Help;
        // The text is looked up only when there is a tag to take it; the id has been consumed
        // either way.
        if (tag) {
            Tag::TextToValue(*tag, m_Host.GetLanguageText(table, id));
        }
        break;
    }
    case 1:
    case 2:
    case 7:
    case 8:
    case 9: {
        Tag::Value* target = ReadTag();
        Tag::Value* source = ReadTag();
        if (!target || !source) {
            break;
        }
        if (m_SubOp == 1) {
            Tag::TextToValue(*target, Tag::ValueToText(*source));
        } else if (m_SubOp == 2) {
            // Both texts are taken before the write, so t and s may be the same tag.
            const std::string text = Tag::ValueToText(*target) + Tag::ValueToText(*source);
            Tag::TextToValue(*target, text);
        } else {
            // Here the text id is the current value of the source tag, where sub-ops 0, 5 and 6
            // carry it in the code.
            const TextTable table = m_SubOp == 7   ? TextTable::Standard
                                    : m_SubOp == 8 ? TextTable::Error
                                                   : TextTable::Help;
            Tag::TextToValue(*target, m_Host.GetLanguageText(table, source->AsUInt32()));
        }
        break;
    }
    case 10:
    case 11:
    case 12: {
        Tag::Value* tag = ReadTag();
        if (!tag) {
            break;
        }
        // Date and time come from one reading of the clock, so sub-op 12 cannot pair the date
        // before midnight with the time after it.
        const Tiller::Utility::LocalDateTime now = m_Host.Now();
        char date[16];
        char time[16];
        // The remainders bound the number of digits, so the date always takes 10 characters and
        // the time 8, which fits the 16-byte buffers.
        std::snprintf(date, sizeof date, "%02u.%02u.%04u", now.day % 100U, now.month % 100U,
                      now.year % 10000U);
        std::snprintf(time, sizeof time, "%02u:%02u:%02u", now.hour % 100U, now.minute % 100U,
                      now.second % 100U);
        const std::string text = m_SubOp == 10   ? std::string(date)
                                 : m_SubOp == 11 ? std::string(time)
                                                 : std::string(date) + " " + time;
        Tag::TextToValue(*tag, text);
        break;
    }
    case 13:
    case 14: {
        Tag::Value* tag = ReadTag();
        const std::string text = ReadProjectText();
        if (tag) {
            // Sub-op 13 replaces the tag's text, 14 appends to it; the old text is read before the
            // write.
            Tag::TextToValue(*tag, m_SubOp == 13 ? text : Tag::ValueToText(*tag) + text);
        }
        break;
    }
    default:
        ReportError(CommandUnknown);
        break;
    }
}

bool ScriptInterpreter::ReadUserTexts(std::vector<std::string>& texts, int count,
                                      unsigned sensitiveMask)
{
    std::vector<Tag::Value*> tags;
    // All operands are consumed before the first test, so a missing tag does not leave the rest of
    // them to be decoded as instructions. texts is complete only when the method returns true.
    for (int i = 0; i < count; ++i) {
        tags.push_back(ReadTag());
    }
    texts.clear();
    for (int i = 0; i < count; ++i) {
        if (!tags[i]) {
            return false;
        }
        // Password tags are shown nowhere in the clear: no log writes their values.
        if ((sensitiveMask & (1U << i)) != 0) {
            tags[i]->SetFlag(Tag::Value::Sensitive, true);
        }
        texts.push_back(Tag::ValueToText(*tags[i]));
    }
    return true;
}

void ScriptInterpreter::ExecuteUserManagement()
{
    std::vector<std::string> t;
    switch (m_SubOp) {
    case 0:
        if (ReadUserTexts(t, 2, 0b10)) {
            m_Host.UserLogin(t[0], t[1]);
        }
        break;
    case 2:
        // The operands are name, group, password and its repetition; CreateUser takes the password
        // before the group, hence the order 0, 2, 1. The two passwords are compared before the
        // group is looked up, so a mismatch is the message that wins.
        if (!ReadUserTexts(t, 4, 0b1100)) {
            break;
        }
        if (t[2] != t[3]) {
            SystemMessage::PostPasswordConfirmMismatch();
        } else if (m_Host.GroupExists(t[1])) {
            m_Host.CreateUser(t[0], t[2], t[1]);
        } else {
            SystemMessage::PostGroupNotFound(t[1]);
        }
        break;
    case 3: {
        // The operands are the current password, the new one and its repetition; the user is not
        // among them but taken from the host.
        if (!ReadUserTexts(t, 3, 0b111)) {
            break;
        }
        const std::string user = m_Host.GetCurrentUser();
        if (t[1] != t[2]) {
            SystemMessage::PostPasswordConfirmMismatch();
        } else if (user.empty()) {
            SystemMessage::PostNoActiveUser();
        } else if (m_Host.CheckCredentials(user, t[0])) {
            m_Host.ChangePassword(user, t[1], true);
        }
        break;
    }
    case 4:
        if (!ReadUserTexts(t, 3, 0b110)) {
            break;
        }
        // Name, new password and repetition. The repetition is tested first; a name the host does
        // not know then ends the instruction without a message from here.
        if (t[1] != t[2]) {
            SystemMessage::PostPasswordConfirmMismatch();
        } else if (m_Host.UserExists(t[0])) {
            // Another user's password: the user list checks the caller's right over them.
            m_Host.ChangePassword(t[0], t[1], false);
        }
        break;
    default:
        ReportError(CommandUnknown);
        break;
    }
}

void ScriptInterpreter::EvaluateFunction(Tag::Value* target)
{
    // Replaces the group and sub-op of the Intern instruction, so that an error raised from here
    // on names the function and not the wrapper around it.
    m_Group = ReadU8();
    m_SubOp = ReadU8();
    switch (m_Group) {
    case Standard:
        EvaluateStandard(target);
        break;
    case TagGroup:
        if (m_SubOp == 9) {
            Tag::Value* source = ReadTag();
            if (target && source) {
                target->Set(m_Host.InputTagChanged(*source));
            }
        } else {
            if (target) {
                // Written before the script is stopped, so that the tag does not keep an earlier
                // true. The same is done for the other unknown functions that report
                // OperandUnknown.
                target->Set(false);
            }
            ReportError(OperandUnknown);
        }
        break;
    case Recipe:
        if (m_SubOp == 0) {
            const std::uint16_t recipe = ReadU16();
            const bool loaded = m_Host.TakeRecipeLoadedMark(recipe);
            if (target) {
                target->Set(loaded);
            }
        } else {
            if (target) {
                target->Set(false);
            }
            ReportError(OperandUnknown);
        }
        break;
    case Time:
        EvaluateTime(target);
        break;
    case PlcText:
        EvaluatePlcText(target);
        break;
    default:
        ReportError(CommandUnknown);
        break;
    }
}

Tag::Value* ScriptInterpreter::ReadOperand(char kind, int set)
{
    // Kind t is a tag from the code; the other kind is a constant, placed in a shared scratch
    // value so that operators can treat both alike. set keeps the two constants of one operator
    // apart: with the same set the second would overwrite the first. The pointer holds its value
    // only until that set is used again, and it may be null.
    if (kind == 't') {
        return ReadTag();
    }
    const Constant constant = ReadConstant();
    ScriptScratchValues& scratch = m_Host.ScratchValues();
    Tag::Value* value = nullptr;
    switch (constant.type) {
    case 0:
        value = scratch.unsignedValue[set];
        break;
    case 2:
        value = scratch.signedValue[set];
        break;
    case 3:
        value = scratch.textValue[set];
        // The raw bytes are a project text id, so this type leaves before the SetConstant call
        // below.
        if (value) {
            Tag::TextToValue(*value, m_Host.GetProjectText(constant.raw));
        }
        return value;
    default:
        value = scratch.doubleValue[set];
        break;
    }
    if (value) {
        SetConstant(*value, constant.type, constant.raw);
    }
    return value;
}

void ScriptInterpreter::EvaluateStandard(Tag::Value* target)
{
    // Operators: (first sub-op of its four modes, operation); modes A tag-tag, B tag-constant,
    // C constant-tag, D constant-constant.
    struct Operator
    {
        std::uint8_t first;
        char operation;
        bool hasC;
    };
    static const Operator operators[] = {
        {4, '>', true},  {8, '=', false}, {12, '!', false}, {16, '<', true},
        {20, 'G', true}, {24, 'L', true}, {28, '&', false}, {32, '|', false},
    };
    for (const Operator& op : operators) {
        if (m_SubOp >= op.first && m_SubOp < op.first + 4) {
            // The four modes follow each other from the first sub-op: 21 lies 1 above 20 and is
            // therefore mode B of G, a tag compared with a constant.
            const char mode = static_cast<char>('A' + (m_SubOp - op.first));
            if (mode == 'C' && !op.hasC) {
                return;
            }
            EvaluateOperator(target, static_cast<std::uint8_t>(op.operation), mode);
            return;
        }
    }
    // Arithmetic: add 55-57 (A B D), subtract 58-61, multiply 62-64 (A B D), divide 65-68.
    struct Arithmetic
    {
        std::uint8_t subOp;
        char operation;
        char mode;
    };
    static const Arithmetic arithmetic[] = {
        {55, '+', 'A'}, {56, '+', 'B'}, {57, '+', 'D'}, {58, '-', 'A'}, {59, '-', 'B'},
        {60, '-', 'C'}, {61, '-', 'D'}, {62, '*', 'A'}, {63, '*', 'B'}, {64, '*', 'D'},
        {65, '/', 'A'}, {66, '/', 'B'}, {67, '/', 'C'}, {68, '/', 'D'},
    };
    for (const Arithmetic& op : arithmetic) {
        // Found by a table search, since add and multiply have no mode C and the mode cannot be
        // computed from the number as it is for the operators above.
        if (op.subOp == m_SubOp) {
            EvaluateOperator(target, static_cast<std::uint8_t>(op.operation), op.mode);
            return;
        }
    }
    switch (m_SubOp) {
    case 36: {
        Tag::Value* source = ReadTag();
        if (target && source) {
            target->Set(AsUnsigned(*source) == 0);
        }
        break;
    }
    case 37: {
        Tag::Value* constant = ReadOperand('c', 0);
        if (target && constant) {
            // The scratch value first holds the constant and then the result; AssignTo then
            // converts it to the target's type.
            constant->Set(AsSigned(*constant) == 0);
            constant->AssignTo(*target);
        }
        break;
    }
    case 38:
        if (target) {
            target->Set(m_Host.GetSyncStatus());
        }
        break;
    case 69:
        if (target) {
            target->Set(m_Host.GetCurrentScreenId());
        }
        break;
    case 70: {
        Tag::Value* source = ReadTag();
        if (target && source) {
            const double x = source->AsDouble();
            // Adds a half away from zero: 2.6 is passed on as 3.1 and -2.6 as -3.1, so cutting the
            // fraction off yields 3 and -3.
            target->Set(x >= 0 ? x + 0.5 : x - 0.5);
        }
        break;
    }
    case 71: {
        Tag::Value* source = ReadTag();
        if (target && source) {
            target->Set(AsSigned(*source));
        }
        break;
    }
    case 72:
        if (target) {
            const std::uint32_t tick = m_Host.TickMs();
            if (target->GetSize() == 4) {
                target->Set(tick);
            } else if (target->GetSize() == 2) {
                // A 2-byte target gets the low 16 bits: tick 65537 is stored as 1, so a script
                // that measures time with it has to expect the wrap.
                target->Set(static_cast<std::uint16_t>(tick));
            } else {
                target->Set(static_cast<std::uint8_t>(tick));
            }
        }
        break;
    default:
        break;
    }
}

void ScriptInterpreter::EvaluateOperator(Tag::Value* target, std::uint8_t operation, char mode)
{
    // Modes A and B start with a tag, A and C end with one. Both operands are read before any
    // test, in the order of the code.
    Tag::Value* first = ReadOperand(mode == 'A' || mode == 'B' ? 't' : 'c', 0);
    Tag::Value* second = ReadOperand(mode == 'A' || mode == 'C' ? 't' : 'c', 1);
    if (!target || !first || !second) {
        return;
    }
    // Two strings are compared as text, with case, before their classes matter; the numeric path
    // would compare the numbers they convert to. If only one side is a string, the numeric path is
    // taken.
    if ((operation == '=' || operation == '!') && first->IsString() && second->IsString()) {
        const bool equal = Tag::ValueToText(*first) == Tag::ValueToText(*second);
        target->Set(operation == '=' ? equal : !equal);
        return;
    }
    if (!target->IsNumeric()) {
        return;
    }
    // The target's class, not the operands', selects the arithmetic: 7 divided by 2 gives 3 for a
    // signed or unsigned target and 3.5 for a floating point one.
    const NumberClass kind = ClassOf(*target);
    // Returns 1 or 0 for a comparison and -1 for any other operation. The callers below take the
    // negative value as the sign to go on with arithmetic, so a new comparison belongs here and a
    // new calculation in the three switches.
    auto compare = [&](auto a, auto b) -> int {
        switch (operation) {
        case '>':
            return a > b;
        case '=':
            return a == b;
        case '!':
            return a != b;
        case '<':
            return a < b;
        case 'G':
            return a >= b;
        case 'L':
            return a <= b;
        default:
            return -1;
        }
    };
    int result = -1;
    if (kind == NumberClass::Float) {
        const double a = first->AsDouble();
        const double b = second->AsDouble();
        result = compare(a, b);
        if (result < 0) {
            switch (operation) {
            case '+':
                target->Set(a + b);
                break;
            case '-':
                target->Set(a - b);
                break;
            case '*':
                target->Set(a * b);
                break;
            case '/':
                // The same rule as DivideOrZero, so a division by zero stores 0 in a floating
                // point target too, not infinity.
                target->Set(b == 0.0 ? 0.0 : a / b);
                break;
            default:
                break;
            }
        }
    } else if (kind == NumberClass::Signed) {
        const std::int64_t a = AsSigned(*first);
        const std::int64_t b = AsSigned(*second);
        const auto ua = static_cast<std::uint64_t>(a);
        const auto ub = static_cast<std::uint64_t>(b);
        result = compare(a, b);
        if (result < 0) {
            switch (operation) {
            case '&':
                result = WrapSigned(ua & ub) > 0;
                break;
            case '|':
                result = WrapSigned(ua | ub) > 0;
                break;
            case '+':
                // Calculated on the unsigned copies: the largest signed 64-bit number plus 1
                // becomes the smallest one.
                target->Set(WrapSigned(ua + ub));
                break;
            case '-':
                target->Set(WrapSigned(ua - ub));
                break;
            case '*':
                target->Set(WrapSigned(ua * ub));
                break;
            case '/':
                target->Set(DivideOrZero(a, b));
                break;
            default:
                break;
            }
        }
    } else {
        const std::uint64_t a = AsUnsigned(*first);
        const std::uint64_t b = AsUnsigned(*second);
        result = compare(a, b);
        if (result < 0) {
            switch (operation) {
            case '&':
                result = (a & b) != 0;
                break;
            case '|':
                result = (a | b) != 0;
                break;
            case '+':
                target->Set(a + b);
                break;
            case '-':
                target->Set(a - b);
                break;
            case '*':
                target->Set(a * b);
                break;
            case '/':
                target->Set(DivideOrZero(a, b));
                break;
            default:
                break;
            }
        }
    }
    // Arithmetic has already written its number and left result at -1; only a truth value is
    // stored here.
    if (result >= 0) {
        target->Set(result != 0);
    }
}

void ScriptInterpreter::EvaluatePlcText(Tag::Value* target)
{
    if (m_SubOp != 3 && m_SubOp != 4 && m_SubOp != 15 && m_SubOp != 16) {
        if (target) {
            target->Set(false);
        }
        ReportError(OperandUnknown);
        return;
    }
    Tag::Value* a = ReadTag();
    std::string second;
    // Sub-ops 3 and 4 compare with a second tag, 15 and 16 with a project text; 3 and 15 ignore
    // case.
    if (m_SubOp == 3 || m_SubOp == 4) {
        Tag::Value* b = ReadTag();
        if (!b) {
            return;
        }
        second = Tag::ValueToText(*b);
    } else {
        second = ReadProjectText();
    }
    // Tested after the second operand has been read, so the position is right even when nothing is
    // stored.
    if (!target || !a) {
        return;
    }
    std::string first = Tag::ValueToText(*a);
    if (m_SubOp == 3 || m_SubOp == 15) {
        first = Tiller::Utility::Text::ToLower(first);
        second = Tiller::Utility::Text::ToLower(second);
    }
    target->Set(first == second);
}

std::uint32_t ScriptInterpreter::GetSlot(std::uint16_t slot)
{
    std::vector<std::uint32_t>& slots = m_Host.TriggerSlots();
    // A slot number outside the table reads as 0, and PutSlot ignores a write to it, so a wrong
    // number in the code touches no other memory. In the triggers below 0xFFFFFFFF is a mark of
    // its own and not a time.
    return slot < slots.size() ? slots[slot] : 0;
}

void ScriptInterpreter::PutSlot(std::uint16_t slot, std::uint32_t value)
{
    std::vector<std::uint32_t>& slots = m_Host.TriggerSlots();
    if (slot < slots.size()) {
        slots[slot] = value;
    }
}

void ScriptInterpreter::EvaluateTime(Tag::Value* target)
{
    const std::uint16_t slot = ReadU16();
    // Tag operands of the tag forms; a missing one stops the script.
    bool missing = false;
    // Only notes the missing tag and goes on, so that the remaining operands are still read. The
    // value 0 it returns must not be used; the cases test missing before they call a trigger,
    // which also leaves the slot unchanged.
    auto tagU8 = [&]() -> std::uint8_t {
        Tag::Value* tag = ReadTag();
        if (!tag) {
            missing = true;
            return 0;
        }
        return tag->AsUInt8();
    };
    auto tagU16 = [&]() -> std::uint16_t {
        Tag::Value* tag = ReadTag();
        if (!tag) {
            missing = true;
            return 0;
        }
        return tag->AsUInt16();
    };
    bool result = false;
    switch (m_SubOp) {
    case 0: {
        const std::uint32_t a = ReadU32();
        const std::uint32_t b = ReadU32();
        // The two stored numbers are added to one stamp, which is compared with NowStamp.
        result = PointInTimeTrigger(slot, a + b);
        break;
    }
    case 1: {
        const std::uint8_t hour = tagU8();
        const std::uint8_t minute = tagU8();
        const std::uint8_t second = tagU8();
        const std::uint8_t day = tagU8();
        const std::uint8_t month = tagU8();
        const std::uint16_t year = tagU16();
        if (missing) {
            break;
        }
        // The code lists hour, minute, second, while DateTime takes the second first, so the
        // arguments are turned round here.
        result = PointInTimeTrigger(
            slot, Tiller::Utility::DateTime(second, minute, hour, day, month, year).ToTimestamp());
        break;
    }
    case 2:
        result = IntervalTrigger(slot, ReadU16(), 60);
        break;
    case 3: {
        const std::uint16_t n = tagU16();
        if (!missing) {
            result = IntervalTrigger(slot, n, 60);
        }
        break;
    }
    case 21:
        result = IntervalTrigger(slot, ReadU16(), 1);
        break;
    case 4:
        result = MinuteTrigger(slot, ReadU8());
        break;
    case 5: {
        const std::uint8_t m = tagU8();
        if (!missing) {
            result = MinuteTrigger(slot, m);
        }
        break;
    }
    case 6:
    case 8: {
        const std::uint8_t mask = ReadU8();
        result = WeekdayTrigger(slot, mask, ReadU32());
        break;
    }
    case 7:
    case 9: {
        const std::uint8_t mask = tagU8();
        const std::uint8_t hour = tagU8();
        const std::uint8_t minute = tagU8();
        const std::uint8_t second = tagU8();
        if (!missing) {
            result = WeekdayTrigger(slot, mask, TimeOfDay(hour, minute, second));
        }
        break;
    }
    case 10: {
        const std::uint8_t day = ReadU8();
        const std::uint32_t timeOfDay = ReadU32();
        // The month mask comes last in the code; day and time are read into locals before it to
        // keep that order.
        result = MonthDayTrigger(slot, day, timeOfDay, ReadU16());
        break;
    }
    case 11: {
        const std::uint8_t day = tagU8();
        const std::uint8_t hour = tagU8();
        const std::uint8_t minute = tagU8();
        const std::uint8_t second = tagU8();
        const std::uint16_t months = tagU16();
        if (!missing) {
            result = MonthDayTrigger(slot, day, TimeOfDay(hour, minute, second), months);
        }
        break;
    }
    case 12: {
        const std::uint8_t month = ReadU8();
        const std::uint8_t day = ReadU8();
        result = DateTrigger(slot, month, day, ReadU32());
        break;
    }
    case 13: {
        const std::uint8_t month = tagU8();
        const std::uint8_t day = tagU8();
        const std::uint8_t hour = tagU8();
        const std::uint8_t minute = tagU8();
        const std::uint8_t second = tagU8();
        if (!missing) {
            result = DateTrigger(slot, month, day, TimeOfDay(hour, minute, second));
        }
        break;
    }
    default:
        if (target) {
            target->Set(false);
        }
        ReportError(OperandUnknown);
        return;
    }
    // The target keeps its old value here, unlike for an unknown sub-op, which stores false.
    if (missing) {
        ReportError(TagMissing);
        return;
    }
    if (target) {
        target->Set(result);
    }
}

std::uint32_t ScriptInterpreter::NowStamp()
{
    // Built from the host's local time with the same DateTime conversion as the tag form of the
    // point-in-time trigger, so that both sides of the comparison are on one scale.
    const Tiller::Utility::LocalDateTime now = m_Host.Now();
    return Tiller::Utility::DateTime(
               static_cast<std::uint8_t>(now.second), static_cast<std::uint8_t>(now.minute),
               static_cast<std::uint8_t>(now.hour), static_cast<std::uint8_t>(now.day),
               static_cast<std::uint8_t>(now.month), now.year)
        .ToTimestamp();
}

bool ScriptInterpreter::PointInTimeTrigger(std::uint16_t slot, std::uint32_t target)
{
    const std::uint32_t stamp = NowStamp();
    const std::uint32_t previous = GetSlot(slot);
    PutSlot(slot, stamp);
    // True in the one pass that crosses the target: with 995 in the slot, a target of 1000 and
    // 1005 now it fires, and the next pass finds 1005 and does not. A slot still holding
    // 0xFFFFFFFF only takes the stamp, so a target that has already passed at the first call is
    // not made up for.
    return previous != 0xFFFFFFFF && previous < target && target <= stamp;
}

bool ScriptInterpreter::IntervalTrigger(std::uint16_t slot, std::uint32_t count, std::uint32_t unit)
{
    const std::uint32_t stamp = NowStamp();
    const std::uint32_t previous = GetSlot(slot);
    // The first call only starts the interval. It does not fire.
    if (previous == 0xFFFFFFFF) {
        PutSlot(slot, stamp);
        return false;
    }
    // With count 5 and unit 60 a slot of 1000 fires from 1300 on. The new interval starts at the
    // actual stamp: firing at 1304 makes 1604 the next time, so late passes shift the rhythm. A
    // count of 0 fires at every call after the first.
    if (stamp - previous >= count * unit) {
        PutSlot(slot, stamp);
        return true;
    }
    return false;
}

bool ScriptInterpreter::MinuteTrigger(std::uint16_t slot, std::uint8_t minute)
{
    if (m_Host.Now().minute == minute) {
        // 0xFFFFFFFF means armed and 1 means fired in this minute. Further calls within the minute
        // find the 1 and give false; the first call in another minute arms the slot again.
        if (GetSlot(slot) == 0xFFFFFFFF) {
            PutSlot(slot, 1);
            return true;
        }
        return false;
    }
    PutSlot(slot, 0xFFFFFFFF);
    return false;
}

bool ScriptInterpreter::WeekdayTrigger(std::uint16_t slot, std::uint8_t mask,
                                       std::uint32_t timeOfDay)
{
    const Tiller::Utility::LocalDateTime now = m_Host.Now();
    // Bit n of the mask stands for dayOfWeek n, so 0b00100010 selects days 1 and 5. The mask has 8
    // bits, hence the limit.
    if (now.dayOfWeek < 8 && (mask & (1U << now.dayOfWeek)) != 0) {
        return TimeWindowTrigger(slot, timeOfDay, TimeOfDay(now.hour, now.minute, now.second));
    }
    // On a day that is not selected the slot is armed, so the time window can fire on the next
    // selected one.
    PutSlot(slot, 0xFFFFFFFF);
    return false;
}

bool ScriptInterpreter::MonthDayTrigger(std::uint16_t slot, std::uint8_t day,
                                        std::uint32_t timeOfDay, std::uint16_t monthMask)
{
    const Tiller::Utility::LocalDateTime now = m_Host.Now();
    // Bit 0 is month 1, so month 3 needs the mask value 4. Mask and day must both match; otherwise
    // the slot is armed for the next matching day.
    if (now.month >= 1 && now.month <= 16 && (monthMask & (1U << (now.month - 1))) != 0 &&
        now.day == day) {
        return TimeWindowTrigger(slot, timeOfDay, TimeOfDay(now.hour, now.minute, now.second));
    }
    PutSlot(slot, 0xFFFFFFFF);
    return false;
}

bool ScriptInterpreter::DateTrigger(std::uint16_t slot, std::uint8_t month, std::uint8_t day,
                                    std::uint32_t timeOfDay)
{
    const Tiller::Utility::LocalDateTime now = m_Host.Now();
    if (now.month == month && now.day == day) {
        return TimeWindowTrigger(slot, timeOfDay, TimeOfDay(now.hour, now.minute, now.second));
    }
    // Arms the slot on all other days, which readies the trigger for the next year.
    PutSlot(slot, 0xFFFFFFFF);
    return false;
}

bool ScriptInterpreter::TimeWindowTrigger(std::uint16_t slot, std::uint32_t target,
                                          std::uint32_t current)
{
    // Fires once within the window from target to 20 seconds after it. The slot holds the time of
    // the last pass in the window, or 0xFFFFFFFF when armed. For target 28800 (08:00:00) an armed
    // slot fires at 28803; at 28804 the slot holds 28803 and nothing fires.
    std::uint32_t previous = GetSlot(slot);
    if (previous > current && previous != 0xFFFFFFFF) {
        // The clock went back: re-arm.
        PutSlot(slot, 0xFFFFFFFF);
        previous = 0xFFFFFFFF;
    }
    if (current < target) {
        return false;
    }
    // Past the window the trigger is armed again without firing, so a target missed by more than
    // 20 seconds is dropped for that day. The sum is formed in 64 bits, since a target near the
    // 32-bit maximum would wrap.
    if (current > std::uint64_t{target} + 20) {
        PutSlot(slot, 0xFFFFFFFF);
        return false;
    }
    PutSlot(slot, current);
    // Compares with the value from before PutSlot. A stored time above current was already
    // replaced by 0xFFFFFFFF, so this is true just for an armed slot.
    return current < previous;
}

} // namespace Scripting
