// prjgen's scripts section written into a project file and listed back by scriptdump: every
// table, the tag lists, the id map and the parameter lists land where the runtime reads them.
#include <ProjectDescription.h>
#include <ProjectWriter.h>
#include <ScriptDump.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Numbers are written as strings, and code comes either as an array of lines or as one string with
// line breaks; both forms are used so that both are tested. The second main script has a label,
// which the listing can only show as an offset.
const char* const Description = R"({
  "scripts": {
    "slots": "3",
    "cyclicTags": ["7", "8"],
    "cyclic": [{"name": "20", "code": ["tag.inc 7", "intern.end"]}],
    "resident": [{"name": "21", "code": "tag.dec 8\nintern.end\n"}],
    "main": [
      {"name": "22", "tags": ["7", "8"], "code": ["intern.eval 9 standard.add.tt 7 8",
                                                "tag.write 9", "intern.end"]},
      {"name": "23", "code": ["loop:", "intern.jump @loop"]}
    ],
    "alternate": [{"name": "24", "tags": ["9"], "code": ["standard.screen 2 0"]}],
    "idMap": [{"id": "500", "script": "1"}],
    "parameterLists": [
      {"script": "0", "entries": [{"parameter": "7", "argument": "10", "writeBack": "1"}]}
    ]
  }
})";

class ScriptDumpTest : public ::testing::Test
{
protected:
    // Parses the JSON, writes the project below dir/p and returns the path of the project file,
    // ready for Dump. A failure is recorded but does not stop the helper, so the caller still gets
    // a path.
    std::string WriteProject(const std::string& json)
    {
        PrjTools::Description description;
        std::string error;
        std::istringstream in(json);
        EXPECT_TRUE(PrjTools::ParseDescription(in, description, error)) << error;
        EXPECT_TRUE(PrjTools::WriteProject(description, dir.File("p"), error)) << error;
        return dir.File("p") + "/appl/" + PrjTools::ProjectFileName(description);
    }
    int Dump(const std::string& path)
    {
        out.str("");
        err.str("");
        return ScriptDump::RunScriptDump({path}, out, err);
    }

    Halyard::Test::TempDir dir;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ScriptDumpTest, ListsEveryTableOfAPrjgenProject)
{
    ASSERT_EQ(Dump(WriteProject(Description)), 0) << err.str();
    const std::string text = out.str();
    // The sizes follow from the instructions. Main script 22 has an eval of 2 + 4 + 2 + 4 + 4 = 16
    // bytes, a tag.write of 6 and an end of 2, together 24. Pieces are searched one by one, so
    // their order in the listing is not checked.
    const char* const expected[] = {
        "slots 3\ncyclic tags 7 8\n",
        "cyclic 0 name 20 (8 bytes)\ntag.inc 7",
        "resident 0 name 21 (8 bytes)\ntag.dec 8",
        "main 0 name 22 (24 bytes) tags 7 8\nintern.eval 9 standard.add.tt 7 8",
        "tag.write 9",
        "main 1 name 23 (6 bytes) tags\nintern.jump -2",
        "alternate 0 name 24 (5 bytes) tags 9\nstandard.screen 2 0",
        "id map\n500 -> 1\n",
        "parameter list 0 script 0\n  7 <- 10 write-back\n",
    };
    for (const char* piece : expected) {
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\nin:\n" << text;
    }
}

TEST_F(ScriptDumpTest, RefusesBadInput)
{
    PrjTools::Description description;
    std::string error;
    std::istringstream bad(R"({"scripts": {"main": [{"code": ["intern.end", "tag.fly 1"]}]}})");
    EXPECT_FALSE(PrjTools::ParseDescription(bad, description, error));
    EXPECT_NE(error.find("scripts.main[0]: line 2: unknown instruction 'tag.fly'"),
              std::string::npos)
        << error;

    EXPECT_EQ(Dump(dir.File("none.gfx")), 1);
    std::ofstream(dir.File("short.gfx")) << "PRJ";
    EXPECT_EQ(Dump(dir.File("short.gfx")), 1);
    EXPECT_NE(err.str().find("shorter than a project header"), std::string::npos) << err.str();

    // A cyclic table whose code runs past the end of the file.
    const std::string path = WriteProject(Description);
    // Opening for both reading and writing keeps the existing content; an output stream alone
    // would truncate the project.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(404);
    // Read low byte first this is 0x7FFFFFF0, far past the end of the small project file yet still
    // positive as a signed number.
    const char offset[4] = {'\xF0', '\xFF', '\xFF', '\x7F'};
    file.write(offset, 4);
    // Closing writes the buffered bytes out, so Dump sees the changed offset.
    file.close();
    EXPECT_EQ(Dump(path), 1);
    EXPECT_NE(err.str().find("does not lie in the file"), std::string::npos) << err.str();
}

} // namespace
