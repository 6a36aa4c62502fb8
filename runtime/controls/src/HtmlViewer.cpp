/*
 * Shows a web page inside a control by painting the pictures that an HtmlPageHelper delivers and
 * forwarding pointer and key input to it. SetShown starts the helper and drops it; other paths
 * such as screen changes, visibility, new geometry and destruction lead there. Loading is driven
 * by drawing: StepDrawState moves on one step per draw and navigates once the helper has said
 * whether it is sandboxed. Helper news arrives on a reader thread, which only queues a command,
 * and PollHelper then handles it on the GUI thread. Until a picture of the page exists, the area
 * is white.
 */
#include <controls/HtmlViewer.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>

#include <app/Runtime.h>
#include <logger/Logger.h>
#include <render/GraphicsFacade.h>
#include <services/DeferredCallQueue.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <kit/GUICommand.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrap.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace Controls {

namespace {

constexpr const char* Channel = "HtmlViewer";
constexpr uint32_t White = 0xFFFFFFFFu;
constexpr const char* FileScheme = "file:///";
constexpr int UpdateHtmlViewerCall = 7;

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Whether the existing path lies in the directory, both with their links resolved.
bool Inside(const std::filesystem::path& path, const std::string& directory)
{
    // A directory that is not set contains nothing.
    if (directory.empty())
        return false;
    std::error_code error;
    const std::filesystem::path root = std::filesystem::canonical(directory, error);
    if (error)
        return false;
    auto rootPart = root.begin();
    auto part = path.begin();
    // Compares whole path parts, so /data/proj does not contain /data/project2/a.html, which a
    // plain text prefix would accept. The path must already be canonical, as MayLoad passes it;
    // only the directory is resolved here.
    for (; rootPart != root.end(); ++rootPart, ++part) {
        if (part == path.end() || *part != *rootPart)
            return false;
    }
    return true;
}

// Looks at the helper's news on the GUI thread, unless the viewer is gone by then.
class PollHelperCommand final : public CGUICommand
{
public:
    explicit PollHelperCommand(std::weak_ptr<HtmlViewer*> viewer) : m_Viewer(std::move(viewer)) {}
    void Do() override
    {
        // The command may still be queued when the viewer is destroyed; the lock then yields null
        // and nothing happens.
        if (const std::shared_ptr<HtmlViewer*> viewer = m_Viewer.lock())
            (*viewer)->PollHelper();
    }

private:
    std::weak_ptr<HtmlViewer*> m_Viewer;
};

HtmlPageHelperFactory DefaultHelpers()
{
    return [] { return std::make_unique<HtmlPageHelper>(); };
}

// The running number gives each viewer a name of its own, such as halyard-htmlview-page:1, so that
// two viewers never share a slot.
ImageResource_t NewPageSlot()
{
    static uint64_t next = 0;
    return CGUIResourceManager::Instance().RegisterPixelSlot("halyard-htmlview-page:" +
                                                             std::to_string(++next));
}

// The page may not reach the network without the web processes' sandbox: said once a run.
void WarnNoSandbox()
{
    static std::atomic<bool> warned{false};
    // The exchange returns false to the first caller only, so several viewers cause a single
    // warning.
    if (!warned.exchange(true)) {
        HALYARD_LOG(kc::Logger::Log::Warning, Channel)
            << "The web page sandbox cannot start here; HTML viewers show only the project's own "
               "files\n";
    }
}

} // namespace

// Builds the viewer of a screen item. It stays hidden, and so without a helper process, until
// OnScreenShownHook or another call shows it.
HtmlViewer::HtmlViewer(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                       const Runtime& runtime, const ItemHead& head, uint32_t urlTextId,
                       bool nativeWindow, HtmlPageHelperFactory helpers)
    : ObjectControl(parent, host, RectOfHead(head), true, false, false), m_Runtime(runtime),
      m_Helpers(helpers ? std::move(helpers) : DefaultHelpers()), m_NativeWindow(nativeWindow)
{
    ApplyItemHead(head);
    Init(head.appearanceKind);
    std::string url;
    m_Url = m_Runtime.MapCustomPath(url, m_Runtime.GetText(urlTextId));
}

// Builds a viewer without an item head or subscription host. It has no address yet, so the helper
// starts with an empty page and loading waits for LoadUrl.
HtmlViewer::HtmlViewer(CGUICompositeObject* parent, const Runtime& runtime, const CGUIRect& rect,
                       bool nativeWindow, HtmlPageHelperFactory helpers)
    : ObjectControl(parent, nullptr, rect, true, false, false), m_Runtime(runtime),
      m_Helpers(helpers ? std::move(helpers) : DefaultHelpers()), m_NativeWindow(nativeWindow)
{
    Init(0);
    // The help pop-up is being shown: no screen activation follows for its page.
    SetShown(true);
}

HtmlViewer::~HtmlViewer()
{
    // Stops the helper and unloads the page picture if there is one.
    SetShown(false);
}

void HtmlViewer::Init(uint8_t appearanceKind)
{
    SetItemType(ItemType);
    // The appearance element has to exist before ComputeRect, which takes the frame width from it.
    SetAppearanceElement(
        CreateAppearanceElement(this, GetAppearanceSettings(), appearanceKind, false));
    ComputeRect();
    // Hidden until the screen shows it.
    SetShown(false);
}

// Sets m_Rect, the page area inside the frame. An outer span of 0 to 100 with a frame of 2 leaves
// 2 to 98. With a frame of 60 the edges cross at 60 and 40, and m_RectValid becomes false, which
// keeps the helper from starting and the page from being drawn.
void HtmlViewer::ComputeRect()
{
    const CGUIRect outer = GetAbsRect();
    const Element* frame = GetAppearanceElement();
    const float w = frame != nullptr ? frame->GetFrameWidth() : 0.0f;
    m_Rect = CGUIRect(outer.GetX1() + w, outer.GetY1() + w, outer.GetX2() - w, outer.GetY2() - w);
    m_RectValid = !(w > 0 && (m_Rect.GetX2() < m_Rect.GetX1() || m_Rect.GetY2() < m_Rect.GetY1()));
}

// Only stores the address and restarts the draw steps; the navigation itself happens in a later
// draw. An earlier load failure is forgotten, so the new address gets its own try.
void HtmlViewer::LoadUrl(const std::string& url)
{
    m_Url = url;
    // If this stayed set, StepDrawState would take the new address for the one the helper was
    // started with and never navigate.
    m_StartAddress.clear();
    m_DrawState = 0;
    m_LoadFailed = false;
    InvalidateArea();
}

// Hides are counted: after two hides the first show leaves the count at 1 and the page hidden, and
// the second brings it back. A show without a hide only resets the count to 0. While the control
// is invisible the count is cleared and nothing is shown.
void HtmlViewer::SetVisible(bool visible)
{
    if (IsInvisible()) {
        m_HideCount = 0;
        return;
    }
    if (!visible) {
        ++m_HideCount;
        SetShown(false);
        return;
    }
    --m_HideCount;
    if (m_HideCount == 0)
        SetShown(true);
    else if (m_HideCount < 0)
        m_HideCount = 0;
}

// Calling it again with the same state neither restarts nor stops a helper, but it does restart
// the draw steps. Without m_NativeWindow no helper is ever made and the area stays white.
void HtmlViewer::SetShown(bool shown)
{
    if (m_NativeWindow) {
        if (shown && m_Helper == nullptr) {
            // The geometry may have changed since the last computation, and the helper keeps the
            // size it is started with.
            ComputeRect();
            const auto width = static_cast<uint32_t>(std::lround(m_Rect.GetWidth()));
            const auto height = static_cast<uint32_t>(std::lround(m_Rect.GetHeight()));
            if (m_RectValid && width >= 1 && height >= 1) {
                m_Helper = m_Helpers();
                m_HelperReady = false;
                // A page that loads with or without the sandbox goes with the start, so the
                // helper loads it at once instead of after its empty page and our answer to its
                // ready; its first picture then is the page.
                const bool loadsAnyway =
                    IsVisible() && !m_LoadFailed && !m_Url.empty() && MayLoad(m_Url, false);
                // Passing false to MayLoad lets only local files through here. An https address is
                // left for StepDrawState, which waits for the helper's word on the sandbox.
                m_StartAddress = loadsAnyway ? AddressOf(m_Url) : std::string();
                m_Navigated = loadsAnyway;
                if (m_Helper != nullptr) {
                    // Set before Start, which launches the thread that calls it. The callback runs
                    // on that thread, so it touches nothing of the viewer and only queues a
                    // command with a weak reference.
                    m_Helper->SetWakeUp([viewer = std::weak_ptr<HtmlViewer*>(m_Self)] {
                        CGUICommandHandler::Instance().AddCommand(
                            std::make_shared<PollHelperCommand>(viewer));
                    });
                }
                // A helper that cannot start is dropped at once, so m_Helper being set means that
                // a process was started.
                if (m_Helper == nullptr || !m_Helper->Start(width, height, m_StartAddress)) {
                    m_Helper.reset();
                    SystemMessage::PostError(CannotCreateText);
                }
            }
        } else if (!shown && m_Helper != nullptr) {
            // The helper's destructor stops the process and waits for its end, so hiding can take
            // as long as the helper's grace time.
            m_Helper.reset();
            DropFrame();
        }
    }
    m_DrawState = 0;
    InvalidateArea();
}

void HtmlViewer::UpdateWindowRect()
{
    // ComputeRect overwrites m_Rect, so the old size is kept for the comparison. Sizes are
    // compared as rounded for the helper: a width going from 300.2 to 300.4 keeps it, and so does
    // a plain move.
    const CGUIRect before = m_Rect;
    ComputeRect();
    // The helper draws at a fixed size: a new size needs a new helper.
    if (m_Helper != nullptr &&
        (std::lround(before.GetWidth()) != std::lround(m_Rect.GetWidth()) ||
         std::lround(before.GetHeight()) != std::lround(m_Rect.GetHeight()))) {
        SetShown(false);
        SetShown(true);
    }
}

// A project's "<CUSTOM>" address and the special function's confined names arrive as absolute
// paths: they are files.
std::string HtmlViewer::AddressOf(const std::string& url)
{
    return StartsWith(url, "/") ? "file://" + url : url;
}

// Decides by the address alone: files must exist and lie in the project or data directory, web
// addresses need the sandbox, and all other schemes are refused.
bool HtmlViewer::MayLoad(const std::string& given, bool sandboxed) const
{
    const std::string url = AddressOf(given);
    if (StartsWith(url, FileScheme)) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::canonical(
            url.substr(std::char_traits<char>::length(FileScheme) - 1), error);
        return !error && (Inside(path, m_Runtime.GetProjectDirectory()) ||
                          Inside(path, m_Runtime.GetDataDirectory()));
    }
    if (StartsWith(url, "http://") || StartsWith(url, "https://"))
        return sandboxed;
    return false;
}

// State 0 asks for one more draw, state 1 loads the address, state 2 rests. LoadUrl and SetShown
// go back to 0.
void HtmlViewer::StepDrawState()
{
    switch (m_DrawState) {
    case 0:
        // DoDraw has painted the area before this call, so the first draw shows something before
        // any loading is tried.
        m_DrawState = 1;
        InvalidateArea();
        break;
    case 1:
        // Without an address (the help screen's page before LoadUrl) there is nothing to load.
        if (m_Helper != nullptr && IsVisible() && !m_LoadFailed && !m_Url.empty()) {
            // Empty until the helper's ready message has been polled. In that case the return
            // below leaves the state at 1, so that the next draw tries again.
            const std::optional<bool> sandboxed = m_Helper->IsSandboxed();
            if (!m_StartAddress.empty()) {
                // The helper is loading it since its start.
                m_StartAddress.clear();
            } else if (!sandboxed) {
                // The helper has not said yet what it may show; the next poll draws again.
                if (!m_Helper->HasFailed())
                    return;
            } else if (MayLoad(m_Url, *sandboxed)) {
                m_Helper->Navigate(AddressOf(m_Url));
                m_Navigated = true;
            } else {
                // Posted once per address: m_LoadFailed blocks further tries until LoadUrl clears
                // it.
                SystemMessage::PostError("URL " + m_Url + " could not be loaded");
                m_LoadFailed = true;
            }
        }
        // Also reached when there is nothing to load or the helper has failed, so later draws do
        // not try again.
        m_DrawState = 2;
        break;
    default:
        break;
    }
}

bool HtmlViewer::DoDraw()
{
    // Without a usable area the draw steps stand still as well, so nothing is loaded for a page
    // that cannot be seen.
    if (m_Rect.GetWidth() < 1 || m_Rect.GetHeight() < 1 || !m_RectValid)
        return true;
    if (m_HasFrame && m_Frame != 0) {
        Rnd::GraphicsFacade::Gfx().BlitImgRect(m_Frame, m_Rect, true, 255);
    } else {
        Rnd::GraphicsFacade::Gfx().DrawFilledRect(m_Rect.GetX1(), m_Rect.GetY1(), m_Rect.GetX2(),
                                                  m_Rect.GetY2(), White, 1.0f);
    }
    StepDrawState();
    return Draw();
}

// Runs on the GUI thread for each wake-up. The helper may have been dropped since the command was
// queued, hence the test for null.
void HtmlViewer::PollHelper()
{
    if (m_Helper == nullptr)
        return;
    const bool fresh = m_Helper->Poll(m_Picture);
    // Holds once per helper, when its first answer about the sandbox is in. The redraw lets
    // StepDrawState go on from state 1, where it waits for this answer.
    if (!m_HelperReady && m_Helper->IsSandboxed()) {
        m_HelperReady = true;
        if (!*m_Helper->IsSandboxed())
            WarnNoSandbox();
        InvalidateArea();
    }
    if (m_Helper->HasFailed()) {
        // A helper that never said it was ready could not make its view: the browser cannot be
        // created. One that ends before the page's first picture could not load it.
        if (!m_HelperReady) {
            SystemMessage::PostError(CannotCreateText);
        } else if (!m_HasFrame && !m_LoadFailed && !m_Url.empty()) {
            SystemMessage::PostError("URL " + m_Url + " could not be loaded");
            m_LoadFailed = true;
        }
        // Asked before the reset below, since the error text goes away with the helper.
        const std::string reason = m_Helper->GetFailureReason();
        HALYARD_LOG(kc::Logger::Log::Warning, Channel)
            << "The page helper ended" << (reason.empty() ? "" : ":\n" + reason) << "\n";
        m_Helper.reset();
        DropFrame();
        InvalidateArea();
        return;
    }
    // Before the first navigation the helper shows its empty page: the viewer stays white.
    if (!fresh || !m_Navigated)
        return;
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    if (gfx == nullptr)
        return;
    // The slot is registered with the first picture and then used again for later ones, also after
    // a new helper has started.
    if (m_Frame == 0)
        m_Frame = NewPageSlot();
    m_HasFrame = gfx->LoadImg(m_Picture, m_Frame);
    InvalidateArea();
}

// Unloads the pixels but keeps the slot number for the next picture. With m_HasFrame cleared,
// DoDraw paints white again.
void HtmlViewer::DropFrame()
{
    if (m_Frame != 0) {
        if (CGfxWrap* gfx = CGfxWrap::GetInstance())
            gfx->UnloadImg(m_Frame);
    }
    m_HasFrame = false;
}

void HtmlViewer::Forward(HtmlView::PointerAction action, float x, float y)
{
    if (m_Helper == nullptr || !m_Rect.Contains(x, y))
        return;
    // The helper counts from the page's top left corner: x 120.75 with the area starting at 100.5
    // gives 20.25 and is sent as 20.
    m_Helper->SendPointer(action, static_cast<int32_t>(std::floor(x - m_Rect.GetX1())),
                          static_cast<int32_t>(std::floor(y - m_Rect.GetY1())));
}

bool HtmlViewer::DoButtonDown(float x, float y)
{
    Forward(HtmlView::Press, x, y);
    // The press counts as handled whenever a helper runs, even if it hit the frame and Forward
    // sent nothing.
    return m_Helper != nullptr;
}

bool HtmlViewer::DoButtonUp(float x, float y)
{
    Forward(HtmlView::Release, x, y);
    return m_Helper != nullptr;
}

// Only the last two values, the current position, matter to the page; the distances are ignored.
bool HtmlViewer::DoDrag(float, float, float x, float y)
{
    Forward(HtmlView::Move, x, y);
    return m_Helper != nullptr;
}

// A release over the control arrives as a click.
bool HtmlViewer::DoClick(float x, float y)
{
    Forward(HtmlView::Release, x, y);
    return m_Helper != nullptr;
}

bool HtmlViewer::DoChar(const CGUIKeyboardEvent& event)
{
    const char32_t character = event.GetCharacter();
    // Control characters are left to ForwardSpecialKey; Return, for one, would otherwise reach the
    // page twice.
    if (m_Helper == nullptr || character < 0x20 || character == 0x7F)
        return false;
    HtmlView::KeyMessage key;
    key.character = static_cast<uint32_t>(character);
    m_Helper->SendKey(key);
    // One character event stands for a whole keystroke, so the same message follows with pressed
    // cleared to release the key.
    key.pressed = 0;
    m_Helper->SendKey(key);
    return true;
}

// Translates the listed keys and reports others, such as 0x41, as not handled. Printable keys
// reach the page through DoChar instead.
bool HtmlViewer::ForwardSpecialKey(uint32_t keyCode, bool pressed)
{
    struct Mapping
    {
        uint32_t keyCode; // the virtual-key number
        HtmlView::SpecialKey special;
    };
    static constexpr Mapping Keys[] = {
        {0x0D, HtmlView::Return}, {0x08, HtmlView::BackSpace}, {0x09, HtmlView::Tab},
        {0x1B, HtmlView::Escape}, {0x25, HtmlView::Left},      {0x26, HtmlView::Up},
        {0x27, HtmlView::Right},  {0x28, HtmlView::Down},      {0x2E, HtmlView::Delete},
    };
    if (m_Helper == nullptr)
        return false;
    for (const Mapping& mapping : Keys) {
        if (mapping.keyCode == keyCode) {
            HtmlView::KeyMessage key;
            key.pressed = pressed ? 1 : 0;
            key.special = mapping.special;
            m_Helper->SendKey(key);
            return true;
        }
    }
    return false;
}

bool HtmlViewer::DoKeyDown(const CGUIKeyboardEvent& event)
{
    return ForwardSpecialKey(event.GetKeyCode(), true);
}

bool HtmlViewer::DoKeyUp(const CGUIKeyboardEvent& event)
{
    return ForwardSpecialKey(event.GetKeyCode(), false);
}

void HtmlViewer::OnValueChanged(DataModel::DataAbs* changed)
{
    // The base class applies the change, so position and visibility are read before and after it
    // to see what really changed.
    const CGUIRect before = GetAbsRect();
    const bool wasInvisible = IsInvisible();
    ObjectControl::OnValueChanged(changed);
    const CGUIRect after = GetAbsRect();
    if (after.GetX1() != before.GetX1() || after.GetY1() != before.GetY1() ||
        after.GetX2() != before.GetX2() || after.GetY2() != before.GetY2())
        UpdateWindowRect();
    // Comes after the geometry update, so a viewer that becomes visible starts its helper at the
    // new size.
    if (IsInvisible() != wasInvisible)
        SetShown(!IsInvisible());
}

void HtmlViewer::OnScreenShownHook()
{
    SetShown(!IsInvisible());
    // Hides counted earlier do not outlast a screen change; the control begins again from its own
    // visibility.
    m_HideCount = 0;
}

void HtmlViewer::OnScreenHiddenHook()
{
    if (Tiller::Utility::DeferredCallQueue* calls = m_Runtime.GetDeferredCallQueue()) {
        // Update calls still queued for this parent are withdrawn, with either argument, before
        // the viewer is hidden.
        calls->Cancel(UpdateHtmlViewerCall, GetParent(), 0);
        calls->Cancel(UpdateHtmlViewerCall, GetParent(), 1);
    }
    SetShown(false);
    m_HideCount = 0;
}

} // namespace Controls
