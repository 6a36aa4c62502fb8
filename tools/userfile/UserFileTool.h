// Writes a user file from a readable description and lists one; digests are never printed.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace UserFileTool {

// The JSON description:
//   { "historyDepth": 3, "groupWords": 1, "maxUsers": 10,
//     optional "stride", "firstRecord", "userCount", "recordCount",
//     "users": [ { "name": "anna", "password": "secret", optional "keyIndex" (1),
//                  "group" (0, -1 none), "locked", "dynamic", "changed", "validity" (false),
//                  "language", "failedLogins", "passwordDay" (0), "recordIndex" (position),
//                  "history": [ "older password", ... ] newest first } ] }
// Digests use the key strings of the settings file, as the runtime does. False with a reason.
bool BuildUserFile(std::istream& description, std::vector<std::uint8_t>& bytes, std::string& error);
// Header and users as text; a record outside the file is reported and ends the list (false).
bool ListUserFile(const std::vector<std::uint8_t>& bytes, std::ostream& out);

// "write DESCRIPTION.json OUT.PWM" or "list FILE.PWM": 0 done, 1 refused (reason on err), 2 usage.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace UserFileTool
