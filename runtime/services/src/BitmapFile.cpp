#include <services/BitmapFile.h>

#include <services/SystemMessages.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool IsAcceptablePath(const std::string& path)
{
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return false;
    // The caller resolved the path; a ".." left in it means it was not.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

uint64_t BitmapImageSize(uint32_t width, int32_t height, uint16_t bitsPerPixel)
{
    const uint64_t rows = static_cast<uint64_t>(std::llabs(static_cast<long long>(height)));
    return rows * ((uint64_t{width} * bitsPerPixel + 31) / 32) * 4;
}

std::vector<uint8_t> BitmapFileHeader(uint32_t width, int32_t height, uint16_t bitsPerPixel)
{
    std::vector<uint8_t> h(66, 0);
    const uint64_t imageSize = BitmapImageSize(width, height, bitsPerPixel);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h, 2, static_cast<uint32_t>(imageSize + 66));
    Put32(h, 10, 66);
    Put32(h, 14, 40);
    Put32(h, 18, width);
    Put32(h, 22, static_cast<uint32_t>(height));
    Put16(h, 26, 1);
    Put16(h, 28, bitsPerPixel);
    Put32(h, 30, bitsPerPixel == 16 || bitsPerPixel == 32 ? 3 : 0);
    Put32(h, 34, static_cast<uint32_t>(imageSize));
    Put32(h, 38, 2835);
    Put32(h, 42, 2835);
    const bool sixteen = bitsPerPixel == 16;
    Put32(h, 54, sixteen ? 0xF800u : 0xFF0000u);
    Put32(h, 58, sixteen ? 0x07E0u : 0x00FF00u);
    Put32(h, 62, sixteen ? 0x001Fu : 0x0000FFu);
    return h;
}

bool SaveBitmapFile(uint32_t width, int32_t height, uint16_t bitsPerPixel, const uint8_t* pixels,
                    size_t pixelBytes, const std::string& path, bool bottomUp)
{
    const uint64_t imageSize = BitmapImageSize(width, height, bitsPerPixel);
    // Rows are padded to 4 bytes in the buffer as in the file, whatever the depth; the bare
    // width x bytes per pixel would be 0 below 8 bits and short of the row otherwise.
    const uint64_t rowLength = BitmapImageSize(width, 1, bitsPerPixel);
    const bool fits =
        imageSize + 66 <= 0xFFFFFFFFull && (pixels || imageSize == 0) && pixelBytes >= imageSize;
    int fd = -1;
    if (fits && IsAcceptablePath(path))
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0) {
        SystemMessage::PostFileWriteError(path);
        return false;
    }
    struct stat info
    {
    };
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const std::vector<uint8_t> header = BitmapFileHeader(width, height, bitsPerPixel);
    ok = ok && WriteAll(fd, header.data(), header.size());
    if (ok && !bottomUp) {
        ok = WriteAll(fd, pixels, static_cast<size_t>(imageSize));
    } else if (ok) {
        for (uint64_t end = imageSize; ok && end >= rowLength && rowLength > 0; end -= rowLength)
            ok = WriteAll(fd, pixels + (end - rowLength), static_cast<size_t>(rowLength));
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        SystemMessage::PostFileWriteError(path);
    return ok;
}
