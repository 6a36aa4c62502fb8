// The screen-file writer, mgfgen's JSON and mgfdump's decoding: bytes where the readers expect
// them, the dump reading back into the same file, and damaged files refused with a reason.
#include "ScreenJson.h"
#include "ScreenWriter.h"
#include "support/TempDir.h"

#include <screens/ScreenFileLayout.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace {

using namespace MgfTools;
namespace Head = ScreenFile::ListHead;

// Checks the path of a screen file in both directions: a ScreenDescription is encoded to bytes,
// decoded, written as JSON, parsed and encoded again. SampleScreen supplies a small screen whose
// fields carry distinct values, so that a field at the wrong place shows up. The writer tests read
// single offsets through Get16 and Get32, which throw past the end; the JSON tests compare whole
// files or look for the reason in an error text. The last tests call RunMgfGen and RunMgfDump in
// this process, with string streams in place of standard output and standard error.
uint16_t Get16(const std::vector<uint8_t>& bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

uint32_t Get32(const std::vector<uint8_t>& bytes, size_t offset)
{
    // The upper half is widened before the shift: a uint16_t would be promoted to int, and a value
    // of 0x8000 or more would then run into the sign bit.
    return Get16(bytes, offset) | (uint32_t{Get16(bytes, offset + 2)} << 16);
}

// A missing file gives an empty vector, not an error, so callers check the size before they index.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ScreenDescription SampleScreen()
{
    ScreenDescription screen;
    screen.head.name = "Main";
    screen.head.firstTimeout = 3;
    screen.head.listWord = 0x11223344;
    screen.head.listFlag = 1;
    screen.head.rect = {1, 2, 640, 480};
    screen.head.timeoutScreen = 9;
    screen.head.kind = 34;
    screen.head.propertyWords = {5, 6, 7, 8};
    // Text 17 has two references, written as tag, display parameter and mode; two are needed to
    // show the distance between references in the table.
    screen.texts.push_back({17, {{3, 2, 1}, {4, 0, 2}}});
    ItemRecord line;
    line.head = MakeHead(ScreenFile::Type::Line, 10, 20, 30, 40);
    line.head.itemNumber = 77;
    // 2 + 2 + 4 + 4 * 2 = 16 bytes, an even body that needs no padding.
    line.body =
        BodyBuilder().U16(2).Zeros(2).U32(0xFF00FF00).I16(10).I16(20).I16(30).I16(40).Take();
    screen.items.push_back(line);
    ItemRecord text;
    text.head = MakeHead(ScreenFile::Type::Text, 0, 0, 100, 20);
    TextFormatFields format;
    format.formatWord = 99;
    format.fontSize = 16;
    // One byte and the 24 of the format record make 25, so the record gets one more byte.
    text.body = BodyBuilder().U8(1).Text(format).Take(); // odd body: padded to 16 bits
    screen.items.push_back(text);
    return screen;
}

TEST(ScreenWriterTest, ListHeadTextTableAndRecordsLieWhereTheReadersLook)
{
    const std::vector<uint8_t> bytes = EncodeScreen(SampleScreen());
    EXPECT_EQ(Get16(bytes, Head::FirstTimeout), 3);
    EXPECT_EQ(Get32(bytes, Head::ListWord), 0x11223344u);
    EXPECT_EQ(bytes[Head::ListFlag], 1);
    EXPECT_EQ(Get16(bytes, Head::Rect + 6), 480);
    EXPECT_EQ(Get16(bytes, Head::TimeoutScreen), 9);
    EXPECT_EQ(bytes[Head::Kind], 34);
    EXPECT_EQ(Get16(bytes, Head::PropertyWords + 6), 8);

    const uint32_t table = Get32(bytes, Head::TextTableOffset);
    // The text table follows the list head directly. An entry has its number at 0, its reference
    // count at 4 and its references from 8 on, 8 bytes apart.
    EXPECT_EQ(table, Head::Size);
    EXPECT_EQ(Get16(bytes, Head::TextCount), 1);
    EXPECT_EQ(Get32(bytes, table), 17u);
    EXPECT_EQ(bytes[table + 4], 2);
    EXPECT_EQ(Get32(bytes, table + 8), 3u);  // first reference: tag
    EXPECT_EQ(Get16(bytes, table + 12), 2);  // display parameter
    EXPECT_EQ(bytes[table + 14], 1);         // mode
    EXPECT_EQ(Get32(bytes, table + 16), 4u); // second reference

    // The name is found through an offset and a length, so the test does not rely on an end mark.
    const uint32_t name = Get32(bytes, Head::NameOffset);
    EXPECT_EQ(
        std::string(bytes.begin() + name, bytes.begin() + name + Get16(bytes, Head::NameLength)),
        "Main");

    EXPECT_EQ(Get16(bytes, Head::RecordCount), 2);
    const uint32_t first = Get32(bytes, Head::FirstRecordOffset);
    // The length word counts 16-bit units and includes the 104-byte record head: (104 + 16) / 2 =
    // 60.
    EXPECT_EQ(Get32(bytes, first), (104u + 16u) / 2);
    EXPECT_EQ(Get32(bytes, first + 8), 77u);
    EXPECT_EQ(Get16(bytes, first + 12), ScreenFile::Type::Line);
    EXPECT_EQ(Get16(bytes, first + 14), 10);
    EXPECT_EQ(Get32(bytes, first + 104 + 4), 0xFF00FF00u);
    // The last coordinate lies after 2 + 2 + 4 + 3 * 2 = 14 bytes of the body.
    EXPECT_EQ(Get16(bytes, first + 104 + 14), 40);
    // No tag bound: every tag word of the binding block is 0xFFFFFFFF.
    EXPECT_EQ(Get32(bytes, first + 28), ScreenFile::NoTag);
    EXPECT_EQ(Get32(bytes, first + 56), ScreenFile::NoTag);

    // Records are chained by length alone: the next one starts 2 * 60 = 120 bytes on. A wrong
    // length word would shift each later record.
    const uint32_t second = first + 2 * Get32(bytes, first);
    EXPECT_EQ(Get32(bytes, second), (104u + 26u) / 2);
    // The text format record after the one-byte body, at its table offsets.
    const size_t format = second + 104 + 1;
    EXPECT_EQ(Get32(bytes, format), 99u);
    EXPECT_EQ(Get16(bytes, format + 6), 16);
    EXPECT_EQ(Get32(bytes, format + 8), 0xFF000000u);
    EXPECT_EQ(Get32(bytes, format + 12), 0xFFFFFFFFu);
    EXPECT_EQ(Get32(bytes, format + 16), 0xFFC0C0C0u);
    EXPECT_EQ(bytes[format + 20], 5);
    // 130 is twice the second length word, 65, so the file ends with its last record.
    EXPECT_EQ(bytes.size(), second + 130u);
}

TEST(ScreenWriterTest, SubRecordsFollowTheirTables)
{
    ImageFields image;
    image.image = 0x0102;
    image.flags = 0;
    image.tagWord = 42;
    ColourFields colour{0xAABBCCDD, 0x11223344, 1};
    const std::vector<uint8_t> bytes = BodyBuilder().Image(image).Colour(colour).Take();
    // The image takes 28 bytes and the colour follows without a gap, which is why its first word
    // is expected at 28. The assertion guards the unchecked indexing below.
    ASSERT_EQ(bytes.size(), ScreenFile::ImageRecordSize + ScreenFile::ColourRecordSize);
    EXPECT_EQ(Get16(bytes, 0), 0x0102);
    EXPECT_EQ(bytes[5], 1);                  // image byte 2 defaults to 1
    EXPECT_EQ(Get32(bytes, 8), 0xFFC0C0C0u); // border colours default to grey
    EXPECT_EQ(bytes[20], 0);
    EXPECT_EQ(Get32(bytes, 24), 42u);
    EXPECT_EQ(Get32(bytes, 28), 0xAABBCCDDu);
    EXPECT_EQ(Get32(bytes, 32), 0x11223344u);
    EXPECT_EQ(bytes[36], 1);
}

TEST(ScreenJsonTest, DumpReadsBackIntoTheSameFile)
{
    ScreenDescription screen = SampleScreen();
    // The second rule gets a tag while the first stays unbound, with a count of 2: the dump has to
    // keep the empty place, or the rule would move to index 0.
    screen.items[0].head.control.ruleTags[1] = 12;
    screen.items[0].head.control.flags[1] = 0x40;
    screen.items[0].head.control.ruleCount = 2;
    screen.items[0].head.control.visibilityTags[0] = 13;
    screen.items[0].head.control.visibilityCount = 1;
    const std::vector<uint8_t> bytes = EncodeScreen(screen);

    ScreenDescription decoded;
    std::string error;
    ASSERT_TRUE(DecodeScreen(bytes, decoded, error)) << error;
    std::stringstream json;
    WriteScreenJson(decoded, json);
    EXPECT_NE(json.str().find("\"item\": \"line\""), std::string::npos);

    ScreenDescription parsed;
    ASSERT_TRUE(ParseScreenJson(json, parsed, error)) << error;
    // Comparing the encoded bytes covers the head, the texts, the bindings and the bodies at once;
    // a field lost in the dump or in parsing would change them.
    EXPECT_EQ(EncodeScreen(parsed), bytes);
}

TEST(ScreenJsonTest, DescriptionFieldsBecomeHeadAndBody)
{
    // Several JSON keys have other names than the members they fill: style goes to appearanceKind,
    // flags to inputByte and appearance to knobByte. Numbers may also be hexadecimal strings, as
    // "0x10" for 16.
    std::istringstream in(R"({
        "head": {"kind": 1, "name": "K"},
        "recordCount": 5,
        "items": [{"type": 1001, "number": "0x10", "rect": [1, 2, 3, 4], "style": 3,
                   "flags": 128, "appearance": 2, "itemFlag": 1,
                   "binding": {"xTag": 4, "conditions": [{"tag": 7, "parameter": 9,
                               "kind": 5, "invert": 1}], "second": [{"tag": 8, "invert": 1}]},
                   "body": [{"u32": 3}, {"u8": 1}, {"u8": 5}, {"zeros": 2},
                            {"image": {"image": 4}}, {"hex": "abcd"}, {"f64": 1.5}],
                   "length": 52}]})");
    ScreenDescription screen;
    std::string error;
    ASSERT_TRUE(ParseScreenJson(in, screen, error)) << error;
    ASSERT_EQ(screen.items.size(), 1u);
    const ItemRecord& item = screen.items[0];
    EXPECT_EQ(item.head.itemNumber, 16u);
    EXPECT_EQ(item.head.appearanceKind, 3);
    EXPECT_EQ(item.head.inputByte, 128);
    EXPECT_EQ(item.head.knobByte, 2);
    EXPECT_EQ(item.head.control.xTag, 4);
    EXPECT_EQ(item.head.control.ruleTags[0], 7);
    EXPECT_EQ(item.head.control.ruleParameters[0], 9u);
    EXPECT_EQ(item.head.control.ruleKinds[0], 5);
    // The two inverts, one under "conditions" and one under "second", share this byte: 0x80 and
    // 0x40 together make 0xC0.
    EXPECT_EQ(item.head.control.flags[0], 0xC0);
    EXPECT_EQ(item.head.control.ruleCount, 1);
    EXPECT_EQ(item.head.control.visibilityCount, 1);
    // The parts are laid end to end: 4 + 1 + 1 + 2 for the numbers and zeros, 28 for the image, 2
    // for the four hex digits and 8 for the double, 46 in all.
    EXPECT_EQ(item.body.size(), 8u + 28u + 2u + 8u);
    const std::vector<uint8_t> bytes = EncodeScreen(screen);
    const uint32_t first = Get32(bytes, Head::FirstRecordOffset);
    // The description's own recordCount and length win over what the items would give: one item is
    // present but 5 is written, and the 150-byte record carries 52 instead of 75. This lets a
    // description state a count that does not fit.
    EXPECT_EQ(Get16(bytes, Head::RecordCount), 5);
    EXPECT_EQ(Get32(bytes, first), 52u);
}

TEST(ScreenJsonTest, BadDescriptionsAreRefusedWithTheirReason)
{
    // Among the cases are a type above the 65535 that 16 bits hold, a rectangle of three numbers,
    // half a hex byte and an unknown field beside a known one with too large a value. The reason
    // is a part of the message; the cut-off JSON has an empty one, which fits any message, so
    // there the refusal alone counts.
    const struct
    {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"({"items": [{"type": 70000}]})", "type"},
        {R"({"items": [{"type": 2, "rect": [1, 2, 3]}]})", "rect"},
        {R"({"items": [{"type": 2, "body": [{"u17": 1}]}]})", "u17"},
        {R"({"items": [{"type": 2, "body": [{"hex": "abc"}]}]})", "hex"},
        {R"({"items": [{"type": 1016, "body": [{"slider": {"knob": 3}}]}]})", "knob"},
        {R"({"items": [{"type": 1013, "body": [{"help": {"kinds": 3}}]}]})", "kinds"},
        {R"({"items": [{"type": 1013, "body": [{"help": {"kind": 70000}}]}]})", "kind"},
        {R"({"items": [{"type": 1016, "body": [{"slider": {"tag": "x1"}}]}]})", "tag"},
        {R"({"items": [{"type": "two"}]})", "type"},
        {R"({"items": [)", ""},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.json);
        ScreenDescription screen;
        std::string error;
        EXPECT_FALSE(ParseScreenJson(in, screen, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ScreenJsonTest, DamagedFilesAreRefused)
{
    const std::vector<uint8_t> good = EncodeScreen(SampleScreen());
    const uint32_t first = Get32(good, Head::FirstRecordOffset);
    // Returns a copy of the good file with width bytes at offset replaced, low byte first, so that
    // a case has a single damage and good itself stays whole for the next one.
    const auto with = [&](size_t offset, uint32_t value, size_t width) {
        std::vector<uint8_t> bytes = good;
        for (size_t i = 0; i < width; ++i)
            bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // A length word of 51 is one less than the 52 that the record head alone needs, and 0x7FFFFFFF
    // reaches far past the end. A count of 3 with two records present fails at index 2, hence
    // "record 2". Offsets close to 2^32 are there because adding a size to them in 32 bits would
    // wrap to a small number.
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {std::vector<uint8_t>(good.begin(), good.begin() + 40), "list head"},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), "length word"},
        {with(first, 51, 4), "length word"},
        {with(first, 0x7FFFFFFF, 4), "length word"},
        {with(Head::RecordCount, 3, 2), "record 2"},
        {with(Head::NameLength, 0xFFFF, 2), "name"},
        {with(Head::TextTableOffset, 0xFFFFFFF0, 4), "displayable text"},
        {with(Head::TextTableOffset + 4, 0xFF, 1), "displayable text"},
        {with(Head::FirstRecordOffset, 0xFFFFFFFF, 4), "record 0"},
    };
    for (const auto& c : cases) {
        ScreenDescription screen;
        std::string error;
        EXPECT_FALSE(DecodeScreen(c.bytes, screen, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ScreenJsonTest, ProgramsWriteAndDumpFiles)
{
    Halyard::Test::TempDir dir;
    {
        // The inner block closes the stream, so the JSON is on disk before RunMgfGen opens it.
        std::ofstream json(dir.File("s.json"));
        json << R"({"head": {"name": "S"}, "items": [{"type": 5, "body": [{"zeros": 16}]}]})";
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunMgfGen({dir.File("s.json"), dir.File("s.mgf")}, out, err), 0) << err.str();
    EXPECT_EQ(RunMgfDump({dir.File("s.mgf")}, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("\"item\": \"ellipse\""), std::string::npos);

    EXPECT_EQ(RunMgfGen({dir.File("missing.json"), dir.File("x.mgf")}, out, err), 1);
    // A path below an ordinary file cannot be created, so this reaches the failure to write the
    // output although the input is good.
    EXPECT_EQ(RunMgfGen({dir.File("s.json"), dir.File("s.json/under-a-file")}, out, err), 1);
    EXPECT_EQ(RunMgfDump({dir.File("missing.mgf")}, out, err), 1);
    // The JSON file can be read but is no screen file; it gives 1 like a missing one. Code 2 is
    // kept for wrong arguments, as in the calls at the end.
    EXPECT_EQ(RunMgfDump({dir.File("s.json")}, out, err), 1);
    // A folder opens like a file, but cannot be read.
    EXPECT_EQ(RunMgfDump({dir.Path().string()}, out, err), 1);
    EXPECT_NE(err.str().find("cannot read"), std::string::npos) << err.str();
    EXPECT_EQ(RunMgfDump({}, out, err), 2);
    EXPECT_EQ(RunMgfGen({"one"}, out, err), 2);
}

// The runtime reads a screen only as kind 0, a pop-up only as kind 34 and a keyboard only with its
// value kind: mgfgen refuses a description whose kind does not fit the file it names, and mgfdump
// shows such a file but warns that the runtime will not read it.
TEST(ScreenJsonTest, AKindThatDoesNotFitTheFileIsRefusedByMgfgenAndWarnedAboutByMgfdump)
{
    Halyard::Test::TempDir dir;
    const struct
    {
        const char* file; // the description's "file", nullptr for none
        const char* kind; // the head's "kind", nullptr for none
        int written;      // the kind of the file written, -1 when mgfgen refuses
        const char* said; // what mgfgen says when it refuses
    } cases[] = {
        {"popup", nullptr, 34, ""},
        {"popup", "34", 34, ""},
        {"popup", "0", -1, "list kind 0 found, kind 34 wanted for a popup file"},
        {"screen", nullptr, 0, ""},
        {"screen", "34", -1, "list kind 34 found, kind 0 wanted for a screen file"},
        {"keyboard", "8", 8, ""},
        {"keyboard", "1", -1, "list kind 1 found, kind 2 or more wanted for a keyboard file"},
        {"keyboard", nullptr, -1, "list kind 0 found, kind 2 or more wanted"},
        {"window", nullptr, -1, "unknown \"file\": window"},
        {nullptr, "34", 34, ""},
    };
    // Numbers the files d1, d2 and so on in the order of the cases, so no case finds the output of
    // another.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file ? c.file : "-") + " " + (c.kind ? c.kind : "-"));
        const std::string json = dir.File("d" + std::to_string(++n) + ".json");
        const std::string mgf = dir.File("d" + std::to_string(n) + ".mgf");
        {
            std::ofstream out(json);
            out << "{";
            if (c.file)
                out << "\"file\": \"" << c.file << "\", ";
            // Without a kind the key is left out entirely, which is not the same as writing 0: a
            // popup without one gets 34, while a popup with 0 is refused.
            out << "\"head\": {" << (c.kind ? std::string("\"kind\": ") + c.kind + ", " : "")
                << "\"name\": \"P\"}, \"items\": [{\"type\": 5, \"body\": [{\"zeros\": 16}]}]}";
        }
        std::ostringstream out;
        std::ostringstream err;
        const int code = RunMgfGen({json, mgf}, out, err);
        if (c.written < 0) {
            EXPECT_EQ(code, 1);
            // The message starts with the path of the description, then gives the kind found and
            // the kind wanted.
            EXPECT_NE(err.str().find(json + ": " + c.said), std::string::npos) << err.str();
            EXPECT_FALSE(std::filesystem::exists(mgf)) << "nothing is written";
            continue;
        }
        ASSERT_EQ(code, 0) << err.str();
        const std::vector<uint8_t> bytes = ReadBytes(mgf);
        // Ends the test on an empty or short file, before the kind byte is indexed.
        ASSERT_GT(bytes.size(), Head::Kind);
        EXPECT_EQ(bytes[Head::Kind], c.written);
    }

    // A screen file of kind 0, dumped as what it is and as what it is not.
    const std::string screen = dir.File("d4.mgf");
    const struct
    {
        const char* type;
        const char* warning; // empty: no warning
    } dumps[] = {
        {"screen", ""},
        {"popup", "list kind 0 found, kind 34 wanted for a popup file"},
        {"keyboard", "list kind 0 found, kind 2 or more wanted for a keyboard file"},
    };
    for (const auto& d : dumps) {
        SCOPED_TRACE(d.type);
        std::ostringstream out;
        std::ostringstream err;
        // A kind that does not fit is a warning on the error stream; the exit code stays 0.
        EXPECT_EQ(RunMgfDump({"--as", d.type, screen}, out, err), 0) << err.str();
        // For the fitting type the error stream has to be empty; a search for an empty text would
        // succeed whatever was printed.
        if (*d.warning == '\0') {
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_NE(err.str().find("mgfdump: warning: " + screen + ": " + d.warning),
                      std::string::npos)
                << err.str();
        }
        // The dump is whole either way, and says what it was read as.
        EXPECT_NE(out.str().find("\"item\": \"ellipse\""), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(std::string("\"file\": \"") + d.type + "\""), std::string::npos)
            << out.str();
    }
    // The dump of the fitting type is a description mgfgen takes back into the same file; the
    // other one mgfgen refuses.
    for (const auto& [type, accepted] : {std::pair{"screen", true}, std::pair{"popup", false}}) {
        std::ostringstream dump;
        std::ostringstream err;
        ASSERT_EQ(RunMgfDump({"--as", type, screen}, dump, err), 0);
        const std::string json = dir.File(std::string("again-") + type + ".json");
        // The temporary stream closes at the end of the statement, before mgfgen reads the file.
        std::ofstream(json) << dump.str();
        const std::string again = dir.File(std::string("again-") + type + ".mgf");
        std::ostringstream out;
        EXPECT_EQ(RunMgfGen({json, again}, out, err), accepted ? 0 : 1) << type << err.str();
        if (accepted) {
            EXPECT_EQ(ReadBytes(again), ReadBytes(screen));
        }
    }
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunMgfDump({"--as", "window", screen}, out, err), 2);
    // Here --as takes the path as its type and no file is left, so this is a usage error like the
    // unknown type before it.
    EXPECT_EQ(RunMgfDump({"--as", screen}, out, err), 2);
    EXPECT_NE(err.str().find("usage: mgfdump [--as screen|popup|keyboard] FILE.mgf"),
              std::string::npos);
}

} // namespace
