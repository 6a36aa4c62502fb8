// The project's images as the image cache sees them in the running program: the files of the
// project's "appl/bmp/" folder by their index, with the kit ids the runner GUI gives them.
#pragma once

#include <resources/ImageCache.h>

#include <functional>
#include <string>

class Runtime;

class RuntimeImageSet final : public Resource::ImageSetAbs
{
public:
    // The kit id of an image index, registered but not requested.
    using KitImageFunction = std::function<int32_t(uint32_t index)>;

    RuntimeImageSet(const Runtime& runtime, KitImageFunction kitImage);

    uint32_t GetImageCount() const override;
    bool GetImageSize(uint32_t index, uint32_t& width, uint32_t& height) const override;
    int32_t GetKitImage(uint32_t index) override { return m_KitImage(index); }
    std::string GetFilePath(uint32_t index) const override;

private:
    const Runtime& m_Runtime;
    KitImageFunction m_KitImage;
};
