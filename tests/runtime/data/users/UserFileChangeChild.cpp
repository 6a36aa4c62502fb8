// Creates and deletes users behind the users already in the user file of the given directory
// until it is killed; after the first change it creates the file "started" there.
#include <UserFileTool.h>

#include <users/UserFile.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        return 2;
    }
    const std::string directory = std::string(argv[1]) + "/";
    Users::UserFile file;
    if (!file.OpenPath(directory + "Demo.PWM", directory + "Demo.umod")) {
        return 3;
    }
    const std::uint32_t kept = file.Header().userCount;
    bool started = false;
    for (std::uint32_t round = 0;; ++round) {
        Users::User user;
        user.name = "u" + std::to_string(round);
        user.recordIndex = file.Header().recordCount;
        user.historyDepth = file.Header().historyDepth;
        user.history.resize(user.historyDepth);
        user.passwordDay = round;
        if (!file.AppendUser(user)) {
            return 4;
        }
        if (file.Header().userCount > kept + 3) {
            Users::User first;
            first.recordIndex = kept;
            std::vector<std::pair<std::uint32_t, std::uint32_t>> renumbered;
            if (!file.RemoveUser(first, renumbered)) {
                return 5;
            }
        }
        if (!started) {
            std::ofstream(directory + "started") << "1";
            started = true;
        }
    }
}
