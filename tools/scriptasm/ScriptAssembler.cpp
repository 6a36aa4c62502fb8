#include "ScriptAssembler.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace ScriptAsm {

namespace {

// Operand kinds: b uint8, w uint16, d uint32, t tag id, x project text id, c typed constant,
// p parameter block (type, length, bytes), j jump offset, f function (evaluate only).
struct Op
{
    std::uint8_t group;
    std::uint8_t subOp;
    const char* name;
    const char* operands;
};

const Op Instructions[] = {
    {0, 0, "intern.nop", ""},
    {0, 1, "intern.end", ""},
    {0, 2, "intern.jump", "j"},
    {0, 3, "intern.eval", "tf"},
    {0, 4, "intern.assign", "tt"},
    {0, 5, "intern.syncgate", ""},
    {1, 0, "standard.skip", "t"},
    {1, 1, "standard.nop1", ""},
    {1, 2, "standard.nop2", ""},
    {1, 3, "standard.call", "bw"},
    {1, 10, "standard.errorrefresh", ""},
    {1, 52, "standard.screen", "wb"},
    {1, 53, "standard.nop53", ""},
    {1, 54, "standard.nop54", ""},
    {1, 73, "standard.dialog", "wbbb"},
    {1, 74, "standard.closedialog", ""},
    {1, 75, "standard.popup", "wbwbwbbb"},
    {2, 0, "tag.set", "tc"},
    {2, 1, "tag.copy", "tt"},
    {2, 2, "tag.inc", "t"},
    {2, 3, "tag.dec", "t"},
    {2, 4, "tag.setbit", "tb"},
    {2, 5, "tag.clearbit", "tb"},
    {2, 6, "tag.invertbit", "tb"},
    {2, 7, "tag.runleftwrap", "tb"},
    {2, 8, "tag.runrightwrap", "tb"},
    {2, 10, "tag.runleft", "tb"},
    {2, 11, "tag.runright", "tb"},
    {2, 12, "tag.shl", "tb"},
    {2, 13, "tag.shr", "tb"},
    {2, 14, "tag.read", "t"},
    {2, 15, "tag.write", "t"},
    {3, 1, "recipe.load", "ww"},
    {3, 2, "recipe.loadcurrent", "w"},
    {3, 3, "recipe.write", "ww"},
    {3, 4, "recipe.writecurrent", "w"},
    {3, 5, "recipe.loadselected", "w"},
    {3, 6, "recipe.loadtag", "wt"},
    {3, 7, "recipe.writetag", "wt"},
    {5, 0, "specfunc.call", "wbpp"},
    {6, 0, "plctext.standard", "td"},
    {6, 1, "plctext.copy", "tt"},
    {6, 2, "plctext.append", "tt"},
    {6, 5, "plctext.error", "td"},
    {6, 6, "plctext.help", "td"},
    {6, 7, "plctext.standardof", "tt"},
    {6, 8, "plctext.errorof", "tt"},
    {6, 9, "plctext.helpof", "tt"},
    {6, 10, "plctext.date", "t"},
    {6, 11, "plctext.time", "t"},
    {6, 12, "plctext.datetime", "t"},
    {6, 13, "plctext.text", "tx"},
    {6, 14, "plctext.appendtext", "tx"},
    {7, 0, "users.login", "tt"},
    {7, 2, "users.create", "tttt"},
    {7, 3, "users.changeown", "ttt"},
    {7, 4, "users.change", "ttt"},
};

// The operators of group 1 by their four operand modes (tag or constant, first and second); 0
// where a mode does not exist.
struct Operator
{
    const char* name;
    std::uint8_t modes[4];
};

const Operator Operators[] = {
    {"gt", {4, 5, 6, 7}},      {"eq", {8, 9, 0, 11}},    {"ne", {12, 13, 0, 15}},
    {"lt", {16, 17, 18, 19}},  {"ge", {20, 21, 22, 23}}, {"le", {24, 25, 26, 27}},
    {"and", {28, 29, 0, 31}},  {"or", {32, 33, 0, 35}},  {"add", {55, 56, 0, 57}},
    {"sub", {58, 59, 60, 61}}, {"mul", {62, 63, 0, 64}}, {"div", {65, 66, 67, 68}},
};
const char* const ModeNames[4] = {"tt", "tc", "ct", "cc"};

const Op OtherFunctions[] = {
    {1, 36, "standard.iszero", "t"},       {1, 37, "standard.notconst", "c"},
    {1, 38, "standard.syncstatus", ""},    {1, 69, "standard.screen", ""},
    {1, 70, "standard.round", "t"},        {1, 71, "standard.toint", "t"},
    {1, 72, "standard.tick", ""},          {2, 9, "tag.changed", "t"},
    {3, 0, "recipe.loaded", "w"},          {4, 0, "time.at", "wdd"},
    {4, 1, "time.attags", "wtttttt"},      {4, 2, "time.minutes", "ww"},
    {4, 3, "time.minutestag", "wt"},       {4, 4, "time.minute", "wb"},
    {4, 5, "time.minutetag", "wt"},        {4, 6, "time.weekly", "wbd"},
    {4, 7, "time.weeklytags", "wtttt"},    {4, 8, "time.weekly8", "wbd"},
    {4, 9, "time.weeklytags9", "wtttt"},   {4, 10, "time.monthly", "wbdw"},
    {4, 11, "time.monthlytags", "wttttt"}, {4, 12, "time.yearly", "wbbd"},
    {4, 13, "time.yearlytags", "wttttt"},  {4, 21, "time.seconds", "ww"},
    {6, 3, "plctext.eqnocase", "tt"},      {6, 4, "plctext.eq", "tt"},
    {6, 15, "plctext.eqtextnocase", "tx"}, {6, 16, "plctext.eqtext", "tx"},
};

struct OpTable
{
    std::vector<Op> instructions;
    std::vector<Op> functions;
    // The operators' names live here, so that the table's pointers stay valid.
    std::vector<std::string> names;

    OpTable()
    {
        instructions.assign(std::begin(Instructions), std::end(Instructions));
        names.reserve(std::size(Operators) * 4);
        for (const Operator& op : Operators) {
            for (int mode = 0; mode < 4; ++mode) {
                if (op.modes[mode] != 0) {
                    names.push_back(std::string("standard.") + op.name + "." + ModeNames[mode]);
                    static const char* const Kinds[4] = {"tt", "tc", "ct", "cc"};
                    functions.push_back({1, op.modes[mode], names.back().c_str(), Kinds[mode]});
                }
            }
        }
        functions.insert(functions.end(), std::begin(OtherFunctions), std::end(OtherFunctions));
    }
};

const OpTable& Table()
{
    static const OpTable table;
    return table;
}

const Op* FindByName(const std::vector<Op>& ops, const std::string& name)
{
    for (const Op& op : ops) {
        if (name == op.name) {
            return &op;
        }
    }
    return nullptr;
}

const Op* FindByCode(const std::vector<Op>& ops, std::uint8_t group, std::uint8_t subOp)
{
    for (const Op& op : ops) {
        if (op.group == group && op.subOp == subOp) {
            return &op;
        }
    }
    return nullptr;
}

// ---- Assembling -------------------------------------------------------------------------------

struct PendingJump
{
    std::size_t operand;
    std::string label;
    int line;
};

class Assembler
{
public:
    std::vector<std::uint8_t> Run(const std::string& text)
    {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            ++m_Line;
            if (const std::size_t hash = line.find('#'); hash != std::string::npos) {
                line.erase(hash);
            }
            std::istringstream words(line);
            m_Words.clear();
            for (std::string word; words >> word;) {
                m_Words.push_back(word);
            }
            m_Next = 0;
            if (!m_Words.empty()) {
                Statement();
            }
        }
        for (const PendingJump& jump : m_Jumps) {
            const auto found = m_Labels.find(jump.label);
            if (found == m_Labels.end()) {
                throw AsmError(jump.line, "unknown label '" + jump.label + "'");
            }
            const auto offset = static_cast<std::uint32_t>(found->second - jump.operand);
            for (int i = 0; i < 4; ++i) {
                m_Code[jump.operand + static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(offset >> (8 * i));
            }
        }
        return m_Code;
    }

private:
    void Statement()
    {
        const std::string first = Word("an instruction");
        if (first.back() == ':' && first.size() > 1) {
            const std::string label = first.substr(0, first.size() - 1);
            if (!m_Labels.emplace(label, m_Code.size()).second) {
                throw AsmError(m_Line, "label '" + label + "' defined twice");
            }
            if (m_Next == m_Words.size()) {
                return;
            }
            Statement();
            return;
        }
        if (first == "bytes") {
            while (m_Next < m_Words.size()) {
                const std::string word = Word("a byte");
                U8(static_cast<std::uint8_t>(Number(word, 0, 0xFF, 16)));
            }
            return;
        }
        const Op* op = FindByName(Table().instructions, first);
        if (op == nullptr) {
            throw AsmError(m_Line, "unknown instruction '" + first + "'");
        }
        Emit(*op);
        if (m_Next != m_Words.size()) {
            throw AsmError(m_Line, "unexpected '" + m_Words[m_Next] + "' after " + op->name);
        }
    }

    void Emit(const Op& op)
    {
        U8(op.group);
        U8(op.subOp);
        for (const char* kind = op.operands; *kind != 0; ++kind) {
            Operand(*kind, op.name);
        }
    }

    void Operand(char kind, const char* owner)
    {
        const std::string what = std::string("an operand of ") + owner;
        switch (kind) {
        case 'b':
            U8(static_cast<std::uint8_t>(Number(Word(what), 0, 0xFF)));
            break;
        case 'w':
            U16(static_cast<std::uint16_t>(Number(Word(what), 0, 0xFFFF)));
            break;
        case 'd':
        case 't':
        case 'x':
            U32(static_cast<std::uint32_t>(Number(Word(what), INT32_MIN, UINT32_MAX)));
            break;
        case 'j': {
            const std::string word = Word(what);
            if (word.size() > 1 && word[0] == '@') {
                m_Jumps.push_back({m_Code.size(), word.substr(1), m_Line});
                U32(0);
            } else {
                U32(static_cast<std::uint32_t>(Number(word, INT32_MIN, UINT32_MAX)));
            }
            break;
        }
        case 'c':
            Constant(Word(what));
            break;
        case 'p':
            Block(Word(what));
            break;
        case 'f': {
            const std::string name = Word("a function");
            const Op* function = FindByName(Table().functions, name);
            if (function == nullptr) {
                throw AsmError(m_Line, "unknown function '" + name + "'");
            }
            Emit(*function);
            break;
        }
        default:
            throw AsmError(m_Line, "bad operand table");
        }
    }

    // u:N, f:X, i:N, t:TEXT, or TYPE:N (a signed 32-bit number of any other type).
    void Constant(const std::string& word)
    {
        const std::size_t colon = word.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == word.size()) {
            throw AsmError(m_Line, "constant '" + word + "' is not TYPE:VALUE");
        }
        const std::string type = word.substr(0, colon);
        const std::string value = word.substr(colon + 1);
        if (type == "f") {
            char* end = nullptr;
            errno = 0;
            const float number = std::strtof(value.c_str(), &end);
            if (end == value.c_str() || *end != 0 || errno == ERANGE) {
                throw AsmError(m_Line, "bad float '" + value + "'");
            }
            U8(1);
            U32(std::bit_cast<std::uint32_t>(number));
            return;
        }
        std::uint8_t code = 0;
        if (type == "u" || type == "t") {
            code = type == "u" ? 0 : 3;
            U8(code);
            U32(static_cast<std::uint32_t>(Number(value, 0, UINT32_MAX)));
            return;
        }
        code = type == "i" ? 2 : static_cast<std::uint8_t>(Number(type, 0, 0xFF));
        U8(code);
        U32(static_cast<std::uint32_t>(Number(value, INT32_MIN, INT32_MAX)));
    }

    // TYPE:HEXBYTES; the bytes may be empty.
    void Block(const std::string& word)
    {
        const std::size_t colon = word.find(':');
        if (colon == std::string::npos || colon == 0) {
            throw AsmError(m_Line, "parameter block '" + word + "' is not TYPE:HEXBYTES");
        }
        U8(static_cast<std::uint8_t>(Number(word.substr(0, colon), 0, 0xFF)));
        const std::string hex = word.substr(colon + 1);
        if (hex.size() % 2 != 0 || hex.size() / 2 > 0xFFFF) {
            throw AsmError(m_Line, "parameter block '" + word + "' has a broken byte");
        }
        U16(static_cast<std::uint16_t>(hex.size() / 2));
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            U8(static_cast<std::uint8_t>(Number(hex.substr(i, 2), 0, 0xFF, 16)));
        }
    }

    std::string Word(const std::string& what)
    {
        if (m_Next >= m_Words.size()) {
            throw AsmError(m_Line, "missing " + what);
        }
        return m_Words[m_Next++];
    }

    // Decimal or 0x hexadecimal (a leading 0 is no octal), or plain hexadecimal with base 16,
    // inside [low, high].
    std::int64_t Number(const std::string& word, std::int64_t low, std::int64_t high, int base = 0)
    {
        const std::size_t digits = word.find_first_not_of("+-");
        if (base == 0 && digits != std::string::npos && word.compare(digits, 2, "0x") != 0 &&
            word.compare(digits, 2, "0X") != 0) {
            base = 10;
        }
        char* end = nullptr;
        errno = 0;
        const long long number = std::strtoll(word.c_str(), &end, base);
        if (word.empty() || end == word.c_str() || *end != 0 || errno == ERANGE) {
            throw AsmError(m_Line, "bad number '" + word + "'");
        }
        if (number < low || number > high) {
            throw AsmError(m_Line, "'" + word + "' is out of range");
        }
        return number;
    }

    void U8(std::uint8_t value) { m_Code.push_back(value); }
    void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }

    std::vector<std::uint8_t> m_Code;
    std::map<std::string, std::size_t> m_Labels;
    std::vector<PendingJump> m_Jumps;
    std::vector<std::string> m_Words;
    std::size_t m_Next = 0;
    int m_Line = 0;
};

// ---- Disassembling ----------------------------------------------------------------------------

class Disassembler
{
public:
    explicit Disassembler(const std::vector<std::uint8_t>& code) : m_Code(code) {}

    std::string Run()
    {
        std::string out;
        std::size_t position = 0;
        while (position < m_Code.size()) {
            m_Position = position;
            std::string text;
            if (Instruction(text)) {
                out += Line(text, position);
                position = m_Position;
                continue;
            }
            // The rest cannot be told apart into instructions.
            for (std::size_t from = position; from < m_Code.size(); from += 16) {
                std::string bytes = "bytes";
                for (std::size_t i = from; i < m_Code.size() && i < from + 16; ++i) {
                    bytes += " " + Hex(m_Code[i]);
                }
                out += Line(bytes, from);
            }
            break;
        }
        return out;
    }

private:
    static std::string Line(const std::string& text, std::size_t position)
    {
        std::string line = text;
        if (line.size() < 40) {
            line.resize(40, ' ');
        } else {
            line += ' ';
        }
        return line + "# " + std::to_string(position) + "\n";
    }

    static std::string Hex(std::uint8_t byte)
    {
        static const char Digits[] = "0123456789abcdef";
        return {Digits[byte >> 4], Digits[byte & 15]};
    }

    bool Instruction(std::string& text)
    {
        std::uint8_t group = 0;
        std::uint8_t subOp = 0;
        if (!Get(group) || !Get(subOp)) {
            return false;
        }
        const Op* op = FindByCode(Table().instructions, group, subOp);
        return op != nullptr && Operands(*op, text);
    }

    bool Operands(const Op& op, std::string& text)
    {
        text = op.name;
        for (const char* kind = op.operands; *kind != 0; ++kind) {
            std::string operand;
            if (!Operand(*kind, operand)) {
                return false;
            }
            text += " " + operand;
        }
        return true;
    }

    bool Operand(char kind, std::string& text)
    {
        switch (kind) {
        case 'b': {
            std::uint8_t value = 0;
            return Get(value) && (text = std::to_string(value), true);
        }
        case 'w': {
            std::uint16_t value = 0;
            return Get(value) && (text = std::to_string(value), true);
        }
        case 'd':
        case 't':
        case 'x': {
            std::uint32_t value = 0;
            return Get(value) && (text = std::to_string(value), true);
        }
        case 'j': {
            std::uint32_t value = 0;
            if (!Get(value)) {
                return false;
            }
            text = std::to_string(static_cast<std::int32_t>(value));
            return true;
        }
        case 'c':
            return Constant(text);
        case 'p':
            return Block(text);
        case 'f': {
            std::uint8_t group = 0;
            std::uint8_t subOp = 0;
            if (!Get(group) || !Get(subOp)) {
                return false;
            }
            const Op* function = FindByCode(Table().functions, group, subOp);
            return function != nullptr && Operands(*function, text);
        }
        default:
            return false;
        }
    }

    bool Constant(std::string& text)
    {
        std::uint8_t type = 0;
        std::uint32_t raw = 0;
        if (!Get(type) || !Get(raw)) {
            return false;
        }
        switch (type) {
        case 0:
            text = "u:" + std::to_string(raw);
            return true;
        case 1: {
            const float value = std::bit_cast<float>(raw);
            std::ostringstream number;
            number.precision(9);
            number << value;
            // Only a float that reads back to the same bits is shown as one.
            char* end = nullptr;
            const std::string shown = number.str();
            errno = 0;
            const float back = std::strtof(shown.c_str(), &end);
            if (!std::isfinite(value) || errno == ERANGE ||
                std::bit_cast<std::uint32_t>(back) != raw) {
                return false;
            }
            text = "f:" + shown;
            return true;
        }
        case 2:
            text = "i:" + std::to_string(static_cast<std::int32_t>(raw));
            return true;
        case 3:
            text = "t:" + std::to_string(raw);
            return true;
        default:
            text = std::to_string(type) + ":" + std::to_string(static_cast<std::int32_t>(raw));
            return true;
        }
    }

    bool Block(std::string& text)
    {
        std::uint8_t type = 0;
        std::uint16_t length = 0;
        if (!Get(type) || !Get(length) || m_Code.size() - m_Position < length) {
            return false;
        }
        text = std::to_string(type) + ":";
        for (std::uint16_t i = 0; i < length; ++i) {
            text += Hex(m_Code[m_Position++]);
        }
        return true;
    }

    template <typename T> bool Get(T& value)
    {
        if (m_Code.size() - m_Position < sizeof(T)) {
            return false;
        }
        value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value = static_cast<T>(
                value | static_cast<T>(static_cast<T>(m_Code[m_Position + i]) << (8 * i)));
        }
        m_Position += sizeof(T);
        return true;
    }

    const std::vector<std::uint8_t>& m_Code;
    std::size_t m_Position = 0;
};

} // namespace

std::vector<std::uint8_t> Assemble(const std::string& text)
{
    return Assembler().Run(text);
}

std::string Disassemble(const std::vector<std::uint8_t>& code)
{
    return Disassembler(code).Run();
}

} // namespace ScriptAsm
