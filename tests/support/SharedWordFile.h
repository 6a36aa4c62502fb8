// One 64-bit word in a file mapped shared, for a program that preloads a shim reading or writing
// it while the test (or bench) beside it writes or reads it: the frames a program presented, the
// wall clock it is given.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace Halyard::Test {

class SharedWordFile
{
public:
    // Creates the file with the word at 0.
    explicit SharedWordFile(std::string path) : m_Path(std::move(path))
    {
        std::ofstream(m_Path, std::ios::binary)
            .write(std::string(sizeof(std::uint64_t), '\0').data(), sizeof(std::uint64_t));
        const int file = ::open(m_Path.c_str(), O_RDWR | O_CLOEXEC);
        if (file < 0)
            return;
        void* shared =
            ::mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        ::close(file);
        if (shared != MAP_FAILED)
            m_Word = static_cast<std::uint64_t*>(shared);
    }
    ~SharedWordFile()
    {
        if (m_Word != nullptr)
            ::munmap(m_Word, sizeof(std::uint64_t));
    }
    SharedWordFile(const SharedWordFile&) = delete;
    SharedWordFile& operator=(const SharedWordFile&) = delete;

    bool IsMapped() const { return m_Word != nullptr; }
    std::uint64_t Load() const
    {
        return m_Word != nullptr ? __atomic_load_n(m_Word, __ATOMIC_SEQ_CST) : 0;
    }
    void Store(std::uint64_t value)
    {
        if (m_Word != nullptr)
            __atomic_store_n(m_Word, value, __ATOMIC_SEQ_CST);
    }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    std::uint64_t* m_Word = nullptr;
};

} // namespace Halyard::Test
