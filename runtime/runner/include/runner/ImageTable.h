// The project's images as the runner GUI registers them with the kit: lazily, on first use of an
// index. Image sequences get their frame files as further indices at construction.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class RunnerServicesAbs;

class ImageTable
{
public:
    explicit ImageTable(RunnerServicesAbs& services);

    // 0 for an index at or beyond the table; registers the image file on its first use.
    int32_t GetKitImage(uint32_t index);
    // -1 when no index has that kit id.
    int32_t GetIndex(int32_t kitImage) const;
    // The kit id an index has been registered under so far (0: not yet).
    int32_t GetRegistered(uint32_t index) const;
    size_t Size() const { return m_Entries.size(); }

private:
    void AddSequenceFrames();

    RunnerServicesAbs& m_Services;
    std::vector<std::pair<uint32_t, int32_t>> m_Entries;
    std::string m_BasePath;
};
