// The help screen (item type 1013): the control of a help pop-up that shows the project's help
// for a help number (a text, an image with a marker, a video or an HTML page) or an alarm's help
// text in a touch-scrollable content area. A tap on its frame closes the help.
#pragma once

#include <controls/ImageControl.h>
#include <controls/ObjectControl.h>
#include <controls/SmallControls.h>
#include <controls/TextElement.h>
#include <controls/TouchScrollViewBase.h>

#include <cstdint>
#include <string>

class Runtime;

namespace Alarm {
class Alarm;
}

namespace Controls {

// One entry of the project's help table.
struct HelpEntry
{
    static constexpr uint16_t NoVideo = 0xFFFF;

    uint16_t video = NoVideo;
    uint32_t textId0 = 0;
    uint32_t textId1 = 0;
    uint32_t imageNumber = 0;
    float referenceWidth = 0;
    float referenceHeight = 0;
    uint32_t background = 0;
    uint32_t markerColour = 0;
    uint8_t placement = 0;
    bool marker = false;
    uint8_t markerShape = 0; // 0 ellipse, 1 rectangle
    float markerLineWidth = 0;
    float markerX = 0;
    float markerY = 0;
    float markerWidth = 0;
    float markerHeight = 0;
};

// The video control's or HTML viewer's side that the help screen drives. The object is a kit
// child of the content area, which deletes it.
class HelpMediaAbs
{
public:
    virtual ~HelpMediaAbs() = default;
    // The video stops; the HTML viewer releases its screen.
    virtual void ScreenHidden() = 0;
    virtual void ExtraHook() = 0;
};

// What the help screen reads beyond its item record. GUI thread.
class HelpSourcesAbs
{
public:
    virtual ~HelpSourcesAbs() = default;
    // The project's help table entry; null past the end.
    virtual const HelpEntry* FindEntry(uint16_t help) const = 0;
    // The runner GUI's help text of a text id.
    virtual std::string GetHelpText(uint32_t textId) const = 0;
    // The alarm service's help text of the alarm.
    virtual std::string GetAlarmHelpText(const Alarm::Alarm& alarm) const = 0;
    // The kit image of a project image number, requested for loading.
    virtual int32_t RequestImage(uint32_t imageNumber) = 0;
    // The media controls, made inside the content area at the rectangle (relative to it); null
    // where this build has none.
    virtual HelpMediaAbs* MakeVideo(CGUICompositeObject* content, const CGUIRect& rect,
                                    uint16_t video, bool start) = 0;
    virtual HelpMediaAbs* MakeHtml(CGUICompositeObject* content, const CGUIRect& rect) = 0;
};

// The item's own settings: the 4-byte header and the text format.
struct HelpScreenItem
{
    ItemHead head;
    bool scrollBarAllowed = false;
    uint16_t kind = 0;
    TextFormatRecord format;
    // Size tags add to the item's size instead of replacing it.
    bool relativeSize = false;
};

class HelpScreen final : public ItemControl<CompositeItemBase, ValueControlBase>
{
public:
    static constexpr uint16_t ItemType = 1013;
    static constexpr uint16_t CloseHelpFunction = 0xFFFE;
    static constexpr const char* InvalidText = "No valid information for help screen found!";

    enum Kind : uint16_t
    {
        TextKind0 = 0,
        TextKind1 = 1,
        ImageKind = 2,
        AlarmKind = 3,
        VideoKind = 4,
        HtmlKind = 5,
    };

    // The help number's entry or the alarm (may be null) fills it; the item head's width and
    // height tags give the size.
    HelpScreen(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
               HelpSourcesAbs& sources, const HelpScreenItem& item, uint16_t help,
               const Alarm::Alarm* alarm);
    ~HelpScreen() override;

    bool DoDraw() override;
    bool DoPostDraw() override;
    bool DoClick(float x, float y) override;
    void ElementsScreenHidden() override;
    void ExtraHook() override;

    bool IsInvalid() const { return m_Invalid; }
    uint16_t GetKind() const { return m_Kind; }
    const HelpEntry* GetEntry() const { return m_Entry; }
    // Null without content.
    TouchScrollViewBase* GetContentArea() const { return m_Content; }
    ImageControl* GetImage() const { return m_Image; }
    // The marker over the image (an ellipse or rectangle shape); null when none.
    ControlBase* GetMarker() const { return m_Marker; }
    TextControl* GetText() const { return m_Text; }
    HelpMediaAbs* GetMedia() const { return m_Media; }

private:
    void BuildImage(const CGUIRect& content);
    void BuildMarker();
    void BuildText(const CGUIRect& content, float frameWidth);
    void BuildMedia(const CGUIRect& content, float frameWidth);
    float SizeOf(int32_t tagId, int16_t itemSize) const;

    Runtime& m_Runtime;
    HelpSourcesAbs& m_Sources;
    uint16_t m_Kind;
    const Alarm::Alarm* m_Alarm;
    PictureRecord m_Picture;
    TextFormatRecord m_Format;
    const HelpEntry* m_Entry;
    bool m_ScrollBarAllowed;
    bool m_RelativeSize;
    bool m_Invalid = false;
    TouchScrollViewBase* m_Content = nullptr;
    ImageControl* m_Image = nullptr;
    ControlBase* m_Marker = nullptr;
    TextControl* m_Text = nullptr;
    HelpMediaAbs* m_Media = nullptr;
};

} // namespace Controls
