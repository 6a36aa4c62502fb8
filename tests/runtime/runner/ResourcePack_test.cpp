/*
 * Checks the packed resource format, the lookup by name and the registration of the default font
 * and pictures with the kit. MakePack builds small packs in memory through PutBE32, BE32 reads
 * header fields back, and Text turns a lookup result into a comparable string. The delivered pack
 * is tested for its layout, the built ones for name padding and for the rejection of damaged
 * input. The last test works on process-wide kit singletons, so it installs a recording graphics
 * wrapper and a PNG decoder first and takes the singletons down again at its end.
 */
#include <runner/DefaultResources.h>
#include <runner/ResourcePack.h>

#include <kit/GUIImageDecoder.h>
#include <kit/GUIImageLoader.h>
#include <kit/GUIResourceFileHandler.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrapRec.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Appends v with its highest byte first, whatever the byte order of the host: 0x01020304 becomes
// 01 02 03 04.
void PutBE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

// Reads the four bytes at the index as one big-endian number, the counterpart of PutBE32. The
// index is not checked, so at + 3 must lie inside the pack.
uint32_t BE32(const std::vector<uint8_t>& pack, size_t at)
{
    return (uint32_t{pack[at]} << 24) | (uint32_t{pack[at + 1]} << 16) |
           (uint32_t{pack[at + 2]} << 8) | pack[at + 3];
}

// A well-formed pack of the given blocks, laid out as the generator does.
std::vector<uint8_t> MakePack(const std::vector<std::pair<std::string, std::string>>& blocks)
{
    // Four 32-bit fields come first: version, header size, entry count and total size. The header
    // size counts these 16 bytes and the entry table, but not the data.
    size_t header = 16;
    // A name takes whole groups of four bytes with at least one zero at its end, followed by 8
    // bytes for length and offset. A name of 3 characters takes 4 bytes, one of 4 takes 8. For
    // "ABCD" and "xyz" the header is 16 + (8 + 8) + (4 + 8) = 44 bytes.
    for (const auto& [name, data] : blocks)
        header += (name.size() / 4 + 1) * 4 + 8;
    size_t total = header;
    for (const auto& [name, data] : blocks)
        total += data.size();
    std::vector<uint8_t> pack;
    PutBE32(pack, 1);
    PutBE32(pack, static_cast<uint32_t>(header));
    PutBE32(pack, static_cast<uint32_t>(blocks.size()));
    PutBE32(pack, static_cast<uint32_t>(total));
    // Offsets count from the start of the pack, not from the start of the data. With a 44 byte
    // header and blocks of 4 and 5 bytes they are 44 and 48, and the total is 53.
    size_t offset = header;
    for (const auto& [name, data] : blocks) {
        pack.insert(pack.end(), name.begin(), name.end());
        // resize fills the name up to its group with zeros. The parts are unsigned, but the padded
        // length is larger than the name, so the result never falls below the current size.
        pack.resize(pack.size() + (name.size() / 4 + 1) * 4 - name.size(), 0);
        PutBE32(pack, static_cast<uint32_t>(data.size()));
        PutBE32(pack, static_cast<uint32_t>(offset));
        offset += data.size();
    }
    // The data follow in a second pass because the table must be complete before them. The order
    // has to be that of the first loop, or the offsets written there point to the wrong blocks.
    for (const auto& [name, data] : blocks)
        pack.insert(pack.end(), data.begin(), data.end());
    return pack;
}

std::string Text(ResourcePack::Range range)
{
    return range.first ? std::string(range.first, range.second) : std::string("<none>");
}

} // namespace

// The twelve kit entries first, in their order, then the graph menu's seven buttons.
TEST(ResourcePackTest, TheDeliveredPackHoldsItsEntriesInOrder)
{
    // The test works on a copy so that BE32 can index it. The lookups below return pointers into
    // this copy, hence the comparisons with pack.data().
    const std::vector<uint8_t> pack(DefaultResources::PackData(),
                                    DefaultResources::PackData() + DefaultResources::PackSize());
    // Stops here when the header is incomplete, because BE32 would read past the end of the
    // vector.
    ASSERT_GE(pack.size(), 16u);
    EXPECT_EQ(1u, BE32(pack, 0));
    EXPECT_EQ(19u, BE32(pack, 8));
    EXPECT_EQ(pack.size(), BE32(pack, 12));

    const char* const names[] = {"Arial.ttf",
                                 "ButtonFocussed.png",
                                 "ButtonGrayedout.png",
                                 "ButtonHighlighted.png",
                                 "ButtonPressed.png",
                                 "ButtonStandard.png",
                                 "ImageLoadErrorColorDepth.png",
                                 "ImageLoadErrorMemory.png",
                                 "SliderHighlightedKnob.png",
                                 "SliderNormalBG.png",
                                 "SliderNormalKnob.png",
                                 "SliderPressedKnob.png",
                                 "GraphStopped.png",
                                 "GraphRunning.png",
                                 "GraphFile.png",
                                 "GraphClear.png",
                                 "GraphToStart.png",
                                 "GraphToEnd.png",
                                 "GraphAutoScale.png"};
    ResourcePack resources(pack.data(), pack.size());
    // The data lie back to back from the header's end, in entry order.
    const uint8_t* expected = pack.data() + BE32(pack, 4);
    for (const char* name : names) {
        const auto [begin, end] = resources.Find(name);
        ASSERT_NE(nullptr, begin) << name;
        EXPECT_EQ(expected, begin) << name;
        // The end of one entry is the expected begin of the next, so a gap, an overlap or a
        // changed order shows at the first name it affects.
        expected = end;
        if (std::string(name).ends_with(".png")) {
            // The signature check reads 8 bytes, so a shorter block must end the test before
            // memcmp runs.
            ASSERT_GT(end - begin, 8);
            EXPECT_EQ(0, std::memcmp(begin, "\x89PNG\r\n\x1a\n", 8)) << name;
        }
    }
    // The last entry ends exactly where the pack ends: no bytes follow the data.
    EXPECT_EQ(pack.data() + pack.size(), expected);
}

TEST(ResourcePackTest, TheDefaultFontIsTheBundledSansFaceAndNamesAreCaseSensitive)
{
    ResourcePack pack(DefaultResources::PackData(), DefaultResources::PackSize());
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    // The extra parentheses around the first iterator are needed. Without them the line would
    // declare a function instead of reading the file.
    const std::string bundled((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    // A font file that cannot be opened yields an empty string, so the test fails here and not
    // with a misleading difference below.
    ASSERT_FALSE(bundled.empty());
    EXPECT_EQ(bundled, Text(pack.Find("Arial.ttf")));
    EXPECT_EQ("<none>", Text(pack.Find("buttonstandard.png")));
    // A lookup takes the whole name with its extension; a matching beginning is not enough.
    EXPECT_EQ("<none>", Text(pack.Find("ButtonStandard")));
    EXPECT_EQ("<none>", Text(pack.Find("")));
}

TEST(ResourcePackTest, AFourCharacterNameIsFollowedByAWholeGroupOfZeros)
{
    const std::vector<uint8_t> pack = MakePack({{"ABCD", "four"}, {"xyz", "three"}});
    // "ABCD" + 4 zero bytes, then length and offset.
    EXPECT_EQ(0, std::memcmp(pack.data() + 16, "ABCD\0\0\0\0", 8));
    // The name starts at 16 and takes 8 bytes, so its length field is at 24. With a single group
    // of 4 it would be at 20, and a reader that skips only to the next multiple of four would take
    // the zeros for the length.
    EXPECT_EQ(4u, BE32(pack, 24));
    ResourcePack resources(pack.data(), pack.size());
    EXPECT_EQ("four", Text(resources.Find("ABCD")));
    EXPECT_EQ("three", Text(resources.Find("xyz")));
}

TEST(ResourcePackTest, AnInvalidPackAnswersNothing)
{
    const std::vector<uint8_t> good = MakePack({{"a.png", "AAAA"}, {"bb.png", "BB"}});
    // The unpatched pack must be accepted first. Otherwise the cases below would pass for a reason
    // other than their patch.
    ASSERT_EQ("AAAA", Text(ResourcePack(good.data(), good.size()).Find("a.png")));

    struct Case
    {
        const char* what;
        std::vector<uint8_t> pack;
        // The size is given apart from the vector so that a case can announce fewer bytes than the
        // vector holds.
        size_t size;
    };
    std::vector<Case> cases;
    // Returns a copy of the good pack with one big-endian field overwritten; the good pack itself
    // stays as it is for the next case.
    auto patched = [&good](size_t at, uint32_t value) {
        std::vector<uint8_t> pack = good;
        for (int i = 0; i < 4; ++i)
            pack[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
        return pack;
    };
    cases.push_back(
        {"total size one byte more", patched(12, uint32_t(good.size() + 1)), good.size()});
    cases.push_back(
        {"total size one byte less", patched(12, uint32_t(good.size() - 1)), good.size()});
    cases.push_back({"version 2", patched(0, 2), good.size()});
    cases.push_back({"header size off by four", patched(4, BE32(good, 4) + 4), good.size()});
    // The table holds two entries and ends at 48, so a third one would have to be read from the
    // data.
    cases.push_back({"one entry more than the table holds", patched(8, 3), good.size()});
    // The second entry's offset moved so that its data run past the end.
    const size_t secondOffset = 16 + 8 + 8 + 8 + 4;
    // The good pack has 54 bytes. The second block is 2 bytes long and would now start at 53, so
    // it would end at 55.
    cases.push_back(
        {"data outside the pack", patched(secondOffset, uint32_t(good.size() - 1)), good.size()});
    cases.push_back({"shorter than a header", good, 15});
    // A name without any zero byte: the scan must stop at the end of the pack.
    std::vector<uint8_t> unterminated(32, 'x');
    // Header fields that agree with the vector's size: version 1, header size 16, one entry, total
    // size 32. The bytes from 16 to the end stay 'x', so the entry's name has no terminator.
    for (int i = 0; i < 4; ++i) {
        unterminated[i] = "\0\0\0\1"[i];
        unterminated[4 + i] = "\0\0\0\x10"[i];
        unterminated[8 + i] = "\0\0\0\1"[i];
        unterminated[12 + i] = "\0\0\0\x20"[i];
    }
    cases.push_back({"a name that never ends", unterminated, unterminated.size()});

    for (const Case& c : cases) {
        ResourcePack pack(c.pack.data(), c.size);
        EXPECT_EQ("<none>", Text(pack.Find("a.png"))) << c.what;
        // Asks the same object again, since a failed first lookup must not leave a state in which
        // the second one succeeds.
        EXPECT_EQ("<none>", Text(pack.Find("a.png"))) << c.what << " (second lookup)";
    }
    // A null pointer has to be noticed before the header is read, although the size given would be
    // large enough for one.
    EXPECT_EQ("<none>", Text(ResourcePack(nullptr, 100).Find("a.png")));
}

TEST(DefaultKitResourcesTest, RegistersTheFontAndPicturesUnderTheReservedIdsAndFreesThem)
{
    // The wrapper is a local whose address becomes the global instance, so it is taken back at the
    // end, while the object still exists.
    CGfxWrapRec gfx;
    CGfxWrap::SetInstance(&gfx);
    CGUIImageLoader::AddDecoder(std::make_unique<CGUIImageDecoderPNG>());
    CGUIResourceManager& manager = CGUIResourceManager::Instance();
    {
        // Lives in its own block, so that its destructor runs before the use counts are checked
        // again below. The wrapper and the decoder are in place already because its pictures are
        // loaded while it exists.
        DefaultKitResources resources;
        EXPECT_EQ("Arial.ttf", manager.GetFontName(FNT_DEFAULT));
        EXPECT_EQ(14u, manager.GetFontSize(FNT_DEFAULT));
        const std::pair<ImageResource_t, const char*> expected[] = {
            {-61, "ButtonStandard.png"},
            {-64, "ButtonPressed.png"},
            {-65, "ButtonFocussed.png"},
            {-63, "ButtonHighlighted.png"},
            {-62, "ButtonGrayedout.png"},
            {-22, "SliderHighlightedKnob.png"},
            {-24, "SliderNormalBG.png"},
            {-23, "SliderNormalKnob.png"},
            {-21, "SliderPressedKnob.png"},
            {1, "ImageLoadErrorMemory.png"},
            {2, "ImageLoadErrorColorDepth.png"},
            {-71, "GraphStopped.png"},
            {-72, "GraphRunning.png"},
            {-73, "GraphFile.png"},
            {-74, "GraphClear.png"},
            {-75, "GraphToStart.png"},
            {-76, "GraphToEnd.png"},
            {-77, "GraphAutoScale.png"}};
        for (const auto& [id, name] : expected) {
            EXPECT_EQ(name, manager.GetImageName(id)) << id;
            EXPECT_EQ(1u, manager.GetImageUserCount(id)) << id;
            // Loaded from the pack in memory, not from a file.
            EXPECT_TRUE(gfx.ImageExists(id)) << id;
            EXPECT_FALSE(gfx.ImageLoadFailed(id)) << id;
        }
        std::vector<uint8_t> font;
        // The font can be read by name from the memory resources, with no file of that name
        // written by the test.
        EXPECT_TRUE(CGUIResourceFileHandler::ReadMemory("Arial.ttf", font));
    }
    // The names may still be known to the manager, but the registration must have given back its
    // use of the pictures. This has to be read before Destroy, which ends the manager behind the
    // reference.
    for (const auto& [id, name] : DefaultResources::Images)
        EXPECT_EQ(0u, manager.GetImageUserCount(id)) << id;
    CGUIResourceManager::Destroy();
    CGUIResourceFileHandler::ClearMemoryResources();
    CGfxWrap::ClearInstance(&gfx);
}
