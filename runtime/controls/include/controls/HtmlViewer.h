// The HTML viewer (item type 1023): a web page or a project's HTML file inside the control's
// rectangle. The page is drawn by a helper program while the control is shown; the control
// draws the helper's latest picture, white until there is one, and its frame, and hands pointer
// and key input over its rectangle to the page. Without a native window (web-server process)
// it draws only the white rectangle and the frame. GUI thread.
#pragma once

#include <controls/HelpScreen.h>
#include <controls/HtmlPageHelper.h>
#include <controls/ObjectControl.h>

#include <kit/GUIEvent.h>

#include <cstdint>
#include <memory>
#include <string>

class Runtime;

namespace Controls {

class HtmlViewer final : public ObjectControl, public HelpMediaAbs
{
public:
    static constexpr uint16_t ItemType = 1023;
    static constexpr const char* CannotCreateText = "Cannot create oleObject CLSID_WebBrowser";

    // The URL is the project text of urlTextId; the appearance kind of the head gives the frame.
    // Without a factory the helper program is started.
    HtmlViewer(CGUICompositeObject* parent, SubscriptionHostAbs* host, const Runtime& runtime,
               const ItemHead& head, uint32_t urlTextId, bool nativeWindow,
               HtmlPageHelperFactory helpers = {});
    // The help screen's page, shown at once: no address until LoadUrl, appearance kind 0,
    // interactive.
    HtmlViewer(CGUICompositeObject* parent, const Runtime& runtime, const CGUIRect& rect,
               bool nativeWindow, HtmlPageHelperFactory helpers = {});
    ~HtmlViewer() override;

    void LoadUrl(const std::string& url);
    // A hide request (false) or its release (true) of the screen; hides are counted.
    void SetVisible(bool visible);
    // Starts the page helper (true) or ends it (false).
    void SetShown(bool shown);
    void UpdateWindowRect();

    // Whether the address may be shown: "file:///" names an existing file in the project or
    // data directory; http and https need the helper's sandbox.
    // An absolute path counts as a "file://" address.
    bool MayLoad(const std::string& url, bool sandboxed) const;
    static std::string AddressOf(const std::string& url);

    bool DoDraw() override;
    bool DoButtonDown(float x, float y) override;
    bool DoButtonUp(float x, float y) override;
    bool DoDrag(float dx, float dy, float x, float y) override;
    bool DoClick(float x, float y) override;
    // Characters, and the editing and arrow keys, go to the page while it is shown.
    bool DoChar(const CGUIKeyboardEvent& event) override;
    bool DoKeyDown(const CGUIKeyboardEvent& event) override;
    bool DoKeyUp(const CGUIKeyboardEvent& event) override;
    void OnValueChanged(DataModel::DataAbs* changed) override;
    // Activation after the screen is built, and the screen left.
    void OnScreenShownHook() override;
    void OnScreenHiddenHook() override;
    // Takes what the helper sent: its ready, a picture, its end. The helper's wake-up queues it
    // on the GUI thread.
    void PollHelper();

    // The help screen's side: leaving the help releases the page.
    void ScreenHidden() override { OnScreenHiddenHook(); }
    void ExtraHook() override {}

    const std::string& GetUrl() const { return m_Url; }
    int GetDrawState() const { return m_DrawState; }
    int GetHideCount() const { return m_HideCount; }
    bool IsLoadFailed() const { return m_LoadFailed; }
    bool HasHelper() const { return m_Helper != nullptr; }
    HtmlPageHelperAbs* GetHelper() const { return m_Helper.get(); }
    bool HasFrame() const { return m_HasFrame; }
    // The inner rectangle (the control's less its frame), absolute.
    const CGUIRect& GetInnerRect() const { return m_Rect; }
    bool IsRectValid() const { return m_RectValid; }

private:
    void Init(uint8_t appearanceKind);
    void ComputeRect();
    void StepDrawState();
    void DropFrame();
    void Forward(HtmlView::PointerAction action, float x, float y);
    bool ForwardSpecialKey(uint32_t keyCode, bool pressed);

    const Runtime& m_Runtime;
    HtmlPageHelperFactory m_Helpers;
    std::unique_ptr<HtmlPageHelperAbs> m_Helper;
    CGUIRect m_Rect;
    bool m_RectValid = true;
    std::string m_Url;
    int m_DrawState = 0;
    bool m_NativeWindow;
    bool m_LoadFailed = false;
    int m_HideCount = 0;
    bool m_HelperReady = false;
    bool m_Navigated = false;
    // The address the helper was started with, until the draw that would navigate to it.
    std::string m_StartAddress;
    ImageResource_t m_Frame = 0;
    bool m_HasFrame = false;
    CGUIImageData m_Picture;
    // Whether this viewer still exists, for the helper's wake-ups queued before its end.
    std::shared_ptr<HtmlViewer*> m_Self = std::make_shared<HtmlViewer*>(this);
};

} // namespace Controls
