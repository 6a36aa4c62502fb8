/*
 * Tests the file that keeps a graph block's samples on disk, from its raw bytes to resuming a ring
 * from it. Create lays out a header and zeroed record slots at full size. Each sample first goes
 * into a GraphRing, then into the file at the slot it took there, together with the ring's new
 * count and oldest index, so both stay alike slot for slot. Check and Read judge the file, Verify
 * also reports and removes an unusable one, and LoadIntoRing restores the samples with their
 * slots.
 */
#include <graphs/GraphBuffers.h>
#include <graphs/TdbFile.h>

#include <support/ManualClock.h>
#include <support/SystemMessageRecorder.h>
#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using Graphs::ElementKind;
using Graphs::GraphRing;
using Graphs::TdbCheck;
using Graphs::TdbFile;

// Gives an empty string when the file cannot be opened, so callers see a missing file as a size
// mismatch.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Patch(const std::string& path, std::size_t offset, const void* data, std::size_t size)
{
    // Opening for input as well as output keeps the existing contents; output alone would truncate
    // the file. It must already exist.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(static_cast<std::streamoff>(offset));
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A sample time in 2012, in milliseconds since 1601.
constexpr std::uint64_t Base = 13'000'000'000'000ull;

std::uint32_t U32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value;
    // Copied instead of cast, because the offset into the string need not be aligned for a 32-bit
    // read. The value is taken in the machine's own byte order.
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Each test gets its own directory and message recorder, so files and messages do not carry over
// between tests. Within one test every Path() call names the same file.
class TdbFileTest : public ::testing::Test
{
protected:
    std::string Path() const { return dir.File(TdbFile::FileName(3)); }
    std::vector<std::string> Texts() const { return messages.Texts(); }

    Halyard::Test::TempDir dir;
    Halyard::Test::SystemMessageRecorder messages;
};

TEST_F(TdbFileTest, CreatesTheFixedSizeFile)
{
    EXPECT_EQ(TdbFile::FileName(3), "GraphBlock_3.TDB");
    TdbFile file(Path(), 3, {7, 9}, 10);
    ASSERT_TRUE(file.Create());
    std::string bytes = Bytes(Path());
    // The header is 20 bytes plus 4 for each of the two tag ids, 28 in all. A record is an 8-byte
    // time and a 4-byte float per tag, 16 in all, and ten of them bring the file to 28 + 160 =
    // 188.
    ASSERT_EQ(bytes.size(), 188u);
    // The length is given so that the terminating zero byte is part of the comparison.
    EXPECT_EQ(bytes.substr(0, 4), std::string("TDB\0", 4));
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[6], 2);
    EXPECT_EQ(bytes[7], 28);
    // A new file has a sample count of 0, and its offset of the oldest record points at the first
    // slot, right behind the header.
    EXPECT_EQ(U32(bytes, 8), 0u);
    EXPECT_EQ(U32(bytes, 12), 28u);
    EXPECT_EQ(bytes[16], 16);
    EXPECT_EQ(U32(bytes, 20), 7u);
    EXPECT_EQ(U32(bytes, 24), 9u);
    EXPECT_EQ(bytes.find_first_not_of('\0', 28), std::string::npos);
    // No side file may remain once Create has succeeded.
    EXPECT_FALSE(std::filesystem::exists(Path() + ".new"));
    EXPECT_EQ(file.Check(), TdbCheck::Fits);
}

TEST_F(TdbFileTest, VerifyTellsWhatTheFileIs)
{
    struct Case
    {
        const char* name;
        std::size_t offset;
        std::vector<std::uint8_t> patch;
        TdbCheck check;
        const char* message; // empty: none; the file stays
    } cases[] = {
        {"sound", 0, {}, TdbCheck::Fits, ""},
        {"magic", 2, {'X'}, TdbCheck::Corrupt, "Cannot load TDB file: file is corrupt."},
        {"tag count", 6, {3}, TdbCheck::Corrupt, "Cannot load TDB file: file is corrupt."},
        {"count", 8, {10, 0, 0, 0}, TdbCheck::Corrupt, "Cannot load TDB file: file is corrupt."},
        {"offset", 12, {29, 0, 0, 0}, TdbCheck::Corrupt, "Cannot load TDB file: file is corrupt."},
        {"offset beyond",
         12,
         {0xBC, 0, 0, 0},
         TdbCheck::Corrupt,
         "Cannot load TDB file: file is corrupt."},
        {"tag id",
         24,
         {8},
         TdbCheck::OtherTags,
         "Cannot load TDB file: Tags in file are different from current graph block."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TdbFile file(Path(), 3, {7, 9}, 10);
        // Create has to succeed over a file that is already there, as the sound case leaves its
        // file in place.
        ASSERT_TRUE(file.Create());
        if (!c.patch.empty()) {
            Patch(Path(), c.offset, c.patch.data(), c.patch.size());
        }
        // A fresh recorder per case, so only the messages of this Verify are counted.
        Halyard::Test::SystemMessageRecorder recorder;
        EXPECT_EQ(file.Verify(), c.check);
        auto posted = recorder.All();
        if (*c.message == '\0') {
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(std::filesystem::exists(Path()));
        } else {
            ASSERT_EQ(posted.size(), 1u);
            // rfind from position 0 matches only at the start, so this tests for a prefix.
            EXPECT_EQ(posted[0].text.rfind(c.message, 0), 0u) << posted[0].text;
            // A corrupt file is set aside; one of other tags is of no use to anybody.
            const bool corrupt = c.check == TdbCheck::Corrupt;
            EXPECT_NE(posted[0].text.find(corrupt ? " It is kept as " + Path() + ".damaged."
                                                  : std::string("The file will be deleted.")),
                      std::string::npos)
                << posted[0].text;
            EXPECT_FALSE(std::filesystem::exists(Path()));
            EXPECT_EQ(std::filesystem::exists(Path() + ".damaged"), corrupt);
            // Cleared for the next case: a leftover would make the check above fail for the file
            // of other tags, which must not be set aside. Removing a file that is not there is no
            // error.
            std::filesystem::remove(Path() + ".damaged");
        }
    }
}

TEST_F(TdbFileTest, TagOrderDoesNotMatterAndOtherCapacityIsSound)
{
    TdbFile written(Path(), 3, {7, 9}, 10);
    ASSERT_TRUE(written.Create());
    // The values follow the order of the ids given to this object: 1.5 for tag 7 and 2.5 for tag
    // 9.
    ASSERT_TRUE(written.Append(0, Base + 5000, {1.5f, 2.5f}, 1, 0));
    TdbFile swapped(Path(), 3, {9, 7}, 10);
    EXPECT_EQ(swapped.Verify(), TdbCheck::Fits);
    GraphRing ring(10, {{9, 0, ElementKind::Float}, {7, 0, ElementKind::Float}}, true, true);
    ASSERT_TRUE(swapped.LoadIntoRing(ring));
    // Values are matched by tag id and not by position: the ring's first tag is 9, so it gets 2.5.
    EXPECT_EQ(ring.ValueAt(0, 0), 2.5);
    EXPECT_EQ(ring.ValueAt(1, 0), 1.5);
    TdbFile bigger(Path(), 3, {7, 9}, 20);
    // Another capacity is reported to the caller, but the file stays and no message is posted.
    EXPECT_EQ(bigger.Verify(), TdbCheck::OtherCapacity);
    EXPECT_TRUE(std::filesystem::exists(Path()));
    EXPECT_TRUE(Texts().empty());
}

TEST_F(TdbFileTest, UnavailableFilesStay)
{
    // A directory under the file's name can be neither read nor replaced, which must not be taken
    // for corruption and must leave it in place.
    std::filesystem::create_directory(Path());
    TdbFile file(Path(), 3, {7}, 4);
    EXPECT_EQ(file.Verify(), TdbCheck::Unavailable);
    EXPECT_FALSE(file.Create());
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
    EXPECT_EQ(TdbFile(dir.File("none.TDB"), 3, {7}, 4).Check(), TdbCheck::Missing);
    EXPECT_FALSE(TdbFile(dir.File("none.TDB"), 3, {7}, 4).Append(0, 1, {1}, 1, 0));
}

TEST_F(TdbFileTest, AWrappedFileResumesInOrderInItsSlots)
{
    constexpr std::uint32_t C = 6;
    std::vector<std::uint32_t> ids;
    std::vector<Graphs::TagSpec> specs;
    for (std::uint32_t i = 0; i < 100; ++i) {
        ids.push_back(1000 + i);
        specs.push_back({1000 + i, 0, ElementKind::Float});
    }
    TdbFile file(Path(), 3, ids, C);
    ASSERT_TRUE(file.Create());
    GraphRing live(C, specs, true, true);
    std::uint64_t time = Base;
    auto sample = [&](GraphRing& ring) {
        time += 1000;
        std::vector<double> values(100, double(time - Base) / 1000);
        // Taken before the append, which moves the write index on; the count and oldest index
        // passed to the file are those after it. Swapping either would put the record in the wrong
        // slot or describe the ring one sample too early.
        std::uint32_t slot = ring.Indices().write.load();
        ring.Append(time, values, false);
        std::vector<float> singles(values.begin(), values.end());
        ASSERT_TRUE(file.Append(slot, time, singles, ring.Count(), ring.Indices().oldest.load()));
    };
    // Nine samples in 6 slots: write stands at 3, the oldest sample is in slot 4, and the five
    // that remain cross the end of the file.
    for (int i = 0; i < 9; ++i) {
        sample(live);
    }
    // The second round resumes from a file that a resumed ring has itself written to, so a slot
    // shifted by the first load would show up here.
    for (int round = 0; round < 2; ++round) {
        GraphRing resumed(C, specs, true, true);
        ASSERT_TRUE(file.LoadIntoRing(resumed));
        ASSERT_EQ(resumed.Count(), C - 1);
        EXPECT_EQ(resumed.Indices().write.load(), live.Indices().write.load());
        for (std::uint32_t i = 0; i + 1 < resumed.Count(); ++i) {
            // Strictly falling times show that the load put the seam between the last and first
            // slot in the right place.
            EXPECT_GT(resumed.TimeAt(i), resumed.TimeAt(i + 1));
        }
        EXPECT_EQ(resumed.TimeAt(0), time);
        EXPECT_EQ(resumed.ValueAt(99, 0), double(time - Base) / 1000);
        sample(resumed);
        sample(resumed);
        live.Append(0, {}, false); // keep the comparison ring's indices in step
        live.Append(0, {}, false);
    }
}

// From 59 tags the header length no longer fits its byte; the tag count gives it.
TEST_F(TdbFileTest, SixtyTagsAppendAndResume)
{
    // The header takes 20 + 4 bytes per tag: 252 for 58 tags, 256 for 59 and 260 for the 60 used
    // here, against a byte's limit of 255.
    std::vector<std::uint32_t> ids;
    std::vector<Graphs::TagSpec> specs;
    for (std::uint32_t i = 0; i < 60; ++i) {
        ids.push_back(i + 1);
        specs.push_back({i + 1, 0, ElementKind::Float});
    }
    TdbFile file(Path(), 3, ids, 4);
    ASSERT_TRUE(file.Create());
    ASSERT_TRUE(file.Append(0, Base + 1000, std::vector<float>(60, 2.0f), 1, 0));
    ASSERT_TRUE(file.Append(1, Base + 2000, std::vector<float>(60, 3.0f), 2, 0));
    GraphRing ring(4, specs, true, true);
    ASSERT_TRUE(file.LoadIntoRing(ring));
    EXPECT_EQ(ring.Count(), 2u);
    EXPECT_EQ(ring.TimeAt(0), Base + 2000);
    // The last tag of the older sample, the one furthest from the start of its record, shows that
    // a wrong header length has not shifted the reads.
    EXPECT_EQ(ring.ValueAt(59, 1), 2.0);
    EXPECT_EQ(file.Check(), TdbCheck::Fits);
}

TEST_F(TdbFileTest, ResumeRefusalsAndTheEmptyMark)
{
    TdbFile file(Path(), 3, {7}, 4);
    ASSERT_TRUE(file.Create());
    GraphRing ring(4, {{7, 0, ElementKind::Float}}, true, true);
    EXPECT_FALSE(file.LoadIntoRing(ring)); // no samples: the file stays
    EXPECT_TRUE(std::filesystem::exists(Path()));
    ASSERT_TRUE(file.Append(0, Base + 2000, {1}, 1, 0));
    // Taken after the clock went back: a sample like any other.
    ASSERT_TRUE(file.Append(1, Base + 1000, {2}, 2, 0));
    ASSERT_TRUE(file.LoadIntoRing(ring));
    EXPECT_EQ(ring.Count(), 2u);
    // Newest means last written, not latest in time: slot 1 comes first although its stamp is a
    // second earlier than that of slot 0.
    EXPECT_EQ(ring.TimeAt(0), Base + 1000);
    ASSERT_TRUE(file.MarkEmpty());
    auto contents = file.Read();
    ASSERT_TRUE(contents);
    // After the mark the file still reads as valid, only without records.
    EXPECT_TRUE(contents->records.empty());
    GraphRing strangers(4, {{8, 0, ElementKind::Float}}, true, true);
    // Gives the file a sample again, so the refusal that follows comes from the foreign tag and
    // not from an empty file.
    ASSERT_TRUE(file.Append(0, Base + 2000, {1}, 1, 0));
    EXPECT_FALSE(file.LoadIntoRing(strangers));
}

} // namespace

namespace {

// Sample times no clock of this system could have stamped make the file corrupt: the check
// says so and the resume refuses it with the corrupt-file message and deletes it. A run with the
// clock an hour ahead is kept.
TEST_F(TdbFileTest, AbsurdSampleTimesAreRefused)
{
    // Declared before the scope that installs it, so it is destroyed after that scope has ended.
    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scoped(clock);
    // Milliseconds between 1601, where sample times start, and 1970, where the clock starts.
    // Taking it from Base and scaling to nanoseconds sets the clock to exactly Base.
    constexpr std::int64_t UnixOffsetMs = 11'644'473'600'000;
    clock.SetRealtimeNs((static_cast<std::int64_t>(Base) - UnixOffsetMs) * 1'000'000);
    struct Case
    {
        const char* what;
        std::uint64_t time;
        bool sound;
    };
    const Case cases[] = {
        {"the largest time", ~std::uint64_t{0}, false},
        {"eleven years ahead", Base + 11ull * 366 * 24 * 3600 * 1000, false},
        {"before 1970", 1000, false},
        {"an hour ahead", Base + 3600 * 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's recorder is shared by all cases, and the comparison below expects the
        // messages of one case only.
        messages.Clear();
        TdbFile file(Path(), 3, {7}, 4);
        ASSERT_TRUE(file.Create());
        ASSERT_TRUE(file.Append(0, c.time, {1}, 1, 0));
        // Both records bear the same time, so in the sound case equal neighbouring stamps must be
        // accepted too.
        ASSERT_TRUE(file.Append(1, c.time, {2}, 2, 0));
        EXPECT_EQ(file.Check(), c.sound ? TdbCheck::Fits : TdbCheck::Corrupt);
        EXPECT_EQ(file.Read().has_value(), c.sound);
        GraphRing ring(4, {{7, 0, ElementKind::Float}}, true, true);
        EXPECT_EQ(file.Verify(), c.sound ? TdbCheck::Fits : TdbCheck::Corrupt);
        if (c.sound) {
            EXPECT_TRUE(file.LoadIntoRing(ring));
            EXPECT_EQ(ring.TimeAt(0), c.time);
            EXPECT_TRUE(Texts().empty());
        } else {
            // Verify has already moved the file aside, so there is nothing left at the path to
            // load. The exact comparison below also shows that the four calls together post a
            // single message.
            EXPECT_FALSE(file.LoadIntoRing(ring));
            EXPECT_EQ(Texts(), std::vector<std::string>{
                                   "Cannot load TDB file: file is corrupt. It is kept as " +
                                   Path() + ".damaged."});
            EXPECT_FALSE(std::filesystem::exists(Path()));
            EXPECT_TRUE(std::filesystem::exists(Path() + ".damaged"));
        }
    }
}

} // namespace
