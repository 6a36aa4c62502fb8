// A program for the launcher tests: writes its arguments, one per line, to the file that
// ARGV_RECORD_FILE names (through a temporary file, so that a reader sees all or nothing).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* target = std::getenv("ARGV_RECORD_FILE");
    if (target == nullptr) {
        return 2;
    }
    const std::string temporary = std::string(target) + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        std::fprintf(file, "%s\n", argv[i]);
    }
    std::fclose(file);
    return std::rename(temporary.c_str(), target) == 0 ? 0 : 1;
}
