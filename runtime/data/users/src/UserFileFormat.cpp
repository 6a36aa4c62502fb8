#include <users/UserFileFormat.h>

#include <services/TextEncoding.h>
#include <util/Text.h>

#include <algorithm>

namespace Users {

void PutLe16(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* p, std::uint32_t value)
{
    PutLe16(p, static_cast<std::uint16_t>(value));
    PutLe16(p + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint16_t GetLe16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t GetLe32(const std::uint8_t* p)
{
    return GetLe16(p) | (static_cast<std::uint32_t>(GetLe16(p + 2)) << 16);
}

std::uint32_t UserFileHeader::FormulaStride() const
{
    return RecordField::History + RecordField::HistorySlotSize * historyDepth + 4u * groupWords;
}

std::uint64_t UserFileHeader::RecordOffset(std::uint32_t index) const
{
    return firstRecord + static_cast<std::uint64_t>(index) * stride;
}

bool DecodeHeader(const std::vector<std::uint8_t>& bytes, UserFileHeader& header)
{
    if (bytes.size() < UserFileHeader::Size) {
        return false;
    }
    const std::uint8_t* p = bytes.data();
    header.firstRecord = GetLe32(p + 32);
    header.userCount = GetLe16(p + 36);
    header.maxUsers = GetLe16(p + 38);
    header.historyDepth = p[40];
    header.groupWords = p[41];
    header.stride = GetLe16(p + 42);
    header.recordCount = GetLe32(p + 44);
    return header.firstRecord >= UserFileHeader::Size && header.stride >= header.FormulaStride();
}

void EncodeHeader(const UserFileHeader& header, std::vector<std::uint8_t>& bytes)
{
    if (bytes.size() < UserFileHeader::Size) {
        bytes.resize(UserFileHeader::Size, 0);
    }
    std::uint8_t* p = bytes.data();
    PutLe32(p + 32, header.firstRecord);
    PutLe16(p + 36, header.userCount);
    PutLe16(p + 38, header.maxUsers);
    p[40] = header.historyDepth;
    p[41] = header.groupWords;
    PutLe16(p + 42, header.stride);
    PutLe32(p + 44, header.recordCount);
}

std::size_t NameUnits(const std::string& name)
{
    return Tiller::Utility::Text::Widen(name).size();
}

std::vector<std::uint8_t> EncodeName(const std::string& name)
{
    std::vector<std::uint8_t> bytes(2 * RecordField::NameUnits, 0);
    const std::u16string units = Tiller::Utility::Text::Widen(name);
    const std::size_t n = std::min(units.size(), RecordField::NameUnits);
    for (std::size_t i = 0; i < n; ++i) {
        PutLe16(bytes.data() + 2 * i, units[i]);
    }
    return bytes;
}

std::string DecodeName(const std::uint8_t* bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i < RecordField::NameUnits; ++i) {
        const char16_t unit = GetLe16(bytes + 2 * i);
        if (unit == 0) {
            break;
        }
        units.push_back(unit);
    }
    std::string name;
    Tiller::Utility::Text::Utf16LeToUtf8(units, name);
    return name;
}

bool DecodeRecord(const std::vector<std::uint8_t>& bytes, const UserFileHeader& header,
                  std::uint32_t slot, StoredUser& stored)
{
    const std::uint64_t start = header.RecordOffset(slot);
    if (start > bytes.size() || bytes.size() - start < header.stride) {
        return false;
    }
    const std::uint8_t* p = bytes.data() + start;
    User& user = stored.user;
    user = User{};
    user.recordIndex = GetLe32(p + RecordField::Index);
    user.SetFlags(p[RecordField::Flags]);
    user.language = p[RecordField::Language];
    user.failedLogins = p[RecordField::FailedLogins];
    user.name = DecodeName(p + RecordField::Name);
    user.passwordDay = GetLe32(p + RecordField::PasswordDay);
    // A dynamic password is compared as text; its digest fields always use key string 1.
    user.keyIndex = user.dynamicPassword ? 1 : GetLe32(p + RecordField::KeyIndex);
    std::copy_n(p + RecordField::Digest, user.digest.size(), user.digest.begin());
    user.historyDepth = header.historyDepth;
    user.history.resize(header.historyDepth);
    for (std::size_t i = 0; i < header.historyDepth; ++i) {
        const std::uint8_t* slotBytes = p + RecordField::History + i * RecordField::HistorySlotSize;
        user.history[i].keyIndex = GetLe32(slotBytes);
        std::copy_n(slotBytes + 4, user.history[i].digest.size(), user.history[i].digest.begin());
    }
    stored.groupIndex = -1;
    const std::uint8_t* words = p + header.stride - 4u * header.groupWords;
    for (std::uint32_t w = 0; w < header.groupWords && stored.groupIndex < 0; ++w) {
        const std::uint32_t bits = GetLe32(words + 4 * w);
        for (int b = 0; b < 32; ++b) {
            if ((bits >> b) & 1u) {
                stored.groupIndex = static_cast<int>(32 * w) + b;
                break;
            }
        }
    }
    return true;
}

std::vector<std::uint8_t> EncodeDigestAndHistory(const User& user, const UserFileHeader& header)
{
    std::vector<std::uint8_t> bytes(24 + RecordField::HistorySlotSize * header.historyDepth, 0);
    PutLe32(bytes.data(), user.keyIndex);
    std::copy(user.digest.begin(), user.digest.end(), bytes.begin() + 4);
    for (std::size_t i = 0; i < header.historyDepth; ++i) {
        std::uint8_t* slot = bytes.data() + 24 + i * RecordField::HistorySlotSize;
        const HistorySlot empty;
        const HistorySlot& source = i < user.history.size() ? user.history[i] : empty;
        PutLe32(slot, source.keyIndex);
        std::copy(source.digest.begin(), source.digest.end(), slot + 4);
    }
    return bytes;
}

std::vector<std::uint8_t> EncodeGroupWords(int groupIndex, const UserFileHeader& header)
{
    std::vector<std::uint8_t> bytes(4u * header.groupWords, 0);
    if (groupIndex >= 0 && static_cast<std::uint32_t>(groupIndex) / 32 < header.groupWords) {
        PutLe32(bytes.data() + 4 * (groupIndex / 32), 1u << (groupIndex % 32));
    }
    return bytes;
}

std::vector<std::uint8_t> EncodeRecord(const User& user, int groupIndex,
                                       const UserFileHeader& header)
{
    std::vector<std::uint8_t> bytes(header.stride, 0);
    std::uint8_t* p = bytes.data();
    PutLe32(p + RecordField::Index, user.recordIndex);
    PutLe16(p + RecordField::Flags, user.Flags());
    p[RecordField::Language] = user.language;
    p[RecordField::FailedLogins] = user.failedLogins;
    const std::vector<std::uint8_t> name = EncodeName(user.name);
    std::copy(name.begin(), name.end(), p + RecordField::Name);
    PutLe32(p + RecordField::PasswordDay, user.passwordDay);
    const std::vector<std::uint8_t> digest = EncodeDigestAndHistory(user, header);
    std::copy(digest.begin(), digest.end(), p + RecordField::KeyIndex);
    const std::vector<std::uint8_t> words = EncodeGroupWords(groupIndex, header);
    std::copy(words.begin(), words.end(), p + header.stride - words.size());
    return bytes;
}

} // namespace Users
