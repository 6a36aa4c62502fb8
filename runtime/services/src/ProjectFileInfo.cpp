#include "services/ProjectFileInfo.h"

#include "services/SystemMessages.h"
#include "services/TextFile.h"

#include <cstring>

namespace Tiller::Utility::ProjectFileInfo {
namespace {

constexpr size_t HeaderSize = 32;
constexpr uint32_t MinimumRecipeFormat = 5;

const char* SignatureOf(int kind)
{
    switch (kind) {
    case Project:
        return "PRJGF1";
    case Object:
        return "OBJGF1";
    case Recipe:
    case RecipeV5:
        return "RCPREF";
    case User:
        return "USRREF";
    case Prefetch:
        return "SPFETCH";
    default:
        return "";
    }
}

uint32_t Little32(const unsigned char* bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

int Report(const char* reason, int result)
{
    SystemMessage::PostInvalidFileHeader(reason, SystemMessage::Action::ShutDown);
    return result;
}

} // namespace

int Read(FileInfoHeader& header, TextFile& file, int kind, uint32_t& formatVersion)
{
    uint64_t length = 0;
    file.GetSize(length);
    unsigned char bytes[HeaderSize] = {};
    header = FileInfoHeader{};
    if (file.Read(bytes, HeaderSize)) {
        std::memcpy(header.signature, bytes, sizeof header.signature);
        header.fileLength = Little32(bytes + 8);
        header.toolVersion = Little32(bytes + 12);
        header.reserved16 = Little32(bytes + 16);
        header.formatVersion = Little32(bytes + 20);
        std::memcpy(header.reserved24, bytes + 24, sizeof header.reserved24);
    }
    if (length < HeaderSize) {
        return Report("File Size", WrongFileLength);
    }
    const bool versioned = kind == Recipe || kind == RecipeV5 || kind == User;
    formatVersion = versioned ? header.formatVersion : NoFormatVersion;
    const std::string signature(header.signature,
                                strnlen(header.signature, sizeof header.signature));
    if (signature != SignatureOf(kind)) {
        return Report("Signature", WrongSignature);
    }
    if (kind == RecipeV5 && header.formatVersion < MinimumRecipeFormat) {
        return Report("Recipe file version", OldFormatVersion);
    }
    if (kind != RecipeV5 && header.toolVersion != ToolVersion) {
        return Report("Compiler Version", WrongToolVersion);
    }
    if (length <= UINT32_MAX && header.fileLength == length) {
        return Valid;
    }
    return Report("File Size", WrongFileLength);
}

bool Check(TextFile& file, int kind)
{
    FileInfoHeader header;
    uint32_t formatVersion = 0;
    return Read(header, file, kind, formatVersion) == Valid;
}

} // namespace Tiller::Utility::ProjectFileInfo
