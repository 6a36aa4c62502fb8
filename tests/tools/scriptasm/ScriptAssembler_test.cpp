// The script assembler against byte strings written by hand (both directions could share a
// mistake), its errors line by line, and the round trip of arbitrary bytes through the text.
#include <ScriptAsmTool.h>
#include <ScriptAssembler.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using ScriptAsm::Assemble;
using ScriptAsm::Disassemble;

// Each case gives one source text and the exact code bytes expected, so a change of the encoding
// shows up here even if the disassembler changes with it.
TEST(ScriptAssembler, WritesTheByteStringsOfTheCodeFormat)
{
    struct Case
    {
        const char* text;
        Bytes bytes;
    };
    // Numbers are stored low byte first: tag 1001 is 0x3E9 and becomes E9 03 00 00. A jump offset
    // counts from its own first byte, two bytes into the instruction. In the @next case the
    // operand starts at 2 and the label stands at 6, which gives 4; a jump to itself gives 0 - 2 =
    // -2. A constant is a type byte (u 0, f 1, i 2, t 3, or a plain number) before four value
    // bytes. A parameter block is a type byte, a two-byte length and its data. The operand 08 is
    // decimal 8, not a broken octal number.
    const Case cases[] = {
        {"intern.end", {0, 1}},
        {"intern.jump 4", {0, 2, 4, 0, 0, 0}},
        {"intern.jump -2", {0, 2, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"intern.jump 0xFFFFFFFE", {0, 2, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"loop:\nintern.jump @loop", {0, 2, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"intern.jump @next\nnext: intern.end", {0, 2, 4, 0, 0, 0, 0, 1}},
        {"tag.set 1001 i:-5", {2, 0, 0xE9, 3, 0, 0, 2, 0xFB, 0xFF, 0xFF, 0xFF}},
        {"tag.set 7 f:1.5", {2, 0, 7, 0, 0, 0, 1, 0, 0, 0xC0, 0x3F}},
        {"tag.set 7 u:0x10203040", {2, 0, 7, 0, 0, 0, 0, 0x40, 0x30, 0x20, 0x10}},
        {"tag.set 7 t:12", {2, 0, 7, 0, 0, 0, 3, 12, 0, 0, 0}},
        {"tag.set 7 9:-1", {2, 0, 7, 0, 0, 0, 9, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"standard.call 1 0x0102", {1, 3, 1, 2, 1}},
        {"tag.setbit 1 08", {2, 4, 1, 0, 0, 0, 8}},
        {"standard.screen 3 0", {1, 52, 3, 0, 0}},
        {"intern.eval 3 standard.add.tt 1 2", {0, 3, 3, 0, 0, 0, 1, 55, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"intern.eval 3 standard.gt.ct i:-1 2",
         {0, 3, 3, 0, 0, 0, 1, 6, 2, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}},
        {"intern.eval 3 time.weekly 2 0x41 28800",
         {0, 3, 3, 0, 0, 0, 4, 6, 2, 0, 0x41, 0x80, 0x70, 0, 0}},
        {"specfunc.call 300 7 0:0c000000 9:", {5, 0, 0x2C, 1, 7, 0, 4, 0, 12, 0, 0, 0, 9, 0, 0}},
        {"bytes 09 00 ff  # an unknown group", {9, 0, 0xFF}},
        {"# nothing but a comment\n\n", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Assemble(c.text), c.bytes) << c.text;
    }
}

TEST(ScriptAssembler, NamesTheLineOfEveryError)
{
    struct Case
    {
        const char* text;
        int line;
        const char* reason;
    };
    // The range cases sit one past the limit: 256 for a one-byte operand and 4294967296 for a
    // four-byte one. The block 0:123 has an odd number of hex digits, so its last byte is only
    // half there.
    const Case cases[] = {
        {"intern.end\nintern.fly", 2, "unknown instruction 'intern.fly'"},
        {"tag.setbit 1", 1, "missing an operand of tag.setbit"},
        {"tag.setbit 1 256", 1, "'256' is out of range"},
        {"tag.inc 1 2", 1, "unexpected '2' after tag.inc"},
        {"tag.set 1 5", 1, "constant '5' is not TYPE:VALUE"},
        {"tag.set 1 f:x", 1, "bad float 'x'"},
        {"intern.eval 1 standard.fly 2", 1, "unknown function 'standard.fly'"},
        {"\n\nintern.jump @nowhere", 3, "unknown label 'nowhere'"},
        {"a:\na:", 2, "label 'a' defined twice"},
        {"specfunc.call 1 0 0:123 0:", 1, "parameter block '0:123' has a broken byte"},
        {"bytes 1g", 1, "bad number '1g'"},
        {"tag.inc 4294967296", 1, "'4294967296' is out of range"},
        {"tag.setbit 1 08x", 1, "bad number '08x'"},
    };
    for (const Case& c : cases) {
        try {
            // Reaching the next statement means that no error was thrown. An exception of another
            // type is not caught here, so it ends the test and the remaining cases do not run.
            Assemble(c.text);
            ADD_FAILURE() << "assembled: " << c.text;
        } catch (const ScriptAsm::AsmError& error) {
            EXPECT_EQ(error.Line(), c.line) << c.text;
            // Only a part of the message is compared, so the wording around the reason may change.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(ScriptAssembler, DisassemblesIntoTextThatAssemblesToTheSameCode)
{
    // The program mixes operand kinds: a label, float constants, functions with one to seven
    // operands, and parameter blocks both filled and empty.
    const std::string program = R"(start:
        intern.syncgate
        standard.skip 10
        intern.jump @start
        tag.set 10 f:-0.25
        tag.runleftwrap 10 8
        recipe.loadtag 3 11
        plctext.text 12 40
        users.create 1 2 3 4
        intern.eval 5 standard.round 6
        intern.eval 5 plctext.eqnocase 6 7
        intern.eval 5 time.attags 1 2 3 4 5 6 7
        specfunc.call 4352 0 10:01020304 0:
        standard.popup 3 0 10 0 20 1 0 1
        intern.end
    )";
    const Bytes code = Assemble(program);
    const std::string text = Disassemble(code);
    // The code is compared, not the text, because labels, indentation and number spelling do not
    // survive assembly.
    EXPECT_EQ(Assemble(text), code) << text;
    // The label comes back as a number. The two instructions before the jump take 2 and 6 bytes,
    // so its operand starts at 10 and the way back to start is 0 - 10.
    EXPECT_NE(text.find("intern.jump -10"), std::string::npos) << text;
    // -0.25 has an exact binary form, so the printed value can be compared as text.
    EXPECT_NE(text.find("tag.set 10 f:-0.25"), std::string::npos) << text;
    EXPECT_EQ(text.find("bytes"), std::string::npos) << "everything decoded:\n" << text;
}

// Code that cannot be decoded must still be listed, and the listing must assemble to the same
// bytes. The shown text is searched anywhere in the output, so instructions decoded before it do
// not matter.
TEST(ScriptAssembler, KeepsUndecodableCodeAsBytes)
{
    struct Case
    {
        Bytes code;
        const char* shown;
    };
    // In the second case the intern.end is still decoded and only the rest turns into bytes. In
    // the third the raw bytes start at 00 03, so an unknown function takes the whole eval with it,
    // not just its own two bytes. In the last the block claims 200 bytes where none follow.
    const Case cases[] = {
        {{0, 2, 4, 0}, "bytes 00 02 04 00"},                // a cut jump
        {{0, 1, 9, 0}, "bytes 09 00"},                      // an unknown group after an end
        {{0, 3, 1, 0, 0, 0, 1, 99}, "bytes 00 03 01 00"},   // an unknown function
        {{2, 0, 1, 0, 0, 0, 1, 0, 0, 0xC0, 0x7F}, "bytes"}, // a float that is NaN
        {{5, 0, 1, 0, 0, 0, 200, 0}, "bytes 05 00"},        // a block longer than the code
    };
    for (const Case& c : cases) {
        const std::string text = Disassemble(c.code);
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        EXPECT_EQ(Assemble(text), c.code) << text;
    }
}

TEST(ScriptAssembler, ArbitraryBytesComeBackFromTheirText)
{
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing run
    // fails again with the same bytes.
    std::mt19937 random(52);
    for (int run = 0; run < 3000; ++run) {
        // Lengths run from 0 to 39, so empty code and instructions cut off at the end are covered
        // too.
        Bytes code(random() % 40);
        for (std::uint8_t& byte : code) {
            // Mostly small groups and sub-ops, so that many instructions decode.
            byte = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 8);
        }
        const std::string text = Disassemble(code);
        // ASSERT stops at the first mismatch, which keeps one mistake from printing thousands of
        // listings.
        ASSERT_EQ(Assemble(text), code) << text;
    }
}

class ScriptAsmTool : public ::testing::Test
{
protected:
    // Both streams are emptied first, so a check after a call sees the output of that call alone.
    int Run(const std::vector<std::string>& arguments)
    {
        out.str("");
        err.str("");
        return ScriptAsm::RunScriptAsm(arguments, out, err);
    }

    Halyard::Test::TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ScriptAsmTool, AssemblesAFileAndPrintsItBack)
{
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // Run reads it.
    std::ofstream(dir.File("s.txt")) << "tag.inc 5\nintern.end\n";
    ASSERT_EQ(Run({dir.File("s.txt"), dir.File("s.bin")}), 0) << err.str();
    std::ifstream in(dir.File("s.bin"), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, (Bytes{2, 2, 5, 0, 0, 0, 0, 1}));
    ASSERT_EQ(Run({"-d", dir.File("s.bin")}), 0);
    EXPECT_NE(out.str().find("tag.inc 5"), std::string::npos) << out.str();
}

TEST_F(ScriptAsmTool, FailsWithAReason)
{
    // Exit code 2 stands for wrong usage, 1 for a command that was understood but failed.
    EXPECT_EQ(Run({}), 2);
    EXPECT_NE(err.str().find("usage"), std::string::npos);
    EXPECT_EQ(Run({dir.File("missing.txt"), dir.File("x.bin")}), 1);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos);
    // A folder opens like a file, but cannot be read, in either direction.
    for (const std::string& mode : {std::string("assemble"), std::string("-d")}) {
        std::vector<std::string> arguments{dir.Path().string(), dir.File("x.bin")};
        if (mode == "-d")
            arguments = {"-d", dir.Path().string()};
        EXPECT_EQ(Run(arguments), 1) << mode;
        EXPECT_NE(err.str().find("cannot read"), std::string::npos) << mode << err.str();
    }
    std::ofstream(dir.File("bad.txt")) << "intern.end\nfly\n";
    EXPECT_EQ(Run({dir.File("bad.txt"), dir.File("x.bin")}), 1);
    EXPECT_NE(err.str().find("line 2: unknown instruction 'fly'"), std::string::npos) << err.str();
    std::ofstream(dir.File("ok.txt")) << "intern.end\n";
    // The output's parent is a file.
    EXPECT_EQ(Run({dir.File("ok.txt"), dir.File("ok.txt") + "/x.bin"}), 1);
    EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
}

} // namespace
