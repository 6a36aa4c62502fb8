// The records of the alarm ring below a data directory, read back with the alarmring tool.
#pragma once

#include <stdio.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Halyard::Test {

// One record: the alarm's ordinal and its state character ('1' came, '0' gone, 'X' confirmed).
struct RingRecord
{
    unsigned id;
    char state;
    bool operator==(const RingRecord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RingRecord& record)
{
    return out << "{" << record.id << " " << record.state << "}";
}

// Oldest first; empty when there is no ring.
inline std::vector<RingRecord> ReadAlarmRing(const std::string& dataDirectory)
{
    const std::string command = std::string(ALARMRING_PATH) + " '" + dataDirectory + "'";
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        pclose(pipe);
    }
    // "   n  id I kind K state S time T  C ..." with C the state character.
    std::vector<RingRecord> records;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string index, idWord, kindWord, kind, stateWord, state, timeWord, time, character;
        unsigned id = 0;
        if (in >> index >> idWord >> id >> kindWord >> kind >> stateWord >> state >> timeWord >>
                time >> character &&
            idWord == "id" && timeWord == "time" && character.size() == 1) {
            records.push_back({id, character[0]});
        }
    }
    return records;
}

} // namespace Halyard::Test
