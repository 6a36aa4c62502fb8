/*
 * Drives the generator and the dumper in-process, through the functions behind their command
 * lines, against a temporary folder, and checks exit codes, printed text and file bytes. A test
 * first generates a project file from a JSON description, then dumps it and compares the result
 * with the same description written in canonical form. The damage tests generate first as well,
 * since that creates the folder and the file name, and then overwrite the file with altered bytes.
 * Return codes, output text and error text pass through fixture members, so an assertion must come
 * before the next run replaces them.
 */
#include "ProjectFixture.h"

#include <PrjTools.h>

#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using Halyard::Test::TempDir;

const char* const FullDescription = R"({
    "visualization": "Press2",
    "group": "Plant_1",
    "header": {"BuildCount": "7", "DisplayWidth": "800", "DisplayHeight": "480",
               "WebMode": "1", "ProjectFlag148Bit0": "1", "TransitionDuration": "300",
               "SettingsRecord0": "4278190335", "WebServerPort": "8443", "SystemImageId20": "5",
               "CommunicationCount": "2"},
    "projectName": "Demo.prj",
    "texts": {
        "project": [{"id": "3", "text": "Hallo"}, {"id": "1", "text": ""},
                    {"id": "3", "text": "second of 3"}, {"id": "4", "text": "Stra\u00dfe"}],
        "tagNames": [{"id": "10", "text": "Motor"}],
        "images": [{"id": "0", "text": "logo.png"}, {"id": "1", "text": "bmp/pump.png"}],
        "videos": [{"id": "2", "text": "intro.avi"}]
    },
    "tagNameTable": [{"element": "0", "textId": "10", "parent": "9"},
                     {"element": "-2", "textId": "-1", "parent": "0"}],
    "screenFiles": [{"id": "1", "name": "Main.scr", "links": "2", "linkOffset": "64"},
                    {"id": "65001", "name": "Keys.kbd"}],
    "tags": [
        {"type": "int16", "flags": "3", "nameIndex": "1", "limitFlags": "16", "initial": "-5",
         "maximum": "7", "highLimit": "90", "lowLimit": "-90", "minimum": "-32768"},
        {"type": "float", "initial": "1.5", "maximum": "3.40282347e+38", "minimum": "-0.125"},
        {"type": "uint32", "initial": "4294967295", "word0": "17", "word8": "1", "word12": "2"},
        {"type": "int8", "initial": "-128"},
        {"type": "alarm", "alarmNumber": "4", "startupRead": "2", "alarmFlags": "9"},
        {"type": "string", "termination": "3", "encoding": "1", "bufferSize": "20", "textId": "3"},
        {"type": "string55", "textId": "99"},
        {"type": "duration", "help": "4"},
        {"type": "systemBool", "systemId": "112"},
        {"type": "systemUInt32", "systemId": "137"},
        {"type": "internalUInt16"},
        {"type": "bool", "initial": "1"}
    ],
    "graphBlocks": [
        {"id": "7", "optionsA": "3", "samples": "100", "period": "2",
         "start": {"tag": "0", "value": "5", "op": "3"}, "stopDelay": "3", "confirmLoad": "12",
         "optionsB": "101", "archiveFiles": "2", "directoryText": "3", "templateText": "4",
         "tags": [{"tag": "0", "label": "3"}, {"tag": "1"}]},
        {"id": "8", "tags": []}
    ],
    "parameters": [
        {"keyboard": "65001", "display": "4", "valueTag": "2", "format": "1", "id": "120",
         "description": "3", "group": "2", "image": "1",
         "lock": [{"tag": "0", "state": "1"}],
         "hide": [{"tag": "1", "state": "0"}, {"tag": "11", "state": "1"}]},
        {"id": "7"}
    ],
    "systemMessages": {"displayTime": "70",
                       "entries": [{"tag": "-1", "flags": "8"}, {"tag": "2", "flags": "3"}]}
})";

// Parsing and writing back gives the expected text the writer's own layout and field order, so a
// test can compare whole strings. A duplicate text id survives the parse but not the write, so the
// result can hold less than the input.
std::string Canonical(const std::string& json)
{
    std::ostringstream out;
    PrjTools::WriteDescription(Halyard::Test::ParseOrFail(json), out);
    return out.str();
}

// Gen and Dump share the folder "out" below the temporary directory, so Dump reads what the last
// Gen, or a later direct write, left there. Both replace m_Err; m_Out changes in Dump alone and
// keeps its old value across a Gen.
class PrjToolsTest : public ::testing::Test
{
protected:
    int Gen(const std::string& json)
    {
        const std::string path = m_Dir.File("description.json");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the generator opens the file. A named stream would need an explicit close here.
        std::ofstream(path) << json;
        std::ostringstream out, err;
        const int rc = PrjTools::RunPrjGen({path, Out()}, out, err);
        m_Err = err.str();
        return rc;
    }
    int Dump(const std::string& visu)
    {
        std::ostringstream out, err;
        const int rc = PrjTools::RunPrjDump({Out(), "-visu", visu}, out, err);
        m_Out = out.str();
        m_Err = err.str();
        return rc;
    }
    std::string Out() const { return m_Dir.File("out"); }

    TempDir m_Dir;
    std::string m_Out;
    std::string m_Err;
};

TEST_F(PrjToolsTest, DumpReproducesTheDescription)
{
    ASSERT_EQ(Gen(FullDescription), 0) << m_Err;
    EXPECT_TRUE(std::filesystem::is_regular_file(m_Dir.Path() / "out/appl/Plant_1@Press2.gfx"));
    ASSERT_EQ(Dump("Plant_1@Press2"), 0) << m_Err;
    EXPECT_EQ(m_Out, Canonical(FullDescription));
    EXPECT_EQ(m_Err, "");
    // Comparing with Canonical alone would still pass if a field were lost both there and in the
    // dump, so two values are also looked up directly.
    EXPECT_NE(m_Out.find("\"confirmLoad\": \"12\""), std::string::npos);
    EXPECT_NE(m_Out.find("\"displayTime\": \"70\""), std::string::npos);

    // What prjdump prints is itself a description that writes the same file again.
    const std::vector<uint8_t> first =
        PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(FullDescription));
    const std::vector<uint8_t> again =
        PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(m_Out));
    // The second build is compared with the canonical description and not with the first build,
    // because the first still contains both texts of id 3 and is therefore longer.
    std::vector<uint8_t> firstDeduplicated =
        PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(Canonical(FullDescription)));
    EXPECT_EQ(again, firstDeduplicated);
    EXPECT_GT(first.size(), again.size()); // the duplicate text of id 3 is gone
}

TEST_F(PrjToolsTest, TextsThatAreNotUtf8RoundTripAsBytes)
{
    // The byte forms cover different ways to break UTF-8: FF can't occur at all, a final C3 lacks
    // its continuation byte, EDA080 would encode a surrogate, and E9 opens a three-byte sequence
    // that 2E doesn't continue. The first entry, 4D61C39F, is valid and so comes back as text.
    const std::string description = R"({
        "projectName": "Demo.prj",
        "texts": {"project": [{"id": "1", "textBytes": "4D61C39F"}, {"id": "2", "text": "ok"},
                              {"id": "3", "textBytes": "FF80C3"}, {"id": "4", "textBytes": ""}],
                  "tagNames": [{"id": "5", "textBytes": "EDA080"}]},
        "screenFiles": [{"id": "1", "nameBytes": "4D61696EE92E736372"}]
    })";
    ASSERT_EQ(Gen(description), 0) << m_Err;
    // The description names neither group nor visualization, so both parts of the file name fall
    // back to Local.
    ASSERT_EQ(Dump("Local@Local"), 0) << m_Err;
    // Valid UTF-8 is written as text; only the others need their bytes.
    EXPECT_NE(m_Out.find("\"text\": \"Ma\xC3\x9F\""), std::string::npos) << m_Out;
    EXPECT_NE(m_Out.find("\"textBytes\": \"FF80C3\""), std::string::npos) << m_Out;
    EXPECT_NE(m_Out.find("\"textBytes\": \"EDA080\""), std::string::npos) << m_Out;
    EXPECT_NE(m_Out.find("\"nameBytes\": \"4D61696EE92E736372\""), std::string::npos) << m_Out;
    const PrjTools::Description dumped = Halyard::Test::ParseOrFail(m_Out);
    // Index 2 is the third project text, the one with id 3; the entries keep the order of the
    // description.
    EXPECT_EQ(dumped.texts.at("project").at(2).text, "\xFF\x80\xC3");
    EXPECT_EQ(PrjTools::BuildProjectFile(dumped),
              PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(description)));

    // The three refusals are an odd number of hex digits, a digit outside 0 to F, and the text and
    // byte forms of one field given together.
    for (const char* bad : {R"({"projectNameBytes": "4"})", R"({"projectNameBytes": "4G"})",
                            R"({"projectName": "a", "projectNameBytes": "41"})"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Gen(bad), 1);
        EXPECT_NE(m_Err.find("projectName"), std::string::npos) << m_Err;
    }
}

TEST_F(PrjToolsTest, EmptyDescriptionRoundTrips)
{
    ASSERT_EQ(Gen("{}"), 0) << m_Err;
    ASSERT_EQ(Dump("Local@Local"), 0) << m_Err;
    EXPECT_EQ(m_Out, Canonical("{}"));
    // The default system-message settings are written, and not printed back.
    EXPECT_EQ(m_Out.find("systemMessages"), std::string::npos) << m_Out;
    const std::vector<uint8_t> bytes = PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail("{}"));
    // The header holds the offset of the system-message section at byte 368 and its count in the
    // low 16 bits at 372. Here the section is 12 bytes long: a four-byte start with the display
    // time, then one entry that begins with its tag.
    const uint32_t offset = Halyard::Test::GetU32(bytes, 368);
    ASSERT_EQ(Halyard::Test::GetU32(bytes, 372) & 0xFFFF, 1u);
    // Proves that the section is the last thing in the file, and also keeps the unchecked
    // bytes[offset] below within range. The test that cuts this section relies on the same
    // position.
    ASSERT_EQ(offset + 12, bytes.size());
    EXPECT_EQ(bytes[offset], 5) << "display time";
    EXPECT_EQ(Halyard::Test::GetU32(bytes, offset + 4), 0xFFFFFFFFu) << "no tag";
}

// A section that does not lie in the file is reported by prjdump, as the runtime reports it.
TEST_F(PrjToolsTest, ACutSystemMessageSectionIsReported)
{
    ASSERT_EQ(Gen("{}"), 0) << m_Err;
    const std::string path = m_Dir.File("out/appl/Local@Local.gfx");
    std::vector<uint8_t> bytes = PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail("{}"));
    // Four bytes off the end shorten the last section, whose start and count in the header stay as
    // they were.
    bytes.resize(bytes.size() - 4);
    // Without the corrected size field the file head would be refused first, with exit code 6 and
    // message 12, and the section check would never run.
    Halyard::Test::FixSize(bytes);
    Halyard::Test::WriteBytes(path, bytes);
    EXPECT_EQ(Dump("Local@Local"), 2);
    EXPECT_NE(m_Err.find("Wrong file structure (system messages)"), std::string::npos) << m_Err;
}

TEST_F(PrjToolsTest, DamagedFilesGiveTheRuntimeExitCodesAndMessages)
{
    ASSERT_EQ(Gen(FullDescription), 0) << m_Err;
    const std::string path = m_Dir.File("out/appl/Plant_1@Press2.gfx");
    const std::vector<uint8_t> valid =
        PrjTools::BuildProjectFile(Halyard::Test::ParseOrFail(FullDescription));

    std::vector<uint8_t> bytes = valid;
    // The size field is left alone on purpose: the file is now one byte shorter than its head
    // says, which is refused before anything is printed.
    bytes.pop_back();
    Halyard::Test::WriteBytes(path, bytes);
    EXPECT_EQ(Dump("Plant_1@Press2"), 6);
    EXPECT_NE(m_Err.find("system message 12: Header information in file is invalid (File Size) !"),
              std::string::npos)
        << m_Err;
    EXPECT_EQ(m_Out, "");

    // A tag section cut short: the header and the texts are read, the load fails.
    bytes = valid;
    // Byte 240 of the header holds the offset of the tag definitions, so the file ends 30 bytes
    // into that section, too early for its 12 records.
    bytes.resize(Halyard::Test::GetU32(valid, 240) + 30);
    Halyard::Test::FixSize(bytes);
    Halyard::Test::WriteBytes(path, bytes);
    EXPECT_EQ(Dump("Plant_1@Press2"), 2);
    EXPECT_NE(m_Err.find("Wrong file structure (project name)"), std::string::npos) << m_Err;
    EXPECT_NE(
        m_Err.find("Wrong file structure (tag definitions: 12 records do not fit in the file)"),
        std::string::npos)
        << m_Err;
    // Exit code 2 still comes with output: what could be read is printed, unlike the refused head
    // above, which leaves the output empty.
    EXPECT_NE(m_Out.find("\"Hallo\""), std::string::npos);

    // Huge counts in every text section and the tag section.
    bytes = valid;
    // Bytes 236 and 300 are the 32-bit counts of the tag definitions and the project texts.
    // 0x7FFFFFFF is the largest signed 32-bit value, so multiplying it by a record size of two or
    // more would overflow a signed 32-bit product. The file length doesn't change, so the size
    // field needs no correction.
    for (const std::size_t count : {236, 292, 300}) {
        Halyard::Test::PutU32(bytes, count, 0x7FFFFFFF);
    }
    Halyard::Test::PutU16(bytes, 526, 0xFFFF);
    Halyard::Test::PutU16(bytes, 480, 0xFFFF);
    Halyard::Test::PutU16(bytes, 516, 0xFFFF);
    Halyard::Test::PutU16(bytes, 518, 0xFFFF);
    Halyard::Test::WriteBytes(path, bytes);
    EXPECT_EQ(Dump("Plant_1@Press2"), 2);
    for (const char* section :
         {"project", "tagNames", "images", "videos", "tag-name table", "screen files"}) {
        EXPECT_NE(m_Err.find(std::string("Wrong file structure (") + section + ")"),
                  std::string::npos)
            << section << "\n"
            << m_Err;
    }

    // Files that hold a whole 32-byte head with a matching length but not the project header.
    for (const std::size_t size : {33, 100, 647}) {
        SCOPED_TRACE(size);
        bytes.assign(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
        Halyard::Test::FixSize(bytes);
        Halyard::Test::WriteBytes(path, bytes);
        EXPECT_EQ(Dump("Plant_1@Press2"), 6);
        EXPECT_NE(
            m_Err.find("system message 12: Header information in file is invalid (File Size) !"),
            std::string::npos)
            << m_Err;
    }

    // A missing file gives the same exit code as a damaged head; the message number is what tells
    // them apart.
    EXPECT_EQ(Dump("Plant_1@Nothing"), 6);
    EXPECT_NE(m_Err.find("system message 5: No matching file found"), std::string::npos);
}

TEST_F(PrjToolsTest, BadCommandLinesAndDescriptionsAreRefused)
{
    // Nothing has been generated in this test, so a name that got as far as the file search would
    // give 6. Code 4 shows that the argument itself was refused: no at sign, a path separator,
    // dots, or an empty group.
    for (const std::string visu : {"Press2", "../x@Press2", "Plant@..", "Plant@a/b", "@Press2"}) {
        SCOPED_TRACE(visu);
        EXPECT_EQ(Dump(visu), 4);
    }
    std::ostringstream out, err;
    EXPECT_EQ(PrjTools::RunPrjDump({Out()}, out, err), 4);
    // The generator answers a wrong argument count with 2 and a bad description with 1, as the
    // loop below expects.
    EXPECT_EQ(PrjTools::RunPrjGen({"only-one"}, out, err), 2);

    // Several numbers lie just past their range: 65536 for 16 bits, 128 for int8, 256 for a byte.
    // Tag -1 is accepted elsewhere as no tag, but -2 is refused, and an empty entries list is
    // refused although the whole section may be left out.
    for (const std::string json :
         {R"({"visualization": "../etc"})", R"({"group": "a b"})", R"({"header": {"Nope": "1"}})",
          R"({"header": {"DisplayWidth": "65536"}})",
          R"({"tags": [{"type": "int8", "initial": "128"}]})",
          R"({"tags": [{"type": "quaternion"}]})", R"({"texts": {"other": []}})",
          R"({"systemMessages": {"displayTime": "65536"}})",
          R"({"systemMessages": {"entries": []}})",
          R"({"systemMessages": {"entries": [{"tag": "-2"}]}})",
          R"({"systemMessages": {"entries": [{"flags": "256"}]}})", "{ not json"}) {
        SCOPED_TRACE(json);
        EXPECT_EQ(Gen(json), 1);
        EXPECT_NE(m_Err.find("prjgen: "), std::string::npos);
    }
}

} // namespace
