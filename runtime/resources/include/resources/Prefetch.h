// The prefetch plan's pieces: candidates and their merge, the screen links of the screen
// prefetch file, and the built-in keyboard of a value kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Resource {

inline constexpr uint8_t ScreenKind = 255;
inline constexpr uint16_t NoScreen = 0xFFFF;
inline constexpr uint16_t NoKeyboard = 65000;

struct PrefetchCandidate
{
    uint16_t id = 0;
    // 255: a screen; anything else: the keyboard of that value kind.
    uint8_t kind = ScreenKind;
    uint8_t weight = 0;

    bool operator==(const PrefetchCandidate&) const = default;
};
using CandidateList = std::vector<PrefetchCandidate>;

// Source entries that match a candidate by id and kind add weight / divisor to it (saturating
// at 255) and leave the source; what remains is for the caller to append.
void MergeCandidates(CandidateList& candidates, CandidateList& source, uint8_t divisor);

// The screen history, most recent first, as candidates: the i-th id weighs 10 - i, an id seen
// more than once the sum of its weights. At most 10 ids; 0xFFFF ends the history.
CandidateList HistoryCandidates(const std::vector<uint16_t>& history);

// A link table's kind code as a candidate kind (tag data-type codes).
uint8_t CandidateKindOfCode(uint8_t code);

struct LinkTable
{
    std::vector<PrefetchCandidate> links;
    uint8_t backWeight = 0;
};

// Reads at most `limit` entries (the leading back-weight entry counted; 0xFFFFFFFF: all) of a
// screen's link table from the screen prefetch file. False when the file cannot be opened, its
// header is not a prefetch file's, or the table does not lie wholly inside the file.
bool ReadLinkTable(const std::string& path, uint16_t count, uint32_t offset, uint32_t limit,
                   LinkTable& table);

// The keyboard screen id of a configured keyboard id and the value kind to edit.
uint16_t GetKeyboardScreenId(uint16_t configured, uint8_t valueKind);

} // namespace Resource
