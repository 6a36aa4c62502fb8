/*
 * Loads one image file from the image folder into memory, or returns nothing when the path, file
 * type, size or read fails its check.
 */
#include <hws/ProjectImageFile.h>

#include <services/LogSetup.h>
#include <services/PathMapper.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace WebInterface {

std::optional<std::vector<uint8_t>> ReadProjectImage(const std::string& imageFolder,
                                                     const std::string& fileName, uint64_t limit)
{
    const std::optional<std::string> path =
        Tiller::Utility::PathMapper::Instance()->ConfinedPath(fileName, imageFolder);
    if (!path)
        return std::nullopt;
    // The pointer closes the file on every return, and skips fclose when fopen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path->c_str(), "rb"), &std::fclose);
    struct stat info
    {
    };
    // Type and size are taken from the open file, not from its name, so they describe the file
    // that is read below.
    if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= 0)
        return std::nullopt;
    // st_size is positive here, so the cast cannot turn a negative size into a huge one. A file of
    // exactly limit bytes is accepted.
    if (static_cast<uint64_t>(info.st_size) > limit) {
        HALYARD_LOG(kc::Logger::Log::Warning, "WebVisu")
            << "Image file " << fileName << " is larger than " << limit << " bytes" << std::endl;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
    // A file that shrank after fstat gives a short read and is refused, not returned with a tail
    // of zeros.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        HALYARD_LOG(kc::Logger::Log::Error, "WebVisu") << "Failed to load image!"
                                                       << "ERROR NO:" << errno << std::endl;
        return std::nullopt;
    }
    return bytes;
}

} // namespace WebInterface
