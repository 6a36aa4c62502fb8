#include <media/VideoBar.h>

namespace Controls {

VideoBar::VideoBar(uint16_t buttonCount, const WndExtras::VideoPlayerAbs* player)
    : m_Player(player), m_Count(buttonCount), m_Width(buttonCount * ButtonPitch + 10)
{}

void VideoBar::AddButton(Kind kind)
{
    if (m_Buttons.size() >= m_Count)
        return;
    std::unique_ptr<WndExtras::BitmapButton> button;
    switch (kind) {
    case RewindButton:
        button =
            std::make_unique<WndExtras::BitmapButton>(ButtonSide, ButtonSide, 137, 144, Rewind);
        break;
    case PlayPauseButton:
        button = std::make_unique<WndExtras::PlayPauseButton>(ButtonSide, ButtonSide, 136, 143, 135,
                                                              142, PlayPause, m_Player);
        break;
    case LoopButton:
        button = std::make_unique<WndExtras::LoopButton>(ButtonSide, ButtonSide, 132, 139, 133, 140,
                                                         Loop, m_Player);
        break;
    }
    const auto index = static_cast<int32_t>(m_Buttons.size());
    button->SetPosition(10 + ButtonPitch * index, ButtonTop);
    m_Buttons.push_back(std::move(button));
}

bool VideoBar::Contains(const WndExtras::Rect& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

bool VideoBar::InSeekArea(int32_t x, int32_t y) const
{
    return Contains({10, 0, m_Width - 10, 30}, x, y);
}

uint32_t VideoBar::SeekTarget(int32_t x, uint32_t duration) const
{
    const float share = static_cast<float>(x - 10) / static_cast<float>(m_Width - 20);
    return static_cast<uint32_t>(share * static_cast<float>(duration));
}

std::optional<int32_t> VideoBar::FillRight(uint32_t position, uint32_t duration) const
{
    if (duration == 0)
        return std::nullopt;
    const auto n =
        static_cast<int32_t>(static_cast<float>(position) / static_cast<float>(duration) *
                             static_cast<float>(m_Width - 22));
    return n == 0 ? 12 : n + 11;
}

std::optional<uint32_t> VideoBar::ButtonDown(int32_t x, int32_t y, uint32_t duration)
{
    for (auto& button : m_Buttons) {
        if (Contains(button->GetRect(), x, y)) {
            button->SetPressed(true);
            break;
        }
    }
    if (!InSeekArea(x, y))
        return std::nullopt;
    m_Dragging = true;
    return SeekTarget(x, duration);
}

std::optional<uint32_t> VideoBar::Move(int32_t x, int32_t y, uint32_t duration)
{
    if (m_Dragging)
        return InSeekArea(x, y) ? std::optional<uint32_t>(SeekTarget(x, duration)) : std::nullopt;
    for (auto& button : m_Buttons) {
        if (!Contains(button->GetRect(), x, y))
            button->SetPressed(false);
    }
    return std::nullopt;
}

std::vector<int32_t> VideoBar::ButtonUp(int32_t x, int32_t y)
{
    std::vector<int32_t> commands;
    for (auto& button : m_Buttons) {
        if (button->IsPressed() && Contains(button->GetRect(), x, y))
            commands.push_back(button->GetCommand());
        button->SetPressed(false);
    }
    m_Dragging = false;
    return commands;
}

void VideoBar::Show(bool show, bool audioOnly, uint32_t now)
{
    m_Visible = show;
    m_AudioOnly = show && audioOnly;
    if (show)
        Touch(now);
    else
        m_Dragging = false;
}

void VideoBar::Touch(uint32_t now)
{
    m_HideAt = now + AutoHideMs;
}

bool VideoBar::Tick(uint32_t now)
{
    if (!m_Visible || m_AudioOnly || static_cast<int32_t>(now - m_HideAt) < 0)
        return false;
    Show(false, false, now);
    return true;
}

} // namespace Controls
