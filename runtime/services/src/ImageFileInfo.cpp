#include "services/ImageFileInfo.h"

#include "services/RuntimeAbs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Tiller::Utility {
namespace {

constexpr uint32_t JpegScanLimit = 61440;

int32_t Little32(const uint8_t* bytes)
{
    return static_cast<int32_t>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                                (static_cast<uint32_t>(bytes[3]) << 24));
}

uint32_t Big32(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}

uint32_t Big16(const uint8_t* bytes)
{
    return static_cast<uint32_t>((bytes[0] << 8) | bytes[1]);
}

bool IsStartOfFrame(uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

} // namespace

ImageFile::ImageFile(const std::string& path)
{
    if (m_File.Open(path, TextFile::ModeRead, TextFile::NoMark)) {
        m_File.GetSize(m_Size);
    }
}

bool ImageFile::Read(uint32_t offset, void* destination, uint32_t count)
{
    return m_File.Seek(offset) && m_File.Read(destination, count);
}

BitmapFolderFile::BitmapFolderFile(uint32_t imageIndex, const RuntimeAbs& runtime)
    : ImageFile(runtime.GetProjectDirectory() + "appl/bmp/" + runtime.GetImageFileName(imageIndex))
{}

bool MemoryImageSource::Read(uint32_t offset, void* destination, uint32_t count)
{
    if (m_Base == nullptr || m_Size < 0 ||
        static_cast<uint64_t>(offset) + count > static_cast<uint64_t>(m_Size)) {
        return false;
    }
    std::memcpy(destination, m_Base + offset, count);
    return true;
}

int ImageFileInfo::DetectType()
{
    static const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    uint8_t head[8] = {};
    if (!m_Source.Read(0, head, sizeof head)) {
        m_Type = Unknown;
    } else if (head[0] == 'B' && head[1] == 'M') {
        m_Type = Bitmap;
    } else if (std::memcmp(head, PngSignature, sizeof PngSignature) == 0) {
        m_Type = Png;
    } else if (head[0] == 0xFF && head[1] == 0xD8) {
        m_Type = Jpeg;
    } else {
        m_Type = Unknown;
    }
    return m_Type;
}

int ImageFileInfo::Type()
{
    return m_Type == Unknown ? DetectType() : m_Type;
}

bool ImageFileInfo::GetSize(int& width, int& height)
{
    switch (Type()) {
    case Bitmap: {
        uint8_t header[58] = {};
        if (!m_Source.Read(0, header, 14) || !m_Source.Read(14, header + 14, 44)) {
            return false;
        }
        width = Little32(header + 18);
        height = Little32(header + 22);
        return true;
    }
    case Png: {
        uint8_t header[24] = {};
        if (!m_Source.Read(0, header, sizeof header)) {
            return false;
        }
        width = static_cast<int>(Big32(header + 16));
        height = static_cast<int>(Big32(header + 20));
        return true;
    }
    case Jpeg: {
        const uint32_t count =
            static_cast<uint32_t>(std::min<uint64_t>(m_Source.GetSize(), JpegScanLimit));
        std::vector<uint8_t> bytes(count);
        if (count < 9 || !m_Source.Read(0, bytes.data(), count)) {
            return false;
        }
        uint32_t index = 2;
        while (index < count - 8) {
            if (bytes[index] != 0xFF) {
                ++index;
                continue;
            }
            if (IsStartOfFrame(bytes[index + 1])) {
                height = static_cast<int>(Big16(&bytes[index + 5]));
                width = static_cast<int>(Big16(&bytes[index + 7]));
                return true;
            }
            index += 2 + Big16(&bytes[index + 2]);
        }
        return false;
    }
    default:
        return false;
    }
}

int ImageFileInfo::GetWidth()
{
    int width = 0;
    int height = 0;
    return GetSize(width, height) ? width : 0;
}

int ImageFileInfo::GetHeight()
{
    int width = 0;
    int height = 0;
    return GetSize(width, height) ? height : 0;
}

int ImageFileInfo::GetBitsPerPixel()
{
    switch (Type()) {
    case Bitmap: {
        uint8_t bits[2] = {};
        return m_Source.Read(28, bits, sizeof bits) ? bits[0] | (bits[1] << 8) : -1;
    }
    case Png: {
        uint8_t depthAndColour[2] = {};
        if (!m_Source.Read(24, depthAndColour, sizeof depthAndColour)) {
            return -1;
        }
        const int depth = depthAndColour[0];
        const int colourType = depthAndColour[1];
        return colourType == 2 || colourType == 6 ? 3 * depth : depth;
    }
    case Jpeg:
        return 24;
    default:
        return -1;
    }
}

} // namespace Tiller::Utility
