#include <services/ImageFileInfo.h>

#include "support/FakeRuntime.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Tiller::Utility::BitmapFolderFile;
using Tiller::Utility::ImageFile;
using Tiller::Utility::ImageFileInfo;
using Tiller::Utility::MemoryImageSource;

using Bytes = std::vector<uint8_t>;

void PutLittle(Bytes& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

void PutBig(Bytes& bytes, size_t at, uint32_t value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    }
}

Bytes Bitmap(int32_t width, int32_t height, uint16_t bits)
{
    Bytes bytes(54 + 16, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittle(bytes, 2, static_cast<uint32_t>(bytes.size()), 4);
    PutLittle(bytes, 14, 40, 4);
    PutLittle(bytes, 18, static_cast<uint32_t>(width), 4);
    PutLittle(bytes, 22, static_cast<uint32_t>(height), 4);
    PutLittle(bytes, 26, 1, 2);
    PutLittle(bytes, 28, bits, 2);
    return bytes;
}

Bytes Png(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType)
{
    Bytes bytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    bytes.resize(8 + 8 + 13 + 4, 0);
    PutBig(bytes, 8, 13, 4);
    bytes[12] = 'I';
    bytes[13] = 'H';
    bytes[14] = 'D';
    bytes[15] = 'R';
    PutBig(bytes, 16, width, 4);
    PutBig(bytes, 20, height, 4);
    bytes[24] = depth;
    bytes[25] = colourType;
    return bytes;
}

// SOI, an APP0 segment of the given payload, a DHT segment (C4, not a frame), then SOF0.
Bytes Jpeg(uint16_t width, uint16_t height, size_t app0Payload)
{
    Bytes bytes = {0xFF, 0xD8};
    auto segment = [&bytes](uint8_t marker, size_t payload) {
        const size_t at = bytes.size();
        bytes.resize(at + 4 + payload, 0x11);
        bytes[at] = 0xFF;
        bytes[at + 1] = marker;
        PutBig(bytes, at + 2, static_cast<uint32_t>(payload + 2), 2);
        return at;
    };
    segment(0xE0, app0Payload);
    segment(0xC4, 20);
    const size_t frame = segment(0xC0, 15);
    bytes[frame + 4] = 8;
    PutBig(bytes, frame + 5, height, 2);
    PutBig(bytes, frame + 7, width, 2);
    bytes.insert(bytes.end(), {0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9});
    return bytes;
}

struct Probe
{
    int type;
    int width;
    int height;
    int bits;
};

Probe ProbeMemory(const Bytes& bytes)
{
    MemoryImageSource source(bytes.data(), static_cast<int>(bytes.size()));
    ImageFileInfo info(source);
    return {info.DetectType(), info.GetWidth(), info.GetHeight(), info.GetBitsPerPixel()};
}

TEST(ImageProbe, ReadsTypeSizeAndDepthFromTheHeader)
{
    Probe p = ProbeMemory(Bitmap(320, -240, 24));
    EXPECT_EQ(p.type, ImageFileInfo::Bitmap);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, -240);
    EXPECT_EQ(p.bits, 24);
    p = ProbeMemory(Png(640, 480, 8, 6));
    EXPECT_EQ(p.type, ImageFileInfo::Png);
    EXPECT_EQ(p.width, 640);
    EXPECT_EQ(p.height, 480);
    EXPECT_EQ(p.bits, 24) << "RGBA counts its three colour channels";
    EXPECT_EQ(ProbeMemory(Png(1, 1, 8, 3)).bits, 8) << "palette";
    EXPECT_EQ(ProbeMemory(Png(1, 1, 16, 2)).bits, 48);
    p = ProbeMemory(Jpeg(1024, 768, 100));
    EXPECT_EQ(p.type, ImageFileInfo::Jpeg);
    EXPECT_EQ(p.width, 1024);
    EXPECT_EQ(p.height, 768);
    EXPECT_EQ(p.bits, 24);
}

TEST(ImageProbe, ShortOrUnknownInputReportsFailure)
{
    Bytes bitmap = Bitmap(10, 10, 8);
    bitmap.resize(57);
    Probe p = ProbeMemory(bitmap);
    EXPECT_EQ(p.type, ImageFileInfo::Bitmap);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    // The frame lies beyond the 61440 bytes that are scanned.
    p = ProbeMemory(Jpeg(50, 60, 61440));
    EXPECT_EQ(p.type, ImageFileInfo::Jpeg);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    const Bytes four = {0x42, 0x4D, 0, 0};
    p = ProbeMemory(four);
    EXPECT_EQ(p.type, ImageFileInfo::Unknown);
    EXPECT_EQ(p.bits, -1);
    EXPECT_EQ(ProbeMemory(Bytes(16, 'G')).type, ImageFileInfo::Unknown);
}

TEST(ImageProbe, ReadsFilesAndTheProjectBitmapFolder)
{
    Halyard::Test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "appl" / "bmp");
    const Bytes jpeg = Jpeg(33, 44, 9000);
    std::ofstream(dir.File("appl/bmp/Photo.JPG"), std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    Halyard::Test::FakeRuntime runtime;
    runtime.projectDirectory = dir.Path().string() + "/";
    runtime.imageFiles[7] = "photo.jpg";
    BitmapFolderFile file(7, runtime);
    ImageFileInfo info(file);
    EXPECT_EQ(info.DetectType(), ImageFileInfo::Jpeg);
    EXPECT_EQ(info.GetWidth(), 33);
    EXPECT_EQ(info.GetHeight(), 44);

    ImageFile missing(dir.File("none.png"));
    ImageFileInfo none(missing);
    EXPECT_EQ(none.DetectType(), ImageFileInfo::Unknown);
    EXPECT_EQ(none.GetWidth(), 0);
}

} // namespace
