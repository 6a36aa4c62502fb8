// The video control (item type 1021): plays a video or a sound of the project's video folder in
// its rectangle. Each new picture of the player is uploaded once into a texture and drawn fitted
// into the control, the control's colour around it, so overlays, popups and screen prints show
// it; a click shows the control bar. One control bar serves the whole process. GUI thread only.
#pragma once

#include <media/VideoBar.h>
#include <media/VideoPlayer.h>

#include <controls/HelpScreen.h>
#include <controls/ItemHead.h>
#include <controls/ObjectControl.h>
#include <sf/MediaControls.h>

#include <kit/GUITimer.h>
#include <kit/GfxWrap.h>

#include <cstdint>
#include <map>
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

// The 12-byte item record of type 1021.
struct VideoRecord
{
    static constexpr std::size_t Size = 12;
    uint32_t videoIndex = 0;
    // 0xAARRGGBB.
    uint32_t colour = 0;
    uint8_t flags = 0;

    static std::optional<VideoRecord> Parse(std::span<const uint8_t> body);
};

class VideoControl final : public ObjectControl,
                           public SF::VideoControlAbs,
                           public HelpMediaAbs,
                           public CGUIAnimatable
{
public:
    static constexpr uint16_t ItemType = 1021;
    static constexpr uint8_t MenuFlag = 0x04;
    static constexpr uint8_t LoopFlag = 0x08;
    static constexpr uint8_t AutoplayFlag = 0x10;
    static constexpr uint32_t VolumeValueId = 141;
    static constexpr uint8_t HelpAppearanceKind = 2;
    static constexpr uint16_t SelectionLength = 255;
    static constexpr const char* TooSmallText = "Video Coontrol is too small to display the menu!";
    // How often the player's bus and pictures are looked at while a medium is open.
    static constexpr uint32_t PollMs = 10;

    enum StartMode : uint32_t
    {
        StartStopped = 1,
        StartPlaying = 2,
        StartPaused = 3,
    };

    // windowed: false in a web-server process, where the control makes no player and shows
    // its background and border only.
    VideoControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                 const ItemHead& head, const VideoRecord& record, bool windowed);
    // The help screen's video: a fixed rectangle, appearance kind 2, no selection or volume
    // binding, a press forwarded to the root visualization; start plays it once shown.
    static VideoControl* CreateHelp(CGUICompositeObject* parent, Runtime& runtime,
                                    const CGUIRect& rect, uint16_t video, bool start);
    ~VideoControl() override;

    // SF::VideoControlAbs
    void StartStop() override { Start(); }
    void Pause() override;
    void Stop() override;
    void SetVideoFolder(const std::string& folder) override;
    Tag::ValueFormatter* SelectVideo() override;
    bool IsReady() const override { return m_ActivationCount == 0; }
    void LoadVideo(const std::string& path) override;

    // HelpMediaAbs: the help screen's shown and hidden.
    void ScreenHidden() override { SaveStateAndClose(); }
    void ExtraHook() override;

    void Start();
    void SetFileName(const std::string& name);
    bool Reopen(bool rewind);
    void Activate();
    void Close();
    void RestoreState();
    void SaveStateAndClose();
    void ShowMenu(bool show);
    // Runs a bar command (1040 rewind, 1042 play/pause, 1043 loop) with its argument: 0 off or
    // run, 1 on or pause, 3 toggle.
    void Command(int32_t command, int32_t argument);

    // ControlBase hooks: the screen shown, built and left.
    void OnScreenNotifyHook() override { Activate(); }
    void OnScreenHiddenHook() override { SaveStateAndClose(); }
    void OnValueChanged(DataModel::DataAbs* changed) override;

    bool DoDraw() override;
    bool DoButtonDown(float x, float y) override;
    // The kit sends a release over the object as a click, one elsewhere as a button up.
    bool DoButtonUp(float x, float y) override;
    bool DoClick(float x, float y) override { return DoButtonUp(x, y); }
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoMouseMove(float x, float y) override;
    void DoAnimate(uint32_t elapsedMs) override;

    // For the tests and the benchmark.
    const std::string& GetFilePath() const { return m_FilePath; }
    const std::string& GetVideoFolder() const { return m_VideoFolder; }
    uint32_t GetRememberedPosition() const { return m_Position; }
    uint32_t GetStartMode() const { return m_StartMode; }
    bool IsOpened() const { return m_Opened; }
    bool IsVideoHidden() const { return m_Hidden; }
    bool IsWindowed() const { return m_Windowed; }
    uint32_t GetActivationCount() const { return m_ActivationCount; }
    VideoPlayer* GetPlayer() const { return m_Player.get(); }
    // The picture's place on the screen (absolute pixels); empty without a player.
    CGUIRect GetWindowRect() const;
    uint64_t GetTextureUploads() const { return m_Uploads; }
    // The control bar of the process; null while none exists.
    static VideoBar* GetBar();
    static VideoControl* GetCurrent();
    // The bar's top left on the screen.
    std::optional<std::pair<int32_t, int32_t>> GetBarOrigin() const;

private:
    VideoControl(CGUICompositeObject* parent, Runtime& runtime, const CGUIRect& rect,
                 uint16_t video, bool start);
    void Init(uint8_t appearanceKind);
    void UpdateGeometry();
    bool UpdateVideoRect();
    void Show();
    void Hide();
    void RestoreStartMode();
    void ApplyVolume(Tag::Value& value);
    void Poll();
    void Upload(const CGUIImageData& frame);
    ImageResource_t ButtonImage(const WndExtras::BitmapHandle& bitmap);
    void DrawBar(int32_t left, int32_t top);
    void ReportOpenFailure(VideoPlayer::OpenResult result, const std::string& path);
    void ReleaseImages();
    bool OwnsBar() const;
    uint16_t ContextKey() const;

    Runtime& m_Runtime;
    std::string m_FilePath;
    std::string m_VideoFolder;
    uint32_t m_VideoIndex;
    uint32_t m_Position = 0;
    uint32_t m_Colour;
    uint32_t m_ActivationCount = 1;
    uint32_t m_StartMode;
    std::unique_ptr<Tag::ValueFormatter> m_Selection;
    Tag::Value* m_Volume = nullptr;
    bool m_Opened = false;
    bool m_Hidden = true;
    bool m_Loop;
    bool m_MenuEnabled;
    bool m_ClickAction = false;
    bool m_Windowed;
    // The control's rectangle inside its border, in the kit object's own coordinates; unset
    // when the border leaves nothing.
    std::optional<CGUIRect> m_Inner;
    // Where the picture lies inside the inner rectangle (the whole of it until a picture is
    // fitted); present once the video window exists.
    std::optional<CGUIRect> m_Window;
    std::unique_ptr<VideoPlayer> m_Player;
    ImageResource_t m_Frame = 0;
    bool m_HasFrame = false;
    uint64_t m_Uploads = 0;
    uint32_t m_LastBarPaint = 0;
    std::map<const WndExtras::Bitmap*, ImageResource_t> m_ButtonImages;
};

} // namespace Controls
