// prjgen's PLC sections: what it writes is what the runtime's readers read back, and prjdump
// prints the description again.
#include "ProjectFixture.h"

#include <PrjTools.h>
#include <ProjectWriter.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Mixes full and sparse entries: fields left out, an empty area name, an empty address list,
// elements with three names and with one. The round trip thus covers omitted fields as well as
// given ones.
const char* const Description = R"({
    "plc": {
        "controlWordsRow": "4294967295", "statusWordsRow": "1", "dateTimeRow": "4294967295",
        "areaNames": ["R", "", "DB"],
        "addresses": [
            {"words": ["0", "255", "1", "5"], "bit": "3", "area": "2", "textId": "7"},
            {"names": ["1", "2", "3", "4"], "arrayIndex": "-1"},
            {"words": ["1", "2", "3", "4"], "active": "0"}
        ],
        "tagRows": [
            {"nameId": "10", "cycle": "2", "flags": "41", "addresses": ["0", "4294967295", "1"]},
            {"nameId": "11", "count": "3", "addresses": ["2"]},
            {"nameId": "12", "addresses": ["0"], "elements": [
                {"names": ["13", "0", "14"], "level": "1", "arrayIndex": "0"},
                {"names": ["4294967295"], "level": "1", "flags": "2"}
            ]},
            {"nameId": "15", "addresses": [], "elements": []}
        ]
    }
})";

TEST(PlcSectionsTest, PrjdumpPrintsThePlcSectionsPrjgenWrote)
{
    Halyard::Test::TempDir dir;
    const std::string path = dir.File("description.json");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before prjgen opens it.
    std::ofstream(path) << Description;
    std::ostringstream out, err;
    ASSERT_EQ(PrjTools::RunPrjGen({path, dir.File("out")}, out, err), 0) << err.str();
    std::ostringstream dumped, dumpErr;
    ASSERT_EQ(PrjTools::RunPrjDump({dir.File("out"), "-visu", "Local@Local"}, dumped, dumpErr), 0)
        << dumpErr.str();
    // Parsing the source text and writing it with the tools' own writer gives the expected text.
    // The raw literal would not do for the comparison, since it has its own layout and leaves
    // fields out.
    std::ostringstream canonical;
    PrjTools::WriteDescription(Halyard::Test::ParseOrFail(Description), canonical);
    EXPECT_EQ(dumped.str(), canonical.str());
}

TEST(PlcSectionsTest, AProjectWithoutThemHasNone)
{
    Halyard::Test::TempDir dir;
    const std::string path = dir.File("description.json");
    std::ofstream(path) << "{}";
    std::ostringstream out, err;
    ASSERT_EQ(PrjTools::RunPrjGen({path, dir.File("out")}, out, err), 0) << err.str();
    std::ostringstream dumped, dumpErr;
    ASSERT_EQ(PrjTools::RunPrjDump({dir.File("out"), "-visu", "Local@Local"}, dumped, dumpErr), 0);
    // The search is for the bare letters, so a key or a text holding them anywhere in the dump
    // fails the test.
    EXPECT_EQ(dumped.str().find("plc"), std::string::npos) << dumped.str();
}

} // namespace
