// The video control bar: rewind, play/pause and loop buttons, the position and duration texts
// and a seek bar, laid at the bottom of the video picture. Its geometry and pointer handling are
// here; the video control draws it and carries out its commands. GUI thread only.
#pragma once

#include <app/BitmapButton.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Controls {

class VideoBar
{
public:
    static constexpr int32_t Height = 110;
    static constexpr int32_t BottomOffset = 114;
    static constexpr int32_t ButtonSide = 60;
    static constexpr int32_t ButtonPitch = 70;
    static constexpr int32_t ButtonTop = 40;
    static constexpr uint32_t AutoHideMs = 4000;
    static constexpr uint32_t RepaintMs = 200;
    // Bar commands.
    static constexpr int32_t Rewind = 1040;
    static constexpr int32_t PlayPause = 1042;
    static constexpr int32_t Loop = 1043;
    // Button kinds.
    enum Kind
    {
        RewindButton = 0,
        PlayPauseButton = 1,
        LoopButton = 2,
    };
    // Fill of the seek bar (red 6, green 6, blue 184).
    static constexpr uint32_t SeekColour = 0xFF0606B8u;

    // The player is not owned.
    VideoBar(uint16_t buttonCount, const WndExtras::VideoPlayerAbs* player);

    void AddButton(Kind kind);
    int32_t GetWidth() const { return m_Width; }
    const std::vector<std::unique_ptr<WndExtras::BitmapButton>>& GetButtons() const
    {
        return m_Buttons;
    }

    // Where the bar lies inside a video picture of that size (its top left).
    static int32_t LeftIn(int32_t width, int32_t barWidth) { return width / 2 - barWidth / 2; }
    static int32_t TopIn(int32_t height) { return height - BottomOffset; }

    // (10, 0) to (width - 10, 30), right and bottom edges outside.
    bool InSeekArea(int32_t x, int32_t y) const;
    // The second the seek bar's point x stands for.
    uint32_t SeekTarget(int32_t x, uint32_t duration) const;
    // The right edge of the seek bar's fill; none with a duration of 0.
    std::optional<int32_t> FillRight(uint32_t position, uint32_t duration) const;

    // Pointer input in bar coordinates. Down and a drag over the seek area give the second to
    // seek to; up gives the commands of the pressed buttons under the point.
    std::optional<uint32_t> ButtonDown(int32_t x, int32_t y, uint32_t duration);
    std::optional<uint32_t> Move(int32_t x, int32_t y, uint32_t duration);
    std::vector<int32_t> ButtonUp(int32_t x, int32_t y);
    bool IsDragging() const { return m_Dragging; }

    // Shown, hidden and the timers: the bar hides itself AutoHideMs after it was shown or
    // touched, except for audio-only media.
    void Show(bool show, bool audioOnly, uint32_t now);
    bool IsVisible() const { return m_Visible; }
    bool IsAudioOnly() const { return m_AudioOnly; }
    void Touch(uint32_t now);
    // Runs the auto-hide; true when the bar went away.
    bool Tick(uint32_t now);

private:
    static bool Contains(const WndExtras::Rect& rect, int32_t x, int32_t y);

    const WndExtras::VideoPlayerAbs* m_Player;
    uint16_t m_Count;
    int32_t m_Width;
    std::vector<std::unique_ptr<WndExtras::BitmapButton>> m_Buttons;
    bool m_Visible = false;
    bool m_AudioOnly = false;
    bool m_Dragging = false;
    uint32_t m_HideAt = 0;
};

} // namespace Controls
