/*
 * Maps project image indices to kit images and registers each file on first use. The constructor
 * expands image sequences into one index per frame, keeping this table and the service's image
 * names in step. GetKitImage registers on demand, while GetRegistered and GetIndex just look up.
 */
#include <runner/ImageTable.h>

#include <runner/RunnerServices.h>

ImageTable::ImageTable(RunnerServicesAbs& services)
    : m_Services(services), m_Entries(services.GetImageCount(), {0, 0}),
      m_BasePath(services.GetProjectDirectory() + "appl/bmp/")
{
    AddSequenceFrames();
}

// A sequence's frames lie in a folder named after its image: "pump/pump_0.png", ... Frame 0
// takes the sequence's own index, every further frame a new index at the end of the table.
void ImageTable::AddSequenceFrames()
{
    for (ImageSequence& sequence : m_Services.GetImageSequences()) {
        if (sequence.indices.empty() || sequence.frameCount == 0)
            continue;
        // With 10 images, a sequence of 3 frames whose own index is 3 ends up with the indices 3,
        // 10, 11.
        const uint32_t own = sequence.indices.front();
        // The name is read before frame 0 replaces it with a file name, as the prefix is built
        // from it.
        const std::string name = m_Services.GetImageName(own);
        const std::string prefix = name + "/" + name + "_";
        sequence.indices.resize(sequence.frameCount, 0);
        for (uint32_t frame = 0; frame < sequence.frameCount; ++frame) {
            const std::string file = prefix + std::to_string(frame) + ".png";
            if (frame == 0) {
                m_Services.SetImageName(own, file);
                if (own < m_Entries.size())
                    m_Entries[own] = {own, 0};
                continue;
            }
            // The table's size is the next free index; the name goes in at that same index.
            const auto index = static_cast<uint32_t>(m_Entries.size());
            m_Services.InsertImageName(index, file);
            m_Entries.emplace_back(index, 0);
            sequence.indices[frame] = index;
        }
    }
}

int32_t ImageTable::GetKitImage(uint32_t index)
{
    if (index >= m_Entries.size())
        return 0;
    auto& entry = m_Entries[index];
    if (entry.second != 0)
        return entry.second;
    // A result of 0 reads as not yet registered, so the next call tries again.
    entry = {index, m_Services.RegisterImageFile(m_BasePath + m_Services.GetImageName(index))};
    return entry.second;
}

int32_t ImageTable::GetRegistered(uint32_t index) const
{
    return index < m_Entries.size() ? m_Entries[index].second : 0;
}

int32_t ImageTable::GetIndex(int32_t kitImage) const
{
    // Unregistered entries hold 0, so a search for 0 finds nothing and gives -1.
    for (const auto& [index, kit] : m_Entries)
        if (kit == kitImage && kit != 0)
            return static_cast<int32_t>(index);
    return -1;
}
