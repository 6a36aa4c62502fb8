// Shapes, texts (rotated, blinking, C8) and rule overlays drawn by the OpenGL renderer in an
// offscreen window, built from item heads and shape records as a screen file holds them.
//
// Golden images are PNGs in tests/runtime/controls/golden/. After a deliberate change of the
// drawing, run this suite with HALYARD_REGENERATE_GOLDEN=1 (it passes and names the files it
// wrote), look at every image, and keep them.
#include "ControlFixture.h"
#include "GuiFixture.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"

#include <controls/HalfSecondTicker.h>
#include <controls/Shapes.h>
#include <controls/TextElement.h>

#include <render/GraphicsFacade.h>
#include <render/OpenGLGraphicsWrapper.h>
#include <render/RenderModel.h>

#include <kit/GUIResourceManager.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include <array>

using namespace Halyard::Test;

// AddressSanitizer's runtime looks this function up by its plain name at start-up, hence the C
// linkage and the default visibility. It reads the options from the returned string, which has to
// stay valid and so is a literal.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "detect_leaks=0"; // the GL driver keeps allocations until exit
}

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Gives the item head in its stored form, so that the tests get their heads through Parse as a
// loaded screen would. A negative ruleTag means no rule: the rule count is then left as FromRect
// made it and the last two arguments are ignored.
std::array<uint8_t, Controls::ItemHead::Size> HeadBytes(uint16_t type, int16_t x1, int16_t y1,
                                                        int16_t x2, int16_t y2, int32_t ruleTag,
                                                        uint8_t ruleKind, uint32_t ruleColour)
{
    Controls::ItemHead head = Controls::ItemHead::FromRect(x1, y1, x2, y2, 0, 0);
    head.itemType = type;
    if (ruleTag >= 0) {
        head.control.ruleCount = 1;
        head.control.ruleTags[0] = ruleTag;
        head.control.ruleKinds[0] = ruleKind;
        head.control.ruleParameters[0] = ruleColour;
    }
    std::array<uint8_t, Controls::ItemHead::Size> bytes{};
    head.Write(bytes);
    return bytes;
}

// The 16-byte shape record: line width, 2 bytes not read, line colour, fill colour, flags (bit 2
// not filled).
std::array<uint8_t, 16> ShapeRecord(uint16_t width, uint32_t line, uint32_t fill, bool filled)
{
    // Zeroed first, so the two bytes that put never writes, at offsets 2 and 3, have a fixed
    // value.
    std::array<uint8_t, 16> bytes{};
    // Stores the low byte first, whatever the byte order of the machine: 0xFF80C0FF written at 8
    // becomes FF C0 80 FF.
    auto put = [&bytes](size_t at, uint32_t value, size_t count) {
        for (size_t i = 0; i < count; ++i)
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put(0, width, 2);
    put(4, line, 4);
    put(8, fill, 4);
    // The stored bit has the opposite sense of the parameter: a filled shape has flags 0, an
    // unfilled one 4.
    put(12, filled ? 0 : 4, 4);
    return bytes;
}

void ApplyShapeRecord(Controls::ShapeStyle& style, const std::array<uint8_t, 16>& record)
{
    // Reverses put. Each byte is widened to unsigned before the shift, because a byte of 0x80 or
    // more shifted by 24 as a plain int would run into the sign bit.
    auto get = [&record](size_t at) {
        return uint32_t{record[at]} | uint32_t{record[at + 1]} << 8 |
               uint32_t{record[at + 2]} << 16 | uint32_t{record[at + 3]} << 24;
    };
    // The width has two bytes only; reading four here would take in the bytes that carry no
    // meaning. Its largest value, 65535, is still exact in a float.
    style.lineWidth = static_cast<float>(record[0] | record[1] << 8);
    style.lineColour = get(4);
    style.fillColour = get(8);
    style.filled = (get(12) & 4) == 0;
}

class ControlsGui : public OffscreenGui<ControlsGui, kWidth, kHeight, ControlTest>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure())
            return;
        // The ticker is shared by the process. Clearing it drops controls of earlier tests and
        // puts the blink phase back to its start, so the single tick in the test leads to the same
        // picture on each run.
        Controls::HalfSecondTicker::Shared().Clear();
    }
    void TearDown() override
    {
        // The controls go before the ticker is cleared and the base is torn down, so they are
        // destroyed while the things they were built on are still in place.
        screen.RemoveAllObjects();
        Controls::HalfSecondTicker::Shared().Clear();
        OffscreenGui::TearDown();
    }

    void DrawScreen()
    {
        // Each frame starts from opaque white, so nothing of the previous image shows through.
        // Children are drawn in the order they were added; where two overlap, the later one is on
        // top.
        gfx->Clear(0xFFFFFFFFu);
        for (size_t i = 0; i < screen.GetNumberOfChildren(); ++i)
            screen.GetChild(i)->DoDraw();
    }

    // Builds a text control with one state. The screen becomes its parent and releases it in
    // TearDown, so the returned pointer is not to be deleted by the caller. The text element is in
    // place before InitFromItem applies the rules of the head.
    Controls::ObjectControl* AddText(const Controls::ItemHead& head, const std::string& text,
                                     uint16_t flags, uint8_t alignment, bool c8)
    {
        auto* control = new Controls::ObjectControl(&screen, &host, Controls::RectOfHead(head),
                                                    false, false, false);
        control->ApplyItemHead(head);
        Controls::TextFormatRecord format;
        format.fontId = font;
        format.textColour = 0xFF000000u;
        // The two backgrounds, light grey and orange, differ clearly so that the blink phase can
        // be told from the image.
        format.background = 0xFFE0E0E0u;
        format.secondBackground = 0xFFFFC000u;
        format.flags = flags;
        format.alignment = alignment;
        auto element = std::make_unique<Controls::TextElement>(control, nullptr, format, c8);
        element->SetText(text);
        control->AddStateElement(std::move(element));
        control->InitFromItem(false, head.control, {});
        return control;
    }

    // Has the size of the window and no parent. As a member of the derived class it is destroyed
    // before the host its controls point to.
    CGUICompositeObject screen{nullptr, CGUIRect(0, 0, kWidth, kHeight)};
};

} // namespace

TEST_F(ControlsGui, ShapesTextsAndRuleOverlaysBeforeAndAfterTheRuleTagsChange)
{
    // Both tags are non-zero before the controls are made, so the first image shows them without
    // overlays; setting the tags to 0 later brings the rules into force.
    TagAt(0)->Set(int32_t{1}); // the hatch rule's tag: not in force while non-zero
    TagAt(1)->Set(int32_t{1}); // the cover rule's tag

    const auto rectHead = Controls::ItemHead::Parse(
        HeadBytes(3, 10, 10, 150, 80, IdOf(0), Controls::ControlBase::RuleHatch, 0xFFD00000u));
    auto* rect = new Controls::RectangleShape(&screen, &host, Controls::RectOfHead(rectHead));
    rect->ApplyItemHead(rectHead);
    ApplyShapeRecord(rect->Style(), ShapeRecord(2, 0xFF000000u, 0xFF80C0FFu, true));
    rect->InitFromItem(false, rectHead.control, {});

    // The -1 leaves this head without a rule, so the ellipse should look the same in both images.
    const auto ellipseHead = Controls::ItemHead::Parse(HeadBytes(5, 170, 10, 310, 80, -1, 0, 0));
    auto* ellipse = new Controls::EllipseShape(&screen, &host, Controls::RectOfHead(ellipseHead));
    ApplyShapeRecord(ellipse->Style(), ShapeRecord(3, 0xFF008000u, 0xFFFFFF80u, false));
    ellipse->InitFromItem(false, ellipseHead.control, {});

    const auto polygonHead = Controls::ItemHead::Parse(HeadBytes(6, 230, 100, 310, 160, -1, 0, 0));
    auto* polygon = new Controls::PolygonShape(&screen, &host, Controls::RectOfHead(polygonHead));
    // The points are screen coordinates, not offsets into the control: a triangle with its tip at
    // 270,100 that just fills the head's rectangle from 230,100 to 310,160.
    const Rnd::Point points[] = {{230, 160}, {270, 100}, {310, 160}};
    polygon->SetPoints(points);
    ApplyShapeRecord(polygon->Style(), ShapeRecord(1, 0xFF000080u, 0xFF40A040u, true));
    polygon->SetLineWidth(1);

    // The line runs from right to left, x from 229 down to 170, while y grows from 200 to 230, so
    // the start point is not the top left corner of the area it covers.
    auto* line = new Controls::LineShape(&screen, &host, 229, 200, 170, 230);
    line->SetLineWidth(3);
    line->Style().lineColour = 0xFF800080u;

    const auto coverHead = Controls::ItemHead::Parse(
        HeadBytes(7, 10, 100, 150, 130, IdOf(1), Controls::ControlBase::RuleCover, 0xFF0000FFu));
    // The empty flags leave this text still and on its background, so the cover rule on tag 1 is
    // what changes it between the images.
    AddText(coverHead, "Pump 1", 0, 1 | 4, false);
    AddText(Controls::ItemHead::FromRect(170, 100, 210, 190, 0, 0), "Turned",
            0x0100 | Controls::TextFormatRecord::NoWordWrap, 1 | 4, false);
    AddText(Controls::ItemHead::FromRect(10, 145, 150, 175, 0, 0), "Blinking",
            Controls::TextFormatRecord::TextBlinks | Controls::TextFormatRecord::BackgroundBlinks,
            4, false);
    // The box is 60 wide and the caption may not wrap, so the text has to run past its edges. This
    // is also the one text drawn with c8 set.
    AddText(Controls::ItemHead::FromRect(40, 190, 100, 220, 0, 0), "Overflowing caption",
            Controls::TextFormatRecord::NoWordWrap | Controls::TextFormatRecord::NoBackground,
            2 | 4, true);

    // One tick moves the blinking text into its second phase. No further tick follows, so both
    // images are taken in the same phase and differ only through the rules.
    Controls::HalfSecondTicker::Shared().Tick(); // the blink phase
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "controls_before");

    // The hatch tag is delivered to the rectangle alone, the cover tag to every control on the
    // screen, including those with no rule on it, which must ignore it. Children that are not
    // controls are passed over by the cast.
    Change(*rect, 0, 0);
    for (size_t i = 0; i < screen.GetNumberOfChildren(); ++i)
        if (auto* control = dynamic_cast<Controls::ControlBase*>(screen.GetChild(i)))
            Change(*control, 1, 0);
    EXPECT_TRUE(rect->IsDisabled());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "controls_after");
}
