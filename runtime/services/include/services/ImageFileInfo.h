// Type, size and colour depth of an image from its first bytes (BMP, PNG, JPEG).
#pragma once

#include "services/TextFile.h"

#include <cstdint>
#include <string>

class RuntimeAbs;

namespace Tiller::Utility {

// Random access to the bytes of an image.
class ImageSourceAbs
{
public:
    virtual ~ImageSourceAbs() = default;
    // Exactly count bytes from the offset; false when the source holds fewer.
    virtual bool Read(uint32_t offset, void* destination, uint32_t count) = 0;
    virtual uint64_t GetSize() const = 0;
};

class ImageFile : public ImageSourceAbs
{
public:
    explicit ImageFile(const std::string& path);
    bool Read(uint32_t offset, void* destination, uint32_t count) override;
    uint64_t GetSize() const override { return m_Size; }

private:
    TextFile m_File;
    uint64_t m_Size = 0;
};

// An image of the project's "appl/bmp/" folder by its index.
class BitmapFolderFile : public ImageFile
{
public:
    BitmapFolderFile(uint32_t imageIndex, const RuntimeAbs& runtime);
};

class MemoryImageSource : public ImageSourceAbs
{
public:
    MemoryImageSource(const void* base, int size)
        : m_Base(static_cast<const uint8_t*>(base)), m_Size(size)
    {}
    bool Read(uint32_t offset, void* destination, uint32_t count) override;
    uint64_t GetSize() const override { return m_Size < 0 ? 0 : static_cast<uint64_t>(m_Size); }

private:
    const uint8_t* m_Base;
    int m_Size;
};

class ImageFileInfo
{
public:
    enum Type : int
    {
        Bitmap = 0,
        Png = 1,
        Jpeg = 2,
        Unknown = 3,
    };

    // The source is not owned.
    explicit ImageFileInfo(ImageSourceAbs& source) : m_Source(source) {}

    int DetectType();
    // Bitmap: the info header's width and height (a negative height as it is); PNG: the IHDR
    // chunk's; JPEG: the first start-of-frame within the first 61440 bytes.
    bool GetSize(int& width, int& height);
    int GetWidth();
    int GetHeight();
    // -1 when unknown; PNG truecolour counts three channels (alpha not counted); JPEG 24.
    int GetBitsPerPixel();

private:
    int Type();

    ImageSourceAbs& m_Source;
    int m_Type = Unknown;
};

} // namespace Tiller::Utility
