// Buttons with a normal and a pressed picture, for the video menu window, and the launcher's
// pictures they are made of (our own drawings, made when first asked for).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace WndExtras {

// ARGB pixels, rows top to bottom.
struct Bitmap
{
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};
using BitmapHandle = std::shared_ptr<const Bitmap>;

// The launcher's picture of that id: 105 (the About box, 87 x 83), 109 (the serial-port dialog's
// notice, 24 x 24), 131 to 137 (the video menu's buttons) and 138 to 144 (the same pressed), each
// 60 x 60. Null for any other id.
BitmapHandle LoadLauncherBitmap(int id);

// What the video buttons ask of the player they belong to.
class VideoPlayerAbs
{
public:
    virtual ~VideoPlayerAbs() = default;
    // 0 nothing open, 1 stopped, 2 playing, 3 paused.
    virtual int GetState() const = 0;
    virtual bool GetLoop() const = 0;
};

struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

class BitmapButton
{
public:
    BitmapButton(int32_t width, int32_t height, int normalId, int pressedId, int32_t command);
    virtual ~BitmapButton() = default;

    // The pressed picture while pressed, else the normal one.
    virtual BitmapHandle GetBitmap() const;

    void SetPosition(int32_t x, int32_t y);
    Rect GetRect() const { return {m_Left, m_Top, m_Right, m_Bottom}; }
    void SetPressed(bool pressed) { m_Pressed = pressed; }
    bool IsPressed() const { return m_Pressed; }
    int32_t GetWidth() const { return m_Right - m_Left; }
    int32_t GetHeight() const { return m_Bottom - m_Top; }
    int32_t GetCommand() const { return m_Command; }

protected:
    BitmapHandle PairPicture(const BitmapHandle& normal, const BitmapHandle& pressed) const
    {
        return m_Pressed ? pressed : normal;
    }

private:
    BitmapHandle m_Normal;
    BitmapHandle m_PressedBitmap;
    bool m_Pressed = false;
    int32_t m_Left = 0;
    int32_t m_Top = 0;
    int32_t m_Right = 0;
    int32_t m_Bottom = 0;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Command;
};

// A button with a second pair of pictures that it shows while its player is in some state; the
// player is not owned (null: the first pair).
class PlayerStateButton : public BitmapButton
{
public:
    PlayerStateButton(int32_t width, int32_t height, int normalId, int pressedId, int normal2Id,
                      int pressed2Id, int32_t command, const VideoPlayerAbs* player);
    BitmapHandle GetBitmap() const override;

protected:
    virtual bool UsesSecondPair(const VideoPlayerAbs& player) const = 0;

private:
    BitmapHandle m_Normal2;
    BitmapHandle m_Pressed2;
    const VideoPlayerAbs* m_Player;
};

// The second pair while the player plays.
class PlayPauseButton final : public PlayerStateButton
{
public:
    using PlayerStateButton::PlayerStateButton;

protected:
    bool UsesSecondPair(const VideoPlayerAbs& player) const override
    {
        return player.GetState() == 2;
    }
};

// The second pair while the player loops.
class LoopButton final : public PlayerStateButton
{
public:
    using PlayerStateButton::PlayerStateButton;

protected:
    bool UsesSecondPair(const VideoPlayerAbs& player) const override { return player.GetLoop(); }
};

} // namespace WndExtras
