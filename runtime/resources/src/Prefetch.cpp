/*
 * Works out which screens and keyboards are worth loading early and how strongly. Candidates come
 * from the link table in the prefetch file and from the screen history, and MergeCandidates joins
 * such lists by adding up weights. ReadLinkTable checks the file header on each call before it
 * reads a screen's entries. Two further functions translate numbers: link codes into candidate
 * kinds, and configured keyboard ids with value kinds into screen ids.
 */
#include <resources/Prefetch.h>

#include <services/ProjectFileInfo.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace Resource {

// Adds the weight of each source entry to the candidate with the same id and kind and removes it
// from source. What remains in source is new, and the caller appends it. With divisor 2, 200 and
// 120 give 260, which is held at 255. The divisor must not be zero.
void MergeCandidates(CandidateList& candidates, CandidateList& source, uint8_t divisor)
{
    std::erase_if(source, [&](const PrefetchCandidate& entry) {
        const auto found =
            std::find_if(candidates.begin(), candidates.end(), [&](const PrefetchCandidate& c) {
                return c.id == entry.id && c.kind == entry.kind;
            });
        if (found == candidates.end())
            return false;
        found->weight = static_cast<uint8_t>(std::min(255, found->weight + entry.weight / divisor));
        return true;
    });
}

// Rates the first ten history entries from 10 down to 1 and adds the weights of repeats. The
// history 5, 7, 5 gives screen 5 a weight of 10 + 8 = 18 and screen 7 a weight of 9. The sum
// cannot exceed 55, so it fits the byte.
CandidateList HistoryCandidates(const std::vector<uint16_t>& history)
{
    CandidateList list;
    // The first NoScreen ends the list; entries after it are not looked at.
    for (size_t i = 0; i < history.size() && i < 10 && history[i] != NoScreen; ++i) {
        const uint8_t weight = static_cast<uint8_t>(10 - i);
        const auto found = std::find_if(list.begin(), list.end(), [&](const PrefetchCandidate& c) {
            return c.id == history[i];
        });
        if (found != list.end())
            found->weight = static_cast<uint8_t>(found->weight + weight);
        else
            list.push_back(PrefetchCandidate{history[i], ScreenKind, weight});
    }
    return list;
}

// Codes without a case pass through unchanged, so the mapping cannot be reversed: code 4 and code
// 8 both give 8.
uint8_t CandidateKindOfCode(uint8_t code)
{
    switch (code) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 7;
    case 3:
        return 3;
    case 4:
        return 8;
    case 5:
        return 4;
    case 6:
        return 9;
    case 7:
        return 5;
    case 10:
        return 11;
    case 12:
        return 13;
    default:
        return code;
    }
}

namespace {

// The prefetch file's header is checked here rather than by the project-file check, which shuts
// the runtime down on a mismatch: a damaged prefetch file only costs the prefetch.
bool CheckHeader(Tiller::Utility::TextFile& file)
{
    namespace Info = Tiller::Utility::ProjectFileInfo;
    std::array<uint8_t, 32> bytes{};
    uint64_t size = 0;
    if (!file.GetSize(size) || size < bytes.size() || !file.Read(bytes.data(), bytes.size())) {
        // A file shorter than the 32 header bytes is reported as a size error, before its fields
        // are looked at.
        SystemMessage::PostInvalidFileHeader("File Size", SystemMessage::Action::Continue);
        return false;
    }
    // Puts four bytes together with the lowest first, independent of the machine: 10 27 00 00 is
    // 10000.
    const auto little32 = [&bytes](size_t at) {
        return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) |
               (uint32_t{bytes[at + 2]} << 16) | (uint32_t{bytes[at + 3]} << 24);
    };
    const char* reason = nullptr;
    // Eight bytes are compared, so the zero after the letters has to match too. The first failing
    // test decides the reason that is reported.
    if (std::memcmp(bytes.data(), "SPFETCH\0", 8) != 0)
        reason = "Signature";
    else if (little32(12) != Info::ToolVersion)
        reason = "Compiler Version";
    else if (little32(8) != size)
        reason = "File Size";
    if (reason != nullptr) {
        SystemMessage::PostInvalidFileHeader(reason, SystemMessage::Action::Continue);
        return false;
    }
    return true;
}

} // namespace

bool ReadLinkTable(const std::string& path, uint16_t count, uint32_t offset, uint32_t limit,
                   LinkTable& table)
{
    // Cleared first, so entries from an earlier call cannot remain. After a failed read in the
    // loop the table may be partly filled, so use it only when true is returned.
    table = LinkTable{};
    Tiller::Utility::TextFile file;
    if (!file.Open(path, Tiller::Utility::TextFile::ModeRead, Tiller::Utility::TextFile::NoMark))
        return false;
    if (!CheckHeader(file))
        return false;
    const uint32_t wanted = std::min<uint32_t>(count, limit);
    // Nothing wanted counts as success with an empty table, though the header has still been
    // checked.
    if (wanted == 0)
        return true;
    constexpr uint32_t EntrySize = 4;
    uint64_t size = 0;
    // Testing offset against size first keeps the subtraction from wrapping. With a size of 1000
    // and an offset of 984, 16 bytes remain: four entries pass, five do not.
    if (!file.GetSize(size) || offset > size || uint64_t{wanted} * EntrySize > size - offset)
        return false;
    if (!file.Seek(offset))
        return false;
    for (uint32_t i = 0; i < wanted; ++i) {
        std::array<uint8_t, EntrySize> entry{};
        if (!file.Read(entry.data(), entry.size()))
            return false;
        const uint16_t id = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
        // Only the first entry can carry the weight for going back, marked by NoScreen in place of
        // an id. It uses up one of the wanted entries: a limit of 10 then leaves nine links.
        if (i == 0 && id == NoScreen) {
            table.backWeight = entry[3];
            continue;
        }
        // A screen keeps at most 255 links.
        if (table.links.size() < 255)
            table.links.push_back(PrefetchCandidate{id, CandidateKindOfCode(entry[2]), entry[3]});
    }
    return true;
}

uint16_t GetKeyboardScreenId(uint16_t configured, uint8_t valueKind)
{
    // The limit itself is still translated: 65000 with kind 3 gives 65200, while 65001 is returned
    // as it is.
    if (configured > 65000)
        return configured;
    switch (valueKind) {
    case 2:
        return 65002;
    case 3:
    case 4:
        return 65200;
    case 7:
        return 65104;
    case 9:
        return 65107;
    case 10:
        return 65108;
    case 11:
        return 65114;
    case 12:
        return 65110;
    case 13:
        return 65111;
    case 14:
        return 65112;
    case 15:
        return 65113;
    case 17:
    case 28:
    case 30:
        return 65115;
    case 19:
        return 65007;
    case 20:
    case 21:
        return 65207;
    case 22:
        return 65009;
    case 24:
        return 65123;
    case 25:
        return 65126;
    case 26:
        return 65124;
    case 27:
        return 65125;
    case 29:
        return 65128;
    case 31:
        return 65127;
    default:
        // A kind without a built-in keyboard in this table becomes the id itself.
        return valueKind;
    }
}

} // namespace Resource
