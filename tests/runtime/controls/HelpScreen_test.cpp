// The help screen: what makes a help invalid, the content size from the size tags, the image
// marker's scaling, the scroll-bar rule of long texts, clicks on content and frame, and the media
// content with and without media controls.
#include "ControlFixture.h"
#include "support/FakeControlServices.h"
#include "support/FakeHelpSources.h"
#include "support/FixedMetricFont.h"
#include "support/LogCapture.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/SystemMessageRecorder.h"

#include <controls/ControlServices.h>
#include <controls/HelpScreen.h>
#include <controls/Shapes.h>

#include <app/RuntimeImpl.h>

#include <alarms/Alarm.h>
#include <services/LogSetup.h>
#include <tags/AlarmValue.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Halyard::Test;
using Controls::HelpEntry;
using Controls::HelpScreen;

namespace {

// Builds help screens from small items and fake sources, then judges them by the geometry of their
// children, the recorded drawing calls, the system messages and the service log. A test fills the
// sources first and constructs the screen afterwards, because the content is already in place when
// the constructor returns. The expected sizes rest on this frame width, which the fixture puts
// into the shared appearance settings for the length of a test. Closing is observed only as an
// entry in the service log.
constexpr float FrameWidth = 3;
// Compared with whole log entries, so a close call with any other argument does not count as a
// close.
constexpr const char* CloseCall = "sf 65534 0  0 1 65535";

class HelpScreenTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // Starts from the defaults and changes one field, so the other settings are the same for
        // every test of the suite.
        Controls::AppearanceSettings look = Controls::DefaultAppearanceSettings();
        look.frameWidth = FrameWidth;
        Controls::SetAppearanceSettings(look);
    }
    void TearDown() override
    {
        // The settings are shared beyond this fixture; without the reset, later tests would lay
        // out with the 3 px frame.
        Controls::SetAppearanceSettings(Controls::DefaultAppearanceSettings());
        ControlTest::TearDown();
    }

    // A help item whose content area is width x height inside the frame.
    static Controls::HelpScreenItem Item(uint16_t kind, float width = 200, float height = 100)
    {
        Controls::HelpScreenItem item;
        // For a content width of 200 this gives 200 + 2 * 3 + 1 = 207. The screen takes the extra
        // 1 off again: its content runs from 3 to 207 - 3 - 1 = 203.
        const auto right = static_cast<int16_t>(width + 2 * FrameWidth + 1);
        const auto bottom = static_cast<int16_t>(height + 2 * FrameWidth + 1);
        item.head = Controls::ItemHead::FromRect(0, 0, right, bottom, 1, 0);
        // Set after FromRect, whose result replaces the whole head.
        item.head.itemType = HelpScreen::ItemType;
        item.kind = kind;
        return item;
    }
    std::unique_ptr<HelpScreen> Make(const Controls::HelpScreenItem& item, uint16_t help = 1,
                                     const Alarm::Alarm* alarm = nullptr)
    {
        // The screen is given the fixture's host, runtime and sources, so it must be destroyed
        // before the fixture; the tests keep it in a local pointer.
        return std::make_unique<HelpScreen>(nullptr, &host, runtime, sources, item, help, alarm);
    }
    bool Closed() const
    {
        // Searches the whole log, so an earlier close still counts until the test clears the log.
        return std::find(services.log.begin(), services.log.end(), CloseCall) != services.log.end();
    }

    ScopedRecordingGraphics graphics;
    SystemMessageRecorder messages;
    FakeControlServices services;
    FakeHelpSources sources;
    RuntimeImpl runtime{false, false, false, false};
};

TEST_F(HelpScreenTest, HelpWithoutItsInformationIsInvalidDrawsNothingAndClosesOnAnyClick)
{
    Tag::AlarmValue unusable(false);
    // This reference makes an alarm that exists but leads to no definition, a case of its own
    // beside the null alarm.
    unusable.alarmRef = 0xFFFFFFFFu;
    const Alarm::Alarm withoutDefinition(unusable, 1000, 2);
    struct Case
    {
        const char* name;
        uint16_t kind;
        const Alarm::Alarm* alarm;
    };
    // Help number 1 has no entry.
    const Case cases[] = {
        {"first text", HelpScreen::TextKind0, nullptr},
        {"second text", HelpScreen::TextKind1, nullptr},
        {"image", HelpScreen::ImageKind, nullptr},
        {"video without an entry", HelpScreen::VideoKind, nullptr},
        {"alarm text without an alarm", HelpScreen::AlarmKind, nullptr},
        {"alarm without a definition", HelpScreen::AlarmKind, &withoutDefinition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages pile up over the cases, so each case checks that exactly one was added.
        const size_t before = messages.All().size();
        // Without this, the close of the previous case would satisfy the check at the end of this
        // one.
        services.log.clear();
        auto help = Make(Item(c.kind), 1, c.alarm);
        EXPECT_TRUE(help->IsInvalid());
        EXPECT_EQ(nullptr, help->GetContentArea());
        const auto all = messages.All();
        ASSERT_EQ(before + 1, all.size());
        EXPECT_EQ(HelpScreen::InvalidText, all.back().text);
        EXPECT_EQ(SystemMessage::Action::Continue, all.back().action);

        graphics.adaptor->calls.clear();
        help->DoDraw();
        help->DoPostDraw();
        EXPECT_TRUE(graphics.adaptor->calls.empty());
        // The point lies where the content would be. Valid HTML help stays open on such a click,
        // but an invalid screen has no content to take it and closes.
        EXPECT_TRUE(help->DoClick(100, 50));
        EXPECT_TRUE(Closed());
    }
    // HTML help needs no entry.
    EXPECT_FALSE(Make(Item(HelpScreen::HtmlKind))->IsInvalid());
}

TEST_F(HelpScreenTest, SizeTagsGiveTheContentSizeAndBadOnesKeepTheItemsOwn)
{
    // An empty entry is enough to make text help valid, so the cases differ only in their size.
    sources.entries[1] = HelpEntry{};
    struct Case
    {
        const char* name;
        bool useTag;
        int32_t tagId;
        int32_t value;
        bool relative;
        float expectedWidth;
    };
    const float own = 200 + 2 * FrameWidth + 1;
    const Case cases[] = {
        {"no tag", false, 0, 0, false, own},
        {"tag value", true, IdOf(0), 400, false, 400},
        {"tag value added to the item's", true, IdOf(0), 50, true, own + 50},
        {"tag of 0", true, IdOf(0), 0, false, own},
        {"negative tag", true, IdOf(0), -20, false, own},
        {"tag that does not exist", true, 999, 400, false, own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagAt(0)->Set(c.value);
        auto item = Item(HelpScreen::TextKind0);
        item.relativeSize = c.relative;
        // Set only when the case uses a tag, so the first case keeps the item's default.
        if (c.useTag)
            item.head.control.widthTag = c.tagId;
        auto help = Make(item);
        ASSERT_NE(nullptr, help->GetContentArea());
        const CGUIRect rect = help->GetContentArea()->GetRelRect();
        EXPECT_FLOAT_EQ(FrameWidth, rect.GetX1());
        // A tag gives the outer width, frame included: 400 puts the right edge of the content at
        // 400 - 3 - 1 = 396. A relative value is added to the item's own 207, so 50 gives 257 and
        // an edge at 253. A value of 0 or below, or a missing tag, falls back to 207.
        EXPECT_FLOAT_EQ(c.expectedWidth - FrameWidth - 1, rect.GetX2());
        // Only the width has a tag, so the height stays the item's.
        EXPECT_FLOAT_EQ(100, rect.GetHeight());
    }
}

TEST_F(HelpScreenTest, TheMarkerFollowsTheImagesScalingByPlacementMode)
{
    HelpEntry entry;
    entry.imageNumber = 7;
    entry.referenceWidth = 400;
    entry.referenceHeight = 300;
    entry.marker = true;
    entry.markerColour = 0xFFFF0000u;
    entry.markerX = 50;
    entry.markerY = 40;
    entry.markerWidth = 100;
    entry.markerHeight = 60;
    entry.markerLineWidth = 3;
    struct Case
    {
        const char* name;
        uint8_t placement;
        uint8_t shape;
        CGUIRect expected;
        float lineWidth;
    };
    const Case cases[] = {
        // Stretched 800 x 600 over 400 x 300: twice the position, size and line width.
        {"stretched rectangle", 1, 1, CGUIRect(100, 80, 300, 200), 6},
        {"stretched ellipse", 1, 0, CGUIRect(100, 80, 300, 200), 6},
        // Natural size, centred: shifted by half the difference.
        {"natural", 0, 1, CGUIRect(250, 190, 350, 250), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entry.placement = c.placement;
        entry.markerShape = c.shape;
        // The source holds a copy of the entry, so it is assigned again after each change and
        // before the screen is made.
        sources.entries[1] = entry;
        auto help = Make(Item(HelpScreen::ImageKind, 800, 600));
        ASSERT_NE(nullptr, help->GetImage());
        // The image object fills the content area in both modes; the placement shows only in where
        // the marker lands.
        EXPECT_FLOAT_EQ(800, help->GetImage()->GetWidth());
        EXPECT_FLOAT_EQ(600, help->GetImage()->GetHeight());
        auto* marker = dynamic_cast<Controls::ShapeBase*>(help->GetMarker());
        ASSERT_NE(nullptr, marker);
        // Comparing two truth values checks both directions: shape 0 must be an ellipse and shape
        // 1 must not be.
        EXPECT_EQ(c.shape == 0, dynamic_cast<Controls::EllipseShape*>(marker) != nullptr);
        // Stretched, the left edge is 50 * 2 = 100 and the right edge 100 + 100 * 2 = 300. At
        // natural size the left edge is (800 - 400) / 2 + 50 = 250 and the top (600 - 300) / 2 +
        // 40 = 190, with the marker's size and line width unscaled.
        const CGUIRect rect = marker->GetRelRect();
        EXPECT_FLOAT_EQ(c.expected.GetX1(), rect.GetX1());
        EXPECT_FLOAT_EQ(c.expected.GetY1(), rect.GetY1());
        EXPECT_FLOAT_EQ(c.expected.GetX2(), rect.GetX2());
        EXPECT_FLOAT_EQ(c.expected.GetY2(), rect.GetY2());
        EXPECT_FLOAT_EQ(c.lineWidth, marker->Style().lineWidth);
        EXPECT_FALSE(marker->Style().filled);
        EXPECT_EQ(0xFFFF0000u, marker->Style().lineColour);
    }
    // Without a marker only the image is made, from the entry's image number.
    entry.marker = false;
    sources.entries[1] = entry;
    EXPECT_EQ(nullptr, Make(Item(HelpScreen::ImageKind, 800, 600))->GetMarker());
    EXPECT_EQ("image 7", sources.log.back());
}

TEST_F(HelpScreenTest, ALongTextGetsAScrollBarOnlyWhenAllowedAndThreeBarsHigh)
{
    // Has to exist before a screen is made, because the text is measured during construction.
    FixedMetricFont font;
    // 200 characters of 10 px: more than ten lines of 20 px in any of the widths below.
    sources.texts[11] = std::string(200, 'x');
    sources.texts[12] = "short";
    HelpEntry entry;
    entry.textId0 = 11;
    entry.textId1 = 12;
    sources.entries[1] = entry;
    const float bar = CGUIScrollBar::DefaultWidth;
    struct Case
    {
        const char* name;
        uint16_t kind;
        bool allowed;
        float height;
        bool scrollBar;
        bool scrolls;
    };
    // The height limit is inclusive: exactly three bar widths get the scroll bar, one pixel less
    // does not. A long text without a bar can still be scrolled by touch.
    const Case cases[] = {
        {"allowed and high enough", HelpScreen::TextKind0, true, 3 * bar, true, true},
        {"allowed but too low", HelpScreen::TextKind0, true, 3 * bar - 1, false, true},
        {"not allowed", HelpScreen::TextKind0, false, 100, false, true},
        {"a text that fits", HelpScreen::TextKind1, true, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = Item(c.kind, 200, c.height);
        item.scrollBarAllowed = c.allowed;
        item.format.alignment = 0x05; // centred both ways
        auto help = Make(item);
        Controls::TouchScrollViewBase* content = help->GetContentArea();
        ASSERT_NE(nullptr, content);
        ASSERT_NE(nullptr, help->GetText());
        EXPECT_EQ(c.scrollBar ? CGUITouchScrollView::SCROLLBAR_AUTO
                              : CGUITouchScrollView::SCROLLBAR_HIDDEN,
                  content->GetVerticalScrollBarMode());
        EXPECT_EQ(c.scrolls, content->IsTouchScrollEnabled());
        EXPECT_TRUE(content->IsVerticalTouchScrolling());
        const CGUIRect text = help->GetText()->GetRelRect();
        // With a bar, the text gives up the bar's width plus 2 * 3 + 2 = 8 px; otherwise it keeps
        // all 200.
        EXPECT_FLOAT_EQ(c.scrollBar ? 200 - (2 * FrameWidth + bar + 2) : 200, text.GetWidth());
        if (c.scrolls) {
            // Taller than the area, top aligned.
            EXPECT_GT(text.GetHeight(), c.height);
            EXPECT_EQ(0x01, help->GetText()->GetTextElement()->GetFormat().alignment);
        } else {
            // A text that fits gets the full height of the area, which is what lets its own
            // vertical centring take effect.
            EXPECT_FLOAT_EQ(c.height, text.GetHeight());
            EXPECT_EQ(0x05, help->GetText()->GetTextElement()->GetFormat().alignment);
        }
    }
}

TEST_F(HelpScreenTest, TheAlarmsHelpTextIsShownWithoutTheControlsOwnDrawing)
{
    sources.alarmText = "Check the pump";
    Tag::AlarmValue definition(false);
    definition.alarmRef = 12;
    const Alarm::Alarm alarm(definition, 1000, 2);
    // The sources hold no entry, so the text can only come from the alarm and the help number does
    // not matter.
    auto help = Make(Item(HelpScreen::AlarmKind), 0xFFFF, &alarm);
    ASSERT_FALSE(help->IsInvalid());
    ASSERT_NE(nullptr, help->GetText());
    EXPECT_EQ("Check the pump", help->GetText()->GetTextElement()->GetText());
    graphics.adaptor->calls.clear();
    help->DoDraw();
    help->DoPostDraw();
    // A valid screen draws nothing by itself here either, so an empty call list alone is no sign
    // of an invalid help.
    EXPECT_TRUE(graphics.adaptor->calls.empty());
}

TEST_F(HelpScreenTest, AClickInsideHtmlContentStaysAndOneOnTheFrameCloses)
{
    auto help = Make(Item(HelpScreen::HtmlKind));
    ASSERT_NE(nullptr, help->GetMedia());
    // The kit hands a tap on the frame to the help screen, one on the content to the content.
    EXPECT_EQ(help.get(), help->HitTest(1, 1));
    EXPECT_EQ(dynamic_cast<CGUIObject*>(help->GetMedia()), help->HitTest(100, 50));
    // False leaves the click to the content, so the user can work with the page without closing
    // the help.
    EXPECT_FALSE(help->DoClick(100, 50));
    EXPECT_FALSE(Closed());
    // The point (1, 1) is within the 3 px frame.
    EXPECT_TRUE(help->DoClick(1, 1));
    EXPECT_TRUE(Closed());

    sources.log.clear();
    // Both calls are passed on to the media content, in the order in which they arrive.
    help->ElementsScreenHidden();
    help->ExtraHook();
    EXPECT_EQ((std::vector<std::string>{"media hidden", "media hook"}), sources.log);
}

TEST_F(HelpScreenTest, VideoHelpPlaysTheEntrysVideoInsideTheFrame)
{
    HelpEntry entry;
    entry.video = 4;
    sources.entries[1] = entry;
    auto help = Make(Item(HelpScreen::VideoKind));
    ASSERT_NE(nullptr, help->GetMedia());
    EXPECT_EQ("video 4 start", sources.log.front());
    const auto* media = dynamic_cast<FakeHelpSources::Media*>(help->GetMedia());
    ASSERT_NE(nullptr, media);
    // The media keeps a further frame width free on each side of the 200 px content: 200 - 2 * 3 =
    // 194.
    EXPECT_FLOAT_EQ(200 - 2 * FrameWidth, media->GetWidth());

    // No video number: no video at all.
    sources.entries[1].video = HelpEntry::NoVideo;
    sources.log.clear();
    // The screen is a temporary that ends with this statement; only the null result is compared.
    EXPECT_EQ(nullptr, Make(Item(HelpScreen::VideoKind))->GetMedia());
    EXPECT_TRUE(sources.log.empty());
}

TEST_F(HelpScreenTest, WithoutMediaControlsMediaHelpIsAnEmptyFrameAndOneLogLine)
{
    LogCapture capture;
    OpenLogOutput(capture.FileName());
    sources.withMedia = false;
    auto help = Make(Item(HelpScreen::HtmlKind));
    // Closed before the file is read, so that the line has been written out.
    CloseLogOutput();
    EXPECT_FALSE(help->IsInvalid());
    EXPECT_EQ(nullptr, help->GetMedia());
    // Unlike an invalid help, this case raises no system message; the log line is its only trace.
    EXPECT_TRUE(messages.All().empty());
    const auto lines = capture.Lines();
    const auto count = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("not part of this build") != std::string::npos;
    });
    // Counted by a phrase, so other log lines do not disturb the check, while a second report of
    // the same kind would.
    EXPECT_EQ(1, count);
    // The frame still draws and closes on a click.
    help->ElementsScreenHidden();
    EXPECT_TRUE(help->DoClick(1, 1));
    EXPECT_TRUE(Closed());
}

} // namespace
