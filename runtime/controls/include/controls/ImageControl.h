// The image control (item type 8): one project image or an animation in a rectangle, panned by
// dragging and flicking and zoomed by gestures and double clicks when interactive, and replaced
// at run time from an image file named by a tag or a special function.
#pragma once

#include <controls/AnimationElement.h>
#include <controls/AppearanceElement.h>
#include <controls/GestureReceiver.h>
#include <controls/ImageElement.h>

#include <kit/GUITimer.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class Runtime;

namespace Tag {
class ValueFormatter;
}

namespace Controls {

// The 29-byte picture record of image items.
struct PictureRecord
{
    static constexpr std::size_t Size = 29;

    int32_t imageId = 0; // or the animation id
    int32_t secondImageId = 0;
    uint8_t flags = 0; // the image element's options
    uint32_t background = 0;
    uint32_t secondBackground = 0;
    uint8_t placement = 0;
    uint8_t animationFlags = 0;
    uint16_t repeatCount = 0;
    int32_t startStopTag = -1;

    static PictureRecord Parse(std::span<const uint8_t, Size> bytes);
};

class ImageControl final : public GestureObjectControl, public CGUIAnimatable
{
public:
    static constexpr uint16_t ItemType = 8;
    static constexpr uint8_t InteractiveFlag = 0x01;
    static constexpr uint8_t AppearanceKind = 2;
    static constexpr uint16_t FileNameLength = 255;

    ImageControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                 const ItemHead& head, uint8_t flags);
    // A control made at run time: never interactive.
    ImageControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                 const CGUIRect& rect);
    ~ImageControl() override;

    void Create(const PictureRecord& record, const AppearanceSettings& appearance);
    // The image file (inside the project or data directory) replaces the picture; false, with a
    // system message, when it is refused or cannot be read, and the old image stays.
    bool LoadImage(const std::string& path);
    // The same for a native path that its caller has confined already: it is taken as it is.
    bool LoadConfinedImage(const std::string& file);
    // The string value that the image functions write the chosen file name into: a name in the
    // folder, which is joined to it with one separator.
    Tag::ValueFormatter* FileNameTag();
    // A native folder that its caller has confined.
    void SetFolder(const std::string& folder) { m_Folder = folder; }
    const std::string& GetFolder() const { return m_Folder; }
    // The memory the check before loading weighs; null uses the process's.
    void SetImageMemory(ImageMemoryAbs* memory) { m_Memory = memory; }

    TimedElement* GetPicture() const { return m_Picture.get(); }
    ImageElement* GetImageElement() const;
    AnimationElement* GetAnimationElement() const;
    bool IsInteractive() const { return m_Interactive; }
    bool IsLoadedFromFile() const { return m_LoadedFromFile; }
    int32_t GetFileImageId() const { return m_FileImageId; }
    float GetKineticSpeed() const { return m_Speed; }

    void OnValueChanged(DataModel::DataAbs* changed) override;
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoClick(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoButtonDown(float x, float y) override;
    bool DoDoubleClick(float x, float y) override;
    bool DoDraw() override;
    void ElementsScreenShown() override;
    void ElementsScreenHidden() override;
    void OnGeometryChanged() override;

    bool OnGestureZoom(float x, float y, float ratio, float dx, float dy) override;
    void OnGestureIdle() override { m_Zooming = false; }
    bool OnGestureFlick(float x, float y, int32_t direction, float speed) override;
    // A step of kinetic panning.
    void DoAnimate(uint32_t elapsedMs) override;

private:
    bool Pan(float dx, float dy);
    void LoadChosenImage(const std::string& name);
    // The private run directory's file for this item's copies.
    std::string TempImageFile() const;

    std::unique_ptr<TimedElement> m_Picture;
    Runtime& m_Runtime;
    int32_t m_ItemNumber;
    uint32_t m_Spare = 0;
    std::string m_Folder;
    std::string m_TempFile;
    int32_t m_FileImageId = 0;
    int32_t m_ItemImageId = 0;
    bool m_LoadedFromFile = false;
    bool m_UsesImageRegister = true;
    bool m_Interactive;
    bool m_Zooming = false;
    std::unique_ptr<Tag::ValueFormatter> m_FileName;
    ImageMemoryAbs* m_Memory = nullptr;
    int32_t m_Direction = 0;
    float m_Speed = 0;
};

} // namespace Controls
