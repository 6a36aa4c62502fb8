// The layout of the binary user file: a 48-byte header, then one fixed-size record per user.
#pragma once

#include <users/User.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Users {

struct UserFileHeader
{
    static constexpr std::size_t Size = 48;
    // Header bytes 0..31 belong to the engineering tool and are carried along unread.
    static constexpr std::size_t ToolBytes = 32;

    std::uint32_t firstRecord = Size;
    std::uint16_t userCount = 0;
    std::uint16_t maxUsers = 0;
    std::uint8_t historyDepth = 0;
    std::uint8_t groupWords = 0;
    std::uint16_t stride = 0;
    std::uint32_t recordCount = 0;

    // 76 fixed bytes, 24 per history slot, 4 per group word: the size the runtime writes.
    std::uint32_t FormulaStride() const;
    std::uint64_t RecordOffset(std::uint32_t index) const;
};

// Offsets inside a record.
namespace RecordField {
constexpr std::size_t Index = 0;
constexpr std::size_t Flags = 4;
constexpr std::size_t Language = 6;
constexpr std::size_t FailedLogins = 7;
constexpr std::size_t Name = 8;
constexpr std::size_t NameUnits = 20;
constexpr std::size_t PasswordDay = 48;
constexpr std::size_t KeyIndex = 52;
constexpr std::size_t Digest = 56;
constexpr std::size_t History = 76;
constexpr std::size_t HistorySlotSize = 24;
} // namespace RecordField

// A record as read: the user and the position of the first set group bit (-1 for none).
struct StoredUser
{
    User user;
    int groupIndex = -1;
};

// False when the bytes are shorter than the header or the header cannot describe records that
// fit (stride below the formula, first record inside the header).
bool DecodeHeader(const std::vector<std::uint8_t>& bytes, UserFileHeader& header);
// Writes the count fields of offsets 32 to 47; bytes 0 to 31 stay as they are.
void EncodeHeader(const UserFileHeader& header, std::vector<std::uint8_t>& bytes);

// The record at its place; false when it does not lie inside the bytes.
bool DecodeRecord(const std::vector<std::uint8_t>& bytes, const UserFileHeader& header,
                  std::uint32_t slot, StoredUser& stored);
// A record of the file's stride: the group words at its end, zeros between history and them.
std::vector<std::uint8_t> EncodeRecord(const User& user, int groupIndex,
                                       const UserFileHeader& header);
// The 24 + 24 * depth bytes from record offset 52: key index, digest and the history slots.
std::vector<std::uint8_t> EncodeDigestAndHistory(const User& user, const UserFileHeader& header);
std::vector<std::uint8_t> EncodeGroupWords(int groupIndex, const UserFileHeader& header);

// UTF-16 units of the name, at most 20; the rest zero.
std::vector<std::uint8_t> EncodeName(const std::string& name);
std::string DecodeName(const std::uint8_t* bytes);
std::size_t NameUnits(const std::string& name);

void PutLe16(std::uint8_t* p, std::uint16_t value);
void PutLe32(std::uint8_t* p, std::uint32_t value);
std::uint16_t GetLe16(const std::uint8_t* p);
std::uint32_t GetLe32(const std::uint8_t* p);

} // namespace Users
