// Script byte code as text and back: one instruction a line, "<group>.<name>" and its operands;
// scriptasm, scriptdump, prjgen's scripts section and the tests share it.
//
//   # a comment             loop:                    (a label, for jumps)
//   tag.set 1001 i:-5       typed constants u:N f:X i:N t:TEXT or TYPE:N
//   intern.eval 1003 standard.add.tt 1001 1002      (a target, then a function)
//   intern.jump @loop       (or a plain offset from the offset operand, such as 4 or -2)
//   specfunc.call 300 0 0:0c000000 9:05000000       (parameter blocks TYPE:HEXBYTES)
//   bytes 09 00             (raw bytes, for code the table does not describe)
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ScriptAsm {

class AsmError : public std::runtime_error
{
public:
    AsmError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), m_Line(line)
    {}
    int Line() const { return m_Line; }

private:
    int m_Line;
};

// Throws AsmError naming the line for an unknown name, a bad or missing operand, an operand out
// of its range, an unknown or repeated label.
std::vector<std::uint8_t> Assemble(const std::string& text);

// Every byte is shown: what the table cannot decode (an unknown instruction or function, a cut
// operand) goes out as "bytes", so that Assemble gives the same code back.
std::string Disassemble(const std::vector<std::uint8_t>& code);

} // namespace ScriptAsm
