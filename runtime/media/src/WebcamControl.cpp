/*
 * Shows the pictures of a network camera in a control, with a badge for running or stopped. A
 * worker fetches the pictures and reports through a small target object; its answers settle the
 * running and busy flags, replay a start or stop that had to wait, and put the picture on show.
 * Drawing a new picture is what asks the worker for the next one, so the camera is read no faster
 * than the screen is drawn. Address, credentials and refresh time come from fixed values or from
 * tags, whose changes restart the stream or adjust its pace. Hiding the control closes the worker,
 * and showing it again resumes a stream that was wanted.
 */
#include <media/WebcamControl.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>
#include <controls/DrawFilter.h>
#include <controls/Element.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <logger/Logger.h>
#include <render/Geometry.h>
#include <render/GraphicsFacade.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>

#include <kit/GUIResourceManager.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Controls {

namespace {

// Copies the bytes because the offset need not be aligned for a 32-bit read. There is no bounds
// check; Parse tests the size beforehand.
uint32_t ReadU32(std::span<const uint8_t> body, std::size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, body.data() + offset, 4);
    return value;
}

// Seconds times 1000, truncated toward zero; nothing negative or beyond the range.
uint32_t Milliseconds(double seconds)
{
    const double ms = seconds * 1000.0;
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(ms > 0))
        return 0;
    // Checked before the cast, since converting a double beyond the target's range is undefined.
    if (ms >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(ms);
}

constexpr uint32_t DefaultTimeoutSeconds = 10;

// One new camera picture a loop turn, whichever camera it comes from: pictures of several
// cameras that arrive together would otherwise all be uploaded in one frame and hold it up. The
// turn ends when the call posted by the picture that took it has run (or has been dropped).
struct PictureTurn
{
    // Numbers the turn rather than the control, so the release of an earlier turn cannot free a
    // later one.
    uint64_t holder = 0; // 0 while free
    uint64_t last = 0;
};
// Shared by the webcam controls of the process and without a lock, so code that touches it has to
// stay on one thread.
PictureTurn g_PictureTurn;

KitImageMemory& FrameMemory()
{
    static KitImageMemory memory(0, [] {});
    return memory;
}

Media::WebcamAccess::Settings AccessSettings(Runtime& runtime)
{
    Media::WebcamAccess::Settings settings;
    // A missing configuration counts as 0 and so ends up with the default, 10 s or 10,000 ms for
    // both limits.
    const ConfigurationAbs* configuration = runtime.GetConfiguration();
    uint32_t seconds = configuration != nullptr ? configuration->GetWebcamTimeout() : 0;
    // No limit at all would fail every stream at its first pause.
    if (seconds == 0)
        seconds = DefaultTimeoutSeconds;
    // Widened before multiplying: 5,000,000 s times 1000 no longer fits 32 bits.
    const std::chrono::milliseconds limit(static_cast<int64_t>(seconds) * 1000);
    settings.limits.connect = limit;
    settings.limits.stall = limit;
    settings.dataDirectory = runtime.GetDataDirectory();
    return settings;
}

} // namespace

// What the worker's answers reach: only while the control lives.
class WebcamControl::State final : public Media::WebcamTargetAbs
{
public:
    explicit State(WebcamControl& control) : m_Control(control) {}
    void Notify(bool hasImage, bool failed, bool clearImage, const std::string& file) override
    {
        m_Control.Notify(hasImage, failed, clearImage, file);
    }
    void RegisterImage(const std::string& file) override { m_Control.RegisterImage(file); }
    void TakePicture(CGUIImageData&& picture) override
    {
        m_Control.TakePicture(std::move(picture));
    }
    void StopAfterFailure() override { m_Control.Stop(AfterFailure); }
    // Not part of the target interface: calls the control posts to itself come in here through a
    // weak pointer.
    void ShowPicture(uint64_t serial) { m_Control.ShowPicture(serial); }

private:
    // A plain reference, valid because the control drops its State first thing in its destructor.
    WebcamControl& m_Control;
};

// Reads fixed offsets and ignores bytes 2 and 3 and whatever follows offset 23. The four
// references stay raw, since the options decide later whether each is a tag or a fixed value.
std::optional<WebcamRecord> WebcamRecord::Parse(std::span<const uint8_t> body)
{
    if (body.size() < Size)
        return std::nullopt;
    WebcamRecord record;
    record.options = body[0];
    record.display = body[1];
    record.displayValue = ReadU32(body, 4);
    record.url = ReadU32(body, 8);
    record.refresh = ReadU32(body, 12);
    record.userName = ReadU32(body, 16);
    record.password = ReadU32(body, 20);
    return record;
}

// Members are initialised in the order of their declaration, so m_Poster has to be declared before
// m_Worker: it copies the poster, which the worker then takes by move.
WebcamControl::WebcamControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                             Runtime& runtime, const ItemHead& head, const WebcamRecord& record,
                             Media::GuiPoster poster)
    : ObjectControl(parent, host, RectOfHead(head), false, false, false), m_Runtime(runtime),
      m_Poster(poster),
      m_Worker(std::make_unique<Media::WebcamWorker>(std::move(poster), AccessSettings(runtime))),
      m_State(std::make_shared<State>(*this)),
      m_InsertCredentials((record.options & WebcamRecord::InsertCredentials) != 0),
      m_Autostart((record.options & WebcamRecord::Autostart) != 0)
{
    ApplyItemHead(head);
    SetItemType(ItemType);
    SetAppearanceElement(
        CreateAppearanceElement(this, GetAppearanceSettings(), head.appearanceKind, false));
    ImageSettings settings;
    settings.options = record.display;
    settings.background = record.displayValue;
    settings.fitMode = PlaceFitted;
    auto image = std::make_unique<ImageElement>(this, GetAppearanceElement(), settings);
    image->SetCheckPending(true);
    // The plain pointer is taken before ownership moves to the control's elements, and is used
    // from then on.
    m_Image = image.get();
    AddStateElement(std::move(image));

    m_UrlTag = Bind(record, WebcamRecord::UrlFromTag, record.url);
    m_UrlText = TextOf(m_UrlTag, record.url);
    m_UserTag = Bind(record, WebcamRecord::UserFromTag, record.userName);
    m_UserName = TextOf(m_UserTag, record.userName);
    m_PasswordTag = Bind(record, WebcamRecord::PasswordFromTag, record.password);
    m_Password = TextOf(m_PasswordTag, record.password);
    m_RefreshTag = Bind(record, WebcamRecord::RefreshFromTag, record.refresh);
    if (m_RefreshTag != nullptr) {
        m_RefreshTimeMs = RefreshFromTag();
    } else {
        // A fixed refresh time is stored as the bits of a float in seconds, not as an integer: 2.5
        // comes out as 2500 ms.
        float seconds = 0;
        std::memcpy(&seconds, &record.refresh, 4);
        m_RefreshTimeMs = Milliseconds(static_cast<double>(seconds));
    }
    m_CaptureName = std::make_unique<Tag::ValueFormatter>(
        Tag::Value::CreateString(std::string(), CaptureNameLength), 0);
    // Comes after the texts are read, because the address is put together from them.
    BuildUrl();
    m_Worker->ChangeRefreshTime(m_RefreshTimeMs);
}

WebcamControl::~WebcamControl()
{
    // Answers still on their way find no control from here on.
    m_State.reset();
    m_Worker.reset();
    for (Tag::Value* value : {m_UrlTag, m_RefreshTag, m_UserTag, m_PasswordTag}) {
        if (value != nullptr)
            DetachTag(value);
    }
    // Attached by CaptureAsImage alone, so it is detached only if that was called.
    if (m_CaptureObserved)
        DetachTag(m_CaptureName->GetValue());
}

// Null means the reference is a fixed value; TextOf then takes it as a text id, and OnValueChanged
// finds no tag to match.
Tag::Value* WebcamControl::Bind(const WebcamRecord& record, uint8_t option, uint32_t reference)
{
    if (!record.FromTag(option, reference))
        return nullptr;
    return AttachTagById(static_cast<int32_t>(reference));
}

std::string WebcamControl::TextOf(Tag::Value* value, uint32_t textId) const
{
    if (value != nullptr)
        return value->ToText();
    return m_Runtime.GetText(textId);
}

// Needs a bound refresh tag; both callers check for one first.
uint32_t WebcamControl::RefreshFromTag() const
{
    return Milliseconds(m_RefreshTag->AsDouble());
}

void WebcamControl::BuildUrl()
{
    if (!m_InsertCredentials) {
        m_Url = m_UrlText;
        return;
    }
    // Reached only when credentials are to be inserted; an empty password is let through, an empty
    // user name is not.
    if (m_UserName.empty()) {
        SystemMessage::PostByNumber(30, "Authentication failed: Username and/or password wrong",
                                    false);
        return;
    }
    // Upper case lets "Https" pass as well. Without "://" the whole text becomes the scheme, so a
    // bare "http" would be accepted if the separator were not tested separately below.
    std::string scheme = m_UrlText.substr(0, m_UrlText.find("://"));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Credentials travel encrypted as well as in the clear: https takes them too.
    if (m_UrlText.find("://") == std::string::npos || (scheme != "HTTP" && scheme != "HTTPS")) {
        SystemMessage::PostFileReadError(m_UrlText);
        return;
    }
    m_Url = Media::InsertCredentials(m_UrlText, m_UserName, m_Password);
}

// Works only from rest. While a stream runs or an answer is due, a Remembered start is noted for
// Notify to replay and another kind is dropped. m_Busy then stays set until the worker answers.
void WebcamControl::Start(int kind)
{
    if (m_Running || m_Busy) {
        if (kind == Remembered)
            m_PendingStart = true;
        return;
    }
    HALYARD_LOG(kc::Logger::Log::Debug, Channel) << "Start Webcam\n";
    m_Running = true;
    m_Wanted = true;
    m_Busy = true;
    m_PendingStart = false;
    m_Worker->Start(ObjectId(), m_Url);
    ++m_Asked;
    InvalidateArea();
}

// The mirror of Start: it needs a running stream that is not busy, and otherwise notes a
// Remembered stop. After a failure it goes through in any state and cancels a noted start, so the
// stream does not come straight back.
void WebcamControl::Stop(int kind)
{
    if (kind == AfterFailure) {
        m_PendingStart = false;
    } else if (!m_Running || m_Busy) {
        if (kind == Remembered)
            m_PendingStop = true;
        return;
    }
    HALYARD_LOG(kc::Logger::Log::Debug, Channel) << "Stop Webcam\n";
    m_Running = false;
    m_Wanted = false;
    m_Busy = true;
    m_PendingStop = false;
    m_Worker->Stop();
    InvalidateArea();
}

// With a running, idle stream the stop goes out at once and sets m_Busy, so the start is noted.
// The worker's answer without an image then lets Notify start again, by now with the new address.
void WebcamControl::Restart()
{
    if (m_Autostart || m_Wanted || m_Running) {
        Stop(Remembered);
        Start(Remembered);
    }
}

void WebcamControl::Capture(const std::string& fileName)
{
    if (m_HasImage)
        m_Worker->Capture(fileName);
}

// Adds a separator only where one is missing: "shots" and "a.png" give "shots/a.png", while an
// empty directory leaves the name as it is.
void WebcamControl::CaptureFromValue(const std::string& name)
{
    if (!m_HasImage)
        return;
    std::string directory = m_CaptureDirectory;
    if (!directory.empty() && directory.back() != '/' && directory.back() != '\\')
        directory += '/';
    m_Worker->Capture(directory + name);
}

// The first call attaches the value, so that a name written to it later reaches OnValueChanged and
// triggers the capture. The flag keeps it to one attachment, matching the single detach in the
// destructor.
Tag::ValueFormatter* WebcamControl::CaptureAsImage()
{
    if (!m_CaptureObserved) {
        AttachTag(m_CaptureName->GetValue());
        m_CaptureObserved = true;
    }
    m_CaptureName->GetValue()->Set(std::string());
    return m_CaptureName.get();
}

void WebcamControl::Notify(bool hasImage, bool failed, bool clearImage, const std::string& fileName)
{
    if (failed) {
        m_PendingStop = false;
        m_PendingStart = false;
        m_Busy = false;
    } else if (m_PendingStop) {
        if (hasImage)
            m_Busy = false;
        Stop(Plain);
    } else if (m_PendingStart) {
        if (!hasImage)
            m_Busy = false;
        Start(Plain);
    } else {
        m_Busy = false;
    }
    if (m_Image == nullptr)
        return;
    // m_Busy can be set again by the Stop or Start above, and then the memory check is skipped. A
    // refusal leaves m_HasImage and the picture on show as they were.
    if (hasImage && !m_Busy && !CheckImageMemory(*m_Image, FrameMemory(), fileName))
        return;
    // Any answer replaces a picture still waiting for its turn.
    ++m_PictureSerial;
    m_HasImage = hasImage;
    // An ordinary new picture queues for its turn. Clearing and failures are applied at once, with
    // image 0, so they do not wait behind other cameras.
    if (m_ImageId != 0 && hasImage && !clearImage && !failed) {
        ShowPicture(m_PictureSerial);
    } else {
        if (m_ImageId != 0) {
            m_Image->SetImage(clearImage || failed ? 0 : static_cast<int32_t>(m_ImageId), true);
            m_NewImageShown = true;
        }
        if (hasImage)
            ++m_Shown;
    }
    HALYARD_LOG(kc::Logger::Log::Debug, Channel)
        << "Notified: hasImage=" << (hasImage ? 1 : 0) << " \n";
    InvalidateArea();
}

// If cameras A and B answer together, A takes turn 1 and posts its release, while B finds the
// holder set and posts itself. Once the release has run, B takes turn 2. Without a poster the
// picture is shown directly.
void WebcamControl::ShowPicture(uint64_t serial)
{
    // A newer answer or hiding the control has raised the serial, so this picture is out of date.
    if (serial != m_PictureSerial || m_Image == nullptr)
        return;
    if (m_Poster) {
        if (g_PictureTurn.holder != 0) {
            // Holds the control weakly: it may be destroyed before the call runs, and the retry
            // then ends by itself.
            m_Poster([state = std::weak_ptr<State>(m_State), serial] {
                if (const std::shared_ptr<State> control = state.lock())
                    control->ShowPicture(serial);
            });
            return;
        }
        const uint64_t turn = ++g_PictureTurn.last;
        g_PictureTurn.holder = turn;
        // The pointer is null, but the deleter still runs when the last copy goes. That frees the
        // turn even if the posted call is destroyed without having run.
        std::shared_ptr<void> release(nullptr, [turn](void*) {
            if (g_PictureTurn.holder == turn)
                g_PictureTurn.holder = 0;
        });
        m_Poster([release]() mutable { release.reset(); });
    }
    m_Image->SetImage(static_cast<int32_t>(m_ImageId), true);
    m_NewImageShown = true;
    ++m_Shown;
    InvalidateArea();
}

// Registers once; later pictures reuse the same id, so their file names are not looked at.
void WebcamControl::RegisterImage(const std::string& fileName)
{
    if (m_ImageId == 0)
        m_ImageId =
            static_cast<uint32_t>(CGUIResourceManager::Instance().RegisterTemporaryImage(fileName));
}

// Pictures are dropped until RegisterImage has supplied an id.
void WebcamControl::TakePicture(CGUIImageData&& picture)
{
    if (m_ImageId != 0)
        CGUIResourceManager::Instance().SupplyDecodedImage(static_cast<ImageResource_t>(m_ImageId),
                                                           std::move(picture));
}

// The worker gets its target before a start can produce answers. m_Wanted outlasts hiding, so a
// stream that ran before is resumed even without autostart.
void WebcamControl::OnScreenNotifyHook()
{
    m_Worker->Init(m_State);
    if (m_Autostart || m_Wanted) {
        Stop(Plain);
        Start(Plain);
    }
}

void WebcamControl::OnScreenHiddenHook()
{
    m_Worker->Close();
    // Invalidates a picture still waiting for its turn. The flags below are reset by hand, so that
    // the next showing begins from rest; m_ImageId is kept for reuse.
    ++m_PictureSerial;
    if (m_ImageId != 0)
        CGUIResourceManager::Instance().ForgetDecodedImage(static_cast<ImageResource_t>(m_ImageId));
    m_HasImage = false;
    m_Busy = false;
    m_Running = false;
}

void WebcamControl::OnValueChanged(DataModel::DataAbs* changed)
{
    // Compares the data object behind a tag. A fixed value has no tag and so cannot match.
    const auto is = [changed](Tag::Value* value) {
        return value != nullptr && changed != nullptr && value->GetData() == changed;
    };
    if (is(m_UrlTag)) {
        if (m_Image != nullptr)
            m_Image->SetCheckPending(true);
        m_UrlText = m_UrlTag->ToText();
        BuildUrl();
        Restart();
    } else if (is(m_UserTag) || is(m_PasswordTag)) {
        (is(m_UserTag) ? m_UserName : m_Password) =
            (is(m_UserTag) ? m_UserTag : m_PasswordTag)->ToText();
        BuildUrl();
        Restart();
    } else if (is(m_RefreshTag)) {
        // A new refresh time goes to the worker directly, without a restart of the stream.
        m_RefreshTimeMs = RefreshFromTag();
        m_Worker->ChangeRefreshTime(m_RefreshTimeMs);
    } else if (m_CaptureObserved && is(m_CaptureName->GetValue())) {
        CaptureFromValue(m_CaptureName->GetValue()->ToText());
    }
    ControlBase::OnValueChanged(changed);
}

// In the control's own coordinates, at the lower right inside the frame: 100 by 80 with a frame of
// 2 gives 80, 60 to 98, 78. A width of 20 with that frame leaves 16, too little for a badge.
std::optional<CGUIRect> WebcamControl::GetBadgeRect() const
{
    const float b = GetAppearanceElement() != nullptr ? GetAppearanceElement()->GetFrameWidth() : 0;
    const float right = GetWidth() - b;
    const float bottom = GetHeight() - b;
    // Nothing but the picture in a control of 18 pixels or less inside its frame.
    if (right - b <= BadgeSize || bottom - b <= BadgeSize)
        return std::nullopt;
    return CGUIRect(right - BadgeSize, bottom - BadgeSize, right, bottom);
}

bool WebcamControl::DoDraw()
{
    if (!NeedsDrawing(*this))
        return false;
    bool drew = Draw();
    const std::optional<CGUIRect> badge = GetBadgeRect();
    if (badge && Rnd::GraphicsFacade::IsInstalled()) {
        Rnd::DrawRenderer& gfx = Rnd::GraphicsFacade::Gfx();
        const float x = GetAbsXPos();
        const float y = GetAbsYPos();
        const CGUIRect square(x + badge->GetX1(), y + badge->GetY1(), x + badge->GetX2(),
                              y + badge->GetY2());
        Graphics::DrawRectangle(gfx, square, BadgeColour, 1);
        if (m_Busy) {
            const auto busy = static_cast<ImageResource_t>(m_Runtime.GetSystemImageId(BusyImage));
            if (busy != 0) {
                CGUIResourceManager::Instance().RequestImageResource(busy);
                // At most 32 pixels and never larger than the control, centred: in 100 by 80 it
                // sits at 34, 24.
                const float side = std::min({32.0f, GetWidth(), GetHeight()});
                gfx.BlitImg(busy, x + (GetWidth() - side) / 2, y + (GetHeight() - side) / 2, side,
                            side, true, 255);
            }
        }
        if (m_Running) {
            // A triangle pointing right while running, two upright bars otherwise. With 4 pixels
            // off each side of the 18, 10 remain, which bars at 0 to 4 and 6 to 10 fill exactly.
            const CGUIRect t(square.GetX1() + 3, square.GetY1() + 3, square.GetX2() - 3,
                             square.GetY2() - 3);
            const Rnd::Point points[3] = {{t.GetX1(), t.GetY1()},
                                          {t.GetX1(), t.GetY2()},
                                          {t.GetX2(), (t.GetY1() + t.GetY2()) / 2}};
            gfx.DrawPolygon(t, points, 3, 1, SymbolColour, SymbolColour);
        } else {
            const CGUIRect bars(square.GetX1() + 4, square.GetY1() + 4, square.GetX2() - 4,
                                square.GetY2() - 4);
            Graphics::DrawRectangle(
                gfx, CGUIRect(bars.GetX1(), bars.GetY1(), bars.GetX1() + 4, bars.GetY2()),
                SymbolColour, 1);
            Graphics::DrawRectangle(
                gfx, CGUIRect(bars.GetX1() + 6, bars.GetY1(), bars.GetX1() + 10, bars.GetY2()),
                SymbolColour, 1);
        }
        drew = true;
    }
    // Asks for the next picture only once this one has been drawn. The early return above skips
    // this, so the request waits for a pass that does draw.
    if (m_NewImageShown) {
        m_Worker->NextRequest();
        ++m_Asked;
        m_NewImageShown = false;
    }
    return drew;
}

} // namespace Controls
