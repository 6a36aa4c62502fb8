/*
 * Gives the image cache the number, pixel size and file path of the project's images, each
 * addressed by its index.
 */
#include <visualization/RuntimeImageSet.h>

#include <app/Runtime.h>
#include <services/ImageFileInfo.h>
#include <services/RuntimeAbs.h>

#include <utility>

RuntimeImageSet::RuntimeImageSet(const Runtime& runtime, KitImageFunction kitImage)
    : m_Runtime(runtime), m_KitImage(std::move(kitImage))
{}

uint32_t RuntimeImageSet::GetImageCount() const
{
    return m_Runtime.GetImageCount();
}

bool RuntimeImageSet::GetImageSize(uint32_t index, uint32_t& width, uint32_t& height) const
{
    Tiller::Utility::BitmapFolderFile file(index, m_Runtime.GetServiceView());
    Tiller::Utility::ImageFileInfo info(file);
    int w = 0;
    int h = 0;
    // On failure width and height keep whatever the caller had in them, so the result must be
    // tested first.
    if (!info.GetSize(w, h))
        return false;
    // A bitmap stored top-down gives its height negative.
    width = static_cast<uint32_t>(w < 0 ? -static_cast<int64_t>(w) : w);
    // A height of -480 becomes 480. Widening to 64 bits before negating matters for the smallest
    // int, whose negation would overflow.
    height = static_cast<uint32_t>(h < 0 ? -static_cast<int64_t>(h) : h);
    return true;
}

std::string RuntimeImageSet::GetFilePath(uint32_t index) const
{
    const RuntimeAbs& view = m_Runtime.GetServiceView();
    // The parts are joined without a separator, so the project directory has to end with one.
    return view.GetProjectDirectory() + "appl/bmp/" + view.GetImageFileName(index);
}
