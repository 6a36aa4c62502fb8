#include <media/VideoControl.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <logger/Logger.h>
#include <render/GraphicsFacade.h>
#include <runner/RootVisualizationAbs.h>
#include <runner/RunnerGUI.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <kit/GUIResourceManager.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Controls {

namespace {

constexpr const char* Channel = "Video";
constexpr uint32_t FullOpacity = 0xFF000000u;
constexpr uint32_t TextColour = 0xFF000000u;
constexpr uint32_t BarColour = 0xFFFFFFFFu;
constexpr uint32_t FrameColour = 0xFF000000u;

// The control that the bar and the player's notifications serve, and the bar of the process.
VideoControl* g_Current = nullptr;
std::unique_ptr<VideoBar> g_Bar;
VideoControl* g_BarOwner = nullptr;

Rnd::DrawRenderer& Gfx()
{
    return Rnd::GraphicsFacade::Gfx();
}

bool HasGraphics()
{
    return Rnd::GraphicsFacade::IsInstalled() && CGfxWrap::GetInstance() != nullptr;
}

std::string WithSlash(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder;
    return folder + "/";
}

// Slots given back by controls that went: the next control takes them, so that screens loaded
// again and again do not register ever more names.
std::vector<ImageResource_t>& FreeSlots()
{
    static std::vector<ImageResource_t> slots;
    return slots;
}

// An image slot that only this process's media controls use.
ImageResource_t NewImageSlot()
{
    ImageResource_t id = 0;
    if (!FreeSlots().empty()) {
        id = FreeSlots().back();
        FreeSlots().pop_back();
    } else {
        static uint64_t next = 0;
        id = CGUIResourceManager::Instance().RegisterDynamicImage(
            "halyard-media-picture:" + std::to_string(++next), false);
    }
    // The slot is filled with pixels directly, which no request of the resource manager sees:
    // the wrapper's table has to be grown for it here.
    CGUIResourceManager::Instance().EnsureImageSlot(id);
    return id;
}

CGUIImageData ImageOf(const WndExtras::Bitmap& bitmap)
{
    CGUIImageData image;
    image.width = static_cast<uint32_t>(bitmap.width);
    image.height = static_cast<uint32_t>(bitmap.height);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x)
            image.SetPixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y), bitmap.At(x, y));
    }
    return image;
}

} // namespace

std::optional<VideoRecord> VideoRecord::Parse(std::span<const uint8_t> body)
{
    if (body.size() < 9)
        return std::nullopt;
    VideoRecord record;
    std::memcpy(&record.videoIndex, body.data(), 4);
    std::memcpy(&record.colour, body.data() + 4, 4);
    record.flags = body[8];
    return record;
}

VideoControl::VideoControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                           const ItemHead& head, const VideoRecord& record, bool windowed)
    : ObjectControl(parent, host, RectOfHead(head), true, false, false), m_Runtime(runtime),
      m_VideoIndex(record.videoIndex), m_Colour(record.colour),
      m_StartMode((record.flags & AutoplayFlag) != 0 ? StartPlaying : StartStopped),
      m_Loop((record.flags & LoopFlag) != 0), m_MenuEnabled((record.flags & MenuFlag) != 0),
      m_Windowed(windowed)
{
    ApplyItemHead(head);
    Init(head.appearanceKind);
    m_Selection = std::make_unique<Tag::ValueFormatter>(
        Tag::Value::CreateString(std::string(), SelectionLength), 0);
    AttachTag(m_Selection->GetValue());
    try {
        m_Volume = m_Runtime.GetSystemValue(VolumeValueId);
    } catch (const std::exception&) {
        m_Volume = nullptr;
    }
    if (m_Volume != nullptr) {
        if (const ConfigurationAbs* configuration = m_Runtime.GetConfiguration())
            m_Volume->Set(static_cast<std::uint64_t>(configuration->GetAudioVolume()));
        AttachTag(m_Volume);
    }
}

VideoControl::VideoControl(CGUICompositeObject* parent, Runtime& runtime, const CGUIRect& rect,
                           uint16_t video, bool start)
    : ObjectControl(parent, nullptr, rect, true, false, false), m_Runtime(runtime),
      m_VideoIndex(video), m_Colour(0), m_StartMode(start ? StartPlaying : StartStopped),
      m_Loop(false), m_MenuEnabled(false), m_ClickAction(true), m_Windowed(true)
{
    Init(HelpAppearanceKind);
}

VideoControl* VideoControl::CreateHelp(CGUICompositeObject* parent, Runtime& runtime,
                                       const CGUIRect& rect, uint16_t video, bool start)
{
    // The help screen is built when it opens: its video opens with it.
    auto* control = new VideoControl(parent, runtime, rect, video, start);
    control->RestoreState();
    control->Activate();
    return control;
}

void VideoControl::Init(uint8_t appearanceKind)
{
    SetItemType(ItemType);
    SetAppearanceElement(
        CreateAppearanceElement(this, GetAppearanceSettings(), appearanceKind, false));
    m_VideoFolder = WithSlash(m_Runtime.GetProjectDirectory()) + "appl/vid/";
}

VideoControl::~VideoControl()
{
    Close();
    ReleaseImages();
    if (m_Selection)
        DetachTag(m_Selection->GetValue());
    if (m_Volume != nullptr)
        DetachTag(m_Volume);
    if (g_Current == this)
        g_Current = nullptr;
}

VideoBar* VideoControl::GetBar()
{
    return g_Bar.get();
}

VideoControl* VideoControl::GetCurrent()
{
    return g_Current;
}

bool VideoControl::OwnsBar() const
{
    return g_Bar && g_BarOwner == this;
}

uint16_t VideoControl::ContextKey() const
{
    // Two controls of the same item number share their remembered state.
    return static_cast<uint16_t>(GetItemNumber());
}

void VideoControl::UpdateGeometry()
{
    const float b = GetAppearanceElement() != nullptr ? GetAppearanceElement()->GetFrameWidth() : 0;
    CGUIRect inner(b, b, GetWidth() - b, GetHeight() - b);
    if (b > 0 && (inner.GetX1() > inner.GetX2() || inner.GetY1() > inner.GetY2())) {
        m_Inner.reset();
        return;
    }
    m_Inner = inner;
}

bool VideoControl::UpdateVideoRect()
{
    if (!m_Player || !m_Inner || m_Player->GetMediaKind() != VideoPlayer::Video)
        return false;
    int w = 0;
    int h = 0;
    if (!m_Player->GetVideoSize(w, h))
        return false;
    m_Player->FitToRect(0, 0, static_cast<int>(m_Inner->GetWidth()),
                        static_cast<int>(m_Inner->GetHeight()));
    const VideoPlayer::Rect fitted = m_Player->GetVideoRect();
    const float x = m_Inner->GetX1() + static_cast<float>(fitted.x);
    const float y = m_Inner->GetY1() + static_cast<float>(fitted.y);
    m_Window =
        CGUIRect(x, y, x + static_cast<float>(fitted.width), y + static_cast<float>(fitted.height));
    return true;
}

CGUIRect VideoControl::GetWindowRect() const
{
    if (!m_Window)
        return CGUIRect();
    const CGUIRect& w = *m_Window;
    return CGUIRect(GetAbsXPos() + w.GetX1(), GetAbsYPos() + w.GetY1(), GetAbsXPos() + w.GetX2(),
                    GetAbsYPos() + w.GetY2());
}

void VideoControl::ReportOpenFailure(VideoPlayer::OpenResult result, const std::string& path)
{
    if (result == VideoPlayer::OpenResult::NoCodec) {
        SystemMessage::PostError("Required codec's for video '" + path +
                                 "' not found. Please install codec's !");
    } else {
        SystemMessage::PostFileReadError(path);
    }
}

bool VideoControl::Reopen(bool rewind)
{
    m_Opened = false;
    if (m_FilePath.empty())
        return true;
    if (!m_Player || !m_Window)
        return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_FilePath, ec)) {
        SystemMessage::PostFileReadError(m_FilePath);
        m_FilePath.clear();
        return false;
    }
    m_HasFrame = false;
    const VideoPlayer::OpenResult result = m_Player->Open(m_FilePath);
    if (result != VideoPlayer::OpenResult::Opened) {
        ReportOpenFailure(result, m_FilePath);
        m_FilePath.clear();
        InvalidateArea();
        return false;
    }
    if (m_Inner)
        m_Window = *m_Inner;
    UpdateVideoRect();
    m_Player->SetLoop(m_Loop);
    if (rewind) {
        m_Position = 0;
        m_Player->SetPosition(0);
    }
    m_Opened = true;
    StartAnimationTimer(PollMs);
    InvalidateArea();
    return true;
}

void VideoControl::Activate()
{
    if (m_ActivationCount > 0) {
        --m_ActivationCount;
        if (m_ActivationCount > 0)
            return;
    }
    g_Current = this;
    UpdateGeometry();
    if (m_Windowed && !m_Window && m_Inner)
        m_Window = *m_Inner;
    if (!m_Windowed)
        return;
    if (!m_Player) {
        m_Player = std::make_unique<VideoPlayer>();
        if (m_Volume != nullptr)
            ApplyVolume(*m_Volume);
    }
    if (m_MenuEnabled && !g_Bar) {
        g_Bar = std::make_unique<VideoBar>(3, m_Player.get());
        g_Bar->AddButton(VideoBar::RewindButton);
        g_Bar->AddButton(VideoBar::PlayPauseButton);
        g_Bar->AddButton(VideoBar::LoopButton);
        g_BarOwner = this;
    }
    if (Reopen(false) && !IsInvisible())
        Show();
}

void VideoControl::Show()
{
    if (!m_Player || !m_Window || !m_Hidden)
        return;
    if (m_Opened) {
        m_Player->SetPosition(m_Position);
        RestoreStartMode();
    }
    m_Hidden = false;
    InvalidateArea();
}

void VideoControl::Hide()
{
    if (!m_Player || !m_Window || m_Hidden)
        return;
    if (m_Opened) {
        m_StartMode = static_cast<uint32_t>(m_Player->GetState());
        m_Position = m_Player->GetPosition();
        m_Player->Pause();
    }
    m_Hidden = true;
    InvalidateArea();
}

void VideoControl::RestoreStartMode()
{
    switch (m_StartMode) {
    case StartStopped:
        m_Player->Stop();
        break;
    case StartPlaying:
        m_Player->Play();
        break;
    case StartPaused:
        m_Player->Pause();
        break;
    default:
        break;
    }
}

void VideoControl::Start()
{
    if (!m_Player || !m_Window || !m_Player->IsOpen())
        return;
    const int state = m_Player->GetState();
    if (m_Player->IsAtEnd() || m_Player->GetPosition() == m_Player->GetDuration()) {
        if (state == VideoPlayer::Playing && !m_Player->IsAtEnd())
            return;
        m_Player->Rewind();
        m_Position = 0;
    } else if (state == VideoPlayer::Playing) {
        return;
    } else if (state == VideoPlayer::Stopped) {
        m_Player->Rewind();
    }
    m_Player->SetPosition(m_Position);
    m_Player->Play();
    InvalidateArea();
}

void VideoControl::Stop()
{
    if (!m_Player || !m_Window || !m_Player->IsOpen() ||
        m_Player->GetState() != VideoPlayer::Playing)
        return;
    m_Position = 0;
    m_Player->Stop();
    InvalidateArea();
}

void VideoControl::Pause()
{
    if (!m_Player || !m_Window || m_Player->GetState() != VideoPlayer::Playing)
        return;
    m_Player->Pause();
    m_Position = m_Player->GetPosition();
    InvalidateArea();
}

void VideoControl::LoadVideo(const std::string& path)
{
    m_FilePath = path;
    Reopen(true);
    if (m_Player && m_Player->IsOpen())
        RestoreStartMode();
}

void VideoControl::SetVideoFolder(const std::string& folder)
{
    m_VideoFolder = WithSlash(folder);
}

void VideoControl::SetFileName(const std::string& name)
{
    m_FilePath = WithSlash(m_VideoFolder) + name;
}

Tag::ValueFormatter* VideoControl::SelectVideo()
{
    if (!m_Selection)
        return nullptr;
    DetachTag(m_Selection->GetValue());
    AttachTag(m_Selection->GetValue());
    m_Selection->GetValue()->Set(std::string());
    return m_Selection.get();
}

void VideoControl::ShowMenu(bool show)
{
    if (!g_Bar || !m_Window || !OwnsBar())
        return;
    if (show) {
        const auto w = static_cast<int32_t>(m_Window->GetWidth());
        const auto h = static_cast<int32_t>(m_Window->GetHeight());
        if (g_Bar->GetWidth() >= w || h <= VideoBar::Height) {
            SystemMessage::PostError(TooSmallText);
            return;
        }
        const bool audioOnly = m_Player && m_Player->GetMediaKind() == VideoPlayer::AudioOnly;
        g_Bar->Show(true, audioOnly, CGUITimer::GetTime());
        m_LastBarPaint = CGUITimer::GetTime();
    } else {
        g_Bar->Show(false, false, CGUITimer::GetTime());
    }
    InvalidateArea();
}

void VideoControl::Close()
{
    Hide();
    StopAnimationTimer();
    m_Window.reset();
    if (g_Bar) {
        g_Bar.reset();
        g_BarOwner = nullptr;
    }
    if (m_Player) {
        m_Player->Close();
        m_Player.reset();
    }
    m_Opened = false;
    m_HasFrame = false;
    if (g_Current == this)
        g_Current = nullptr;
    ++m_ActivationCount;
}

void VideoControl::SaveStateAndClose()
{
    if (m_Player) {
        const int state =
            m_Hidden || !m_Opened ? static_cast<int>(m_StartMode) : m_Player->GetState();
        const uint32_t position = m_Hidden || !m_Opened ? m_Position : m_Player->GetPosition();
        m_Runtime.StoreControlState(ContextKey(), m_FilePath, position, state);
    }
    Close();
}

void VideoControl::RestoreState()
{
    std::string path;
    uint32_t position = 0;
    int state = 0;
    if (m_Runtime.LoadControlState(ContextKey(), path, position, state)) {
        m_FilePath = path;
        m_Position = position;
        m_StartMode = static_cast<uint32_t>(state);
    }
    if (m_FilePath.empty())
        m_FilePath = m_VideoFolder + m_Runtime.GetVideoName(m_VideoIndex);
}

void VideoControl::ExtraHook()
{
    // The help screen's video is in no screen's registry: shown again after it was hidden, it
    // opens itself.
    if (m_ClickAction && m_ActivationCount == 0)
        return;
    RestoreState();
    if (m_ClickAction)
        Activate();
}

void VideoControl::ApplyVolume(Tag::Value& value)
{
    const double number = value.AsDouble();
    const auto volume = static_cast<uint32_t>(std::clamp(number, 0.0, 255.0));
    if (m_Player)
        m_Player->SetVolume(volume);
    if (ConfigurationAbs* configuration = m_Runtime.GetConfiguration())
        configuration->SetAudioVolume(volume);
}

void VideoControl::OnValueChanged(DataModel::DataAbs* changed)
{
    if (m_Selection && changed != nullptr && changed == m_Selection->GetValue()->GetData()) {
        SetFileName(m_Selection->GetValue()->ToText());
        Reopen(true);
    }
    if (m_Volume != nullptr && changed != nullptr && changed == m_Volume->GetData())
        ApplyVolume(*m_Volume);
    const CGUIRect before = GetRelRect();
    const bool wasHidden = IsInvisible();
    ControlBase::OnValueChanged(changed);
    if (!(GetRelRect() == before) && m_Player && m_Window) {
        UpdateGeometry();
        if (m_Inner)
            m_Window = *m_Inner;
        UpdateVideoRect();
        InvalidateArea();
    }
    if (IsInvisible() != wasHidden) {
        if (IsInvisible())
            Hide();
        else
            Show();
    }
}

void VideoControl::Command(int32_t command, int32_t argument)
{
    if (!m_Player)
        return;
    switch (command) {
    case VideoBar::Rewind:
        m_Player->Rewind();
        break;
    case VideoBar::PlayPause:
        if (argument == 0)
            m_Player->Play();
        else if (argument == 1)
            m_Player->Pause();
        else if (argument == 3)
            m_Player->TogglePause();
        break;
    case VideoBar::Loop:
        if (argument == 0 || argument == 1)
            m_Loop = argument == 1;
        else if (argument == 3)
            m_Loop = !m_Player->GetLoop();
        m_Player->SetLoop(m_Loop);
        break;
    default:
        break;
    }
    InvalidateArea();
}

std::optional<std::pair<int32_t, int32_t>> VideoControl::GetBarOrigin() const
{
    if (!OwnsBar() || !g_Bar->IsVisible() || !m_Window)
        return std::nullopt;
    const CGUIRect window = GetWindowRect();
    const auto width = static_cast<int32_t>(window.GetWidth());
    const auto height = static_cast<int32_t>(window.GetHeight());
    return std::make_pair(static_cast<int32_t>(window.GetX1()) +
                              VideoBar::LeftIn(width, g_Bar->GetWidth()),
                          static_cast<int32_t>(window.GetY1()) + VideoBar::TopIn(height));
}

bool VideoControl::DoButtonDown(float x, float y)
{
    if (const auto origin = GetBarOrigin()) {
        const int32_t bx = static_cast<int32_t>(x) - origin->first;
        const int32_t by = static_cast<int32_t>(y) - origin->second;
        if (bx >= 0 && by >= 0 && bx < g_Bar->GetWidth() && by < VideoBar::Height) {
            g_Bar->Touch(CGUITimer::GetTime());
            if (const auto target = g_Bar->ButtonDown(bx, by, m_Player->GetDuration()))
                m_Player->SetPosition(*target);
            InvalidateArea();
            return true;
        }
    }
    if (m_ClickAction && m_Window && GetWindowRect().Contains(x, y)) {
        if (RunnerGUI* runner = RunnerGUI::Instance()) {
            if (RootVisualizationAbs* root = runner->GetRootVisualization())
                root->CloseAllPopups();
        }
        return true;
    }
    return m_Window.has_value();
}

bool VideoControl::DoButtonUp(float x, float y)
{
    if (const auto origin = GetBarOrigin()) {
        const int32_t bx = static_cast<int32_t>(x) - origin->first;
        const int32_t by = static_cast<int32_t>(y) - origin->second;
        if ((bx >= 0 && by >= 0 && bx < g_Bar->GetWidth() && by < VideoBar::Height) ||
            g_Bar->IsDragging()) {
            g_Bar->Touch(CGUITimer::GetTime());
            for (const int32_t command : g_Bar->ButtonUp(bx, by))
                Command(command, 3);
            InvalidateArea();
            return true;
        }
    }
    if (!m_Window || !GetWindowRect().Contains(x, y))
        return false;
    InvalidateArea();
    if (OwnsBar())
        ShowMenu(!g_Bar->IsVisible());
    return true;
}

bool VideoControl::DoMouseMove(float x, float y)
{
    const auto origin = GetBarOrigin();
    if (!origin)
        return false;
    const int32_t bx = static_cast<int32_t>(x) - origin->first;
    const int32_t by = static_cast<int32_t>(y) - origin->second;
    if (const auto target = g_Bar->Move(bx, by, m_Player->GetDuration()))
        m_Player->SetPosition(*target);
    g_Bar->Touch(CGUITimer::GetTime());
    InvalidateArea();
    return true;
}

bool VideoControl::DoDrag(float, float, float x, float y)
{
    return DoMouseMove(x, y);
}

void VideoControl::DoAnimate(uint32_t)
{
    Poll();
}

void VideoControl::Poll()
{
    if (!m_Player || !m_Player->IsOpen())
        return;
    const VideoPlayer::Event event = m_Player->HandleEvents();
    if (event != VideoPlayer::Event::None) {
        const std::string path = m_FilePath;
        m_Player->Release();
        m_Opened = false;
        m_HasFrame = false;
        ReportOpenFailure(event == VideoPlayer::Event::NoCodec ? VideoPlayer::OpenResult::NoCodec
                                                               : VideoPlayer::OpenResult::Failed,
                          path);
        m_FilePath.clear();
        InvalidateArea();
        return;
    }
    CGUIImageData frame;
    if (!m_Hidden && m_Player->TakeFrame(frame)) {
        Upload(frame);
        InvalidateArea();
    }
    const uint32_t now = CGUITimer::GetTime();
    if (OwnsBar() && g_Bar->IsVisible()) {
        if (g_Bar->Tick(now) || now - m_LastBarPaint >= VideoBar::RepaintMs) {
            m_LastBarPaint = now;
            InvalidateArea();
        }
    }
}

void VideoControl::Upload(const CGUIImageData& frame)
{
    if (!HasGraphics())
        return;
    if (m_Frame == 0)
        m_Frame = NewImageSlot();
    m_HasFrame = CGfxWrap::GetInstance()->LoadImg(frame, m_Frame);
    ++m_Uploads;
}

ImageResource_t VideoControl::ButtonImage(const WndExtras::BitmapHandle& bitmap)
{
    if (!bitmap || !HasGraphics())
        return 0;
    const auto found = m_ButtonImages.find(bitmap.get());
    if (found != m_ButtonImages.end())
        return found->second;
    const ImageResource_t id = NewImageSlot();
    CGfxWrap::GetInstance()->LoadImg(ImageOf(*bitmap), id);
    m_ButtonImages.emplace(bitmap.get(), id);
    return id;
}

void VideoControl::ReleaseImages()
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    const auto release = [gfx](ImageResource_t id) {
        if (gfx != nullptr && gfx->IsValidImageId(id))
            gfx->UnloadImg(id);
        FreeSlots().push_back(id);
    };
    if (m_Frame != 0)
        release(m_Frame);
    for (const auto& [bitmap, id] : m_ButtonImages)
        release(id);
    m_Frame = 0;
    m_ButtonImages.clear();
    m_HasFrame = false;
}

void VideoControl::DrawBar(int32_t left, int32_t top)
{
    const auto l = static_cast<float>(left);
    const auto t = static_cast<float>(top);
    const int32_t width = g_Bar->GetWidth();
    Gfx().DrawFilledRect(l, t, l + static_cast<float>(width), t + VideoBar::Height, BarColour, 0);
    for (const auto& button : g_Bar->GetButtons()) {
        const WndExtras::Rect rect = button->GetRect();
        if (const ImageResource_t id = ButtonImage(button->GetBitmap())) {
            Gfx().BlitImg(id, l + static_cast<float>(rect.left), t + static_cast<float>(rect.top),
                          static_cast<float>(rect.right - rect.left),
                          static_cast<float>(rect.bottom - rect.top), true, 255);
        }
    }
    if (!m_Player || !m_Player->IsOpen())
        return;
    const uint32_t duration = m_Player->GetDuration();
    const uint32_t position = std::min(m_Player->GetPosition(), duration);
    const auto [positionText, durationText] = FormatMediaTimes(position, duration);
    Rnd::TextRenderer& fnt = Rnd::GraphicsFacade::Fnt();
    fnt.Text(l + 10, t + 20, positionText, FNT_DEFAULT, TextColour);
    float w = 0;
    float h = 0;
    fnt.GetTextExtent(durationText, w, h, FNT_DEFAULT);
    fnt.Text(l + static_cast<float>(width) - 10 - w, t + 20, durationText, FNT_DEFAULT, TextColour);
    Gfx().DrawRect(l + 10, t + 10, l + static_cast<float>(width) - 10, t + 20, FrameColour, 1);
    if (const auto right = g_Bar->FillRight(position, duration))
        Gfx().DrawFilledRect(l + 11, t + 11, l + static_cast<float>(*right), t + 19,
                             VideoBar::SeekColour, 0);
}

bool VideoControl::DoDraw()
{
    if (!m_Inner)
        UpdateGeometry();
    if (m_Inner) {
        const float x = GetAbsXPos();
        const float y = GetAbsYPos();
        Gfx().DrawFilledRect(x + m_Inner->GetX1(), y + m_Inner->GetY1(), x + m_Inner->GetX2(),
                             y + m_Inner->GetY2(), m_Colour | FullOpacity, 0);
        if (m_HasFrame && !m_Hidden && m_Window)
            Gfx().BlitImgRect(m_Frame, GetWindowRect(), true, 255);
    }
    Draw();
    if (const auto origin = GetBarOrigin())
        DrawBar(origin->first, origin->second);
    return true;
}

} // namespace Controls
