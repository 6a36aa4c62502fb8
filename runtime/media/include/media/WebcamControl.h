// The webcam control (item type 1015): the pictures of a network camera in its rectangle, with a
// small badge that shows whether the camera runs. Its worker thread fetches the pictures into a
// frame file; the control shows each one and asks for the next once it has been drawn. GUI
// thread only.
#pragma once

#include <media/WebcamWorker.h>

#include <controls/ImageElement.h>
#include <controls/ItemHead.h>
#include <controls/ObjectControl.h>
#include <sf/MediaControls.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class Runtime;

namespace Tag {
class Value;
class ValueFormatter;
} // namespace Tag

namespace Controls {

// The 24-byte item record of type 1015.
struct WebcamRecord
{
    static constexpr std::size_t Size = 24;
    enum Options : uint8_t
    {
        UrlFromTag = 0x02,
        RefreshFromTag = 0x04,
        InsertCredentials = 0x08,
        UserFromTag = 0x10,
        PasswordFromTag = 0x20,
        Autostart = 0x40,
    };
    static constexpr uint32_t NoTag = 0xFFFFFFFFu;

    uint8_t options = 0;
    uint8_t display = 0;
    uint32_t displayValue = 0;
    uint32_t url = 0;
    // A tag reference, or the bits of a float in seconds.
    uint32_t refresh = 0;
    uint32_t userName = 0;
    uint32_t password = 0;

    static std::optional<WebcamRecord> Parse(std::span<const uint8_t> body);
    bool FromTag(uint8_t option, uint32_t reference) const
    {
        return (options & option) != 0 && reference != NoTag;
    }
};

class WebcamControl final : public ObjectControl, public SF::WebcamAbs
{
public:
    static constexpr uint16_t ItemType = 1015;
    static constexpr uint16_t CaptureNameLength = 255;
    static constexpr uint32_t BadgeColour = 0x40000000u;
    static constexpr uint32_t SymbolColour = 0xC0C0C0C0u;
    static constexpr uint16_t BusyImage = 5;
    static constexpr float BadgeSize = 18;
    static constexpr const char* Channel = "Webcam";

    enum Kind : int
    {
        Plain = 0,
        Remembered = 1,
        AfterFailure = 2,
    };

    // poster: how the worker's answers reach the GUI thread (the kit's command queue in the
    // program).
    WebcamControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                  const ItemHead& head, const WebcamRecord& record,
                  Media::GuiPoster poster = Media::KitPoster());
    ~WebcamControl() override;

    // SF::WebcamAbs
    void Start() override { Start(Plain); }
    void Stop() override { Stop(Plain); }
    void Capture(const std::string& fileName) override;
    void SetFolder(const std::string& folder) override { m_CaptureDirectory = folder; }
    Tag::ValueFormatter* CaptureAsImage() override;

    void Start(int kind);
    void Stop(int kind);
    void CaptureFromValue(const std::string& name);

    // The worker's answers, on the GUI thread.
    void Notify(bool hasImage, bool failed, bool clearImage, const std::string& fileName);
    void RegisterImage(const std::string& fileName);
    // Shows the picture of that answer when its loop turn has come; a later answer cancels it.
    void ShowPicture(uint64_t serial);
    // Hands the worker's decoded picture to the image's next load.
    void TakePicture(CGUIImageData&& picture);

    // The screen shown and left.
    void OnScreenNotifyHook() override;
    void OnScreenHiddenHook() override;
    void OnValueChanged(DataModel::DataAbs* changed) override;
    bool DoDraw() override;

    // For the tests.
    uint32_t GetRefreshTimeMs() const { return m_RefreshTimeMs; }
    const std::string& GetUrl() const { return m_Url; }
    bool IsRunning() const { return m_Running; }
    bool IsBusy() const { return m_Busy; }
    bool IsWanted() const { return m_Wanted; }
    bool HasImage() const { return m_HasImage; }
    bool IsAutostart() const { return m_Autostart; }
    uint32_t GetImageId() const { return m_ImageId; }
    ImageElement* GetImageElement() const { return m_Image; }
    Media::WebcamWorker& GetWorker() { return *m_Worker; }
    // Pictures asked of the worker (starts and requests after a drawing) and pictures shown.
    uint64_t GetPicturesAsked() const { return m_Asked; }
    uint64_t GetPicturesShown() const { return m_Shown; }
    // The badge's square inside the object; none when the control is too small for it.
    std::optional<CGUIRect> GetBadgeRect() const;

private:
    class State;
    Tag::Value* Bind(const WebcamRecord& record, uint8_t option, uint32_t reference);
    std::string TextOf(Tag::Value* value, uint32_t textId) const;
    uint32_t RefreshFromTag() const;
    void BuildUrl();
    void Restart();
    uint32_t ObjectId() const { return GetItemNumber(); }

    Runtime& m_Runtime;
    Media::GuiPoster m_Poster;
    std::unique_ptr<Media::WebcamWorker> m_Worker;
    std::shared_ptr<State> m_State;
    ImageElement* m_Image = nullptr;
    uint32_t m_RefreshTimeMs = 100;
    std::string m_UrlText;
    std::string m_Url;
    std::string m_UserName;
    std::string m_Password;
    std::string m_CaptureDirectory;
    Tag::Value* m_UrlTag = nullptr;
    Tag::Value* m_RefreshTag = nullptr;
    Tag::Value* m_UserTag = nullptr;
    Tag::Value* m_PasswordTag = nullptr;
    std::unique_ptr<Tag::ValueFormatter> m_CaptureName;
    bool m_CaptureObserved = false;
    bool m_InsertCredentials;
    bool m_Running = false;
    bool m_Busy = false;
    bool m_PendingStart = false;
    bool m_PendingStop = false;
    bool m_Wanted = false;
    bool m_Autostart;
    bool m_HasImage = false;
    bool m_NewImageShown = false;
    uint32_t m_ImageId = 0;
    uint64_t m_Asked = 0;
    uint64_t m_Shown = 0;
    uint64_t m_PictureSerial = 0;
};

} // namespace Controls
