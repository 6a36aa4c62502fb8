// A parameter table drawn by the OpenGL renderer in an offscreen window, dragged and clicked
// through the kit's dispatch; one golden image per step.
//
// Golden images are PNGs in tests/runtime/controls/golden/; HALYARD_REGENERATE_GOLDEN=1 writes
// them again.
#include "ControlFixture.h"
#include "GuiFixture.h"
#include "support/FakeControlServices.h"
#include "support/FakeRunnerGUI.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"
#include "support/ManualClock.h"

#include <controls/TableControl.h>

#include <render/GraphicsFacade.h>

#include <kit/GUI.h>
#include <kit/GUITimer.h>

#include <cstring>

using namespace Halyard::Test;
using Controls::TableControl;

namespace {

// The test takes one table of 12 rows through a drag, the free scrolling after it and a click, and
// reads the frame back at each stage. Input enters as mouse events on the root, and the test
// itself advances the manual clock, which keeps scroll speeds and pictures repeatable. The drag
// and its run-out decide the scroll position, and that position decides which row the click hits,
// so the steps depend on their order.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

class TableGui : public OffscreenGui<TableGui, kWidth, kHeight, ControlTest>
{
protected:
    void SetUp() override
    {
        OffscreenGui::SetUp();
        clock.SetTickMs(50'000);
    }
    void TearDown() override
    {
        // The table goes while the window, the tags and the parameter list it uses still exist.
        root.RemoveAllObjects();
        OffscreenGui::TearDown();
    }
    void DrawScreen() { DrawChildren(root); }
    void Press(float x, float y)
    {
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, GUIModifier::LeftButton, 0));
    }
    void Move(float x, float y)
    {
        // Time has to pass between moves for the drag to have a speed: 5 pixels in 10 ms make 0.5
        // pixels per ms, which the release carries on.
        clock.AdvanceMs(10);
        root.HandleEvent(CGUIMouseEvent(ET_MOUSEMOVE_ARMED, x, y, GUIModifier::LeftButton, 0));
    }
    void Release(float x, float y) { root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, x, y, 0, 0)); }
    TableControl* MakeTable()
    {
        for (uint32_t i = 0; i < 12; ++i) {
            uint8_t r[ParameterList::RecordSize] = {};
            const uint16_t keyboard = 65001;
            std::memcpy(r, &keyboard, 2);
            const uint32_t none = 0xFFFFFFFF;
            std::memcpy(r + 4, &none, 4);
            // Row n has the id 100 + n and reads "Parameter n", so the id written by a click tells
            // which row was hit.
            const uint32_t id = 100 + i;
            std::memcpy(r + 48, &id, 4);
            const uint32_t text = i;
            std::memcpy(r + 52, &text, 4);
            r[56] = 1;
            runner.texts[i] = "Parameter " + std::to_string(i);
            parameters.AddEntry(r, nullptr);
        }
        uint8_t body[Controls::TableRecord::Size] = {};
        body[4] = 1;
        // One width for each of the four columns. 0x06 below shows columns 1 and 2, and the last
        // shown column is stretched past its own 150 to the table's right edge.
        const uint16_t widths[4] = {0, 50, 150, 0};
        std::memcpy(body + 6, widths, sizeof widths);
        body[14] = 0x06 | 0x20;
        body[15] = 1;
        body[16] = 24;
        std::memcpy(body + 20, "####", 4);
        const uint32_t selected = FirstTag + 15;
        std::memcpy(body + 40, &selected, 4);
        const uint32_t background = 0xFFE0E0E0;
        std::memcpy(body + 44, &background, 4);
        auto head = Controls::ItemHead::FromRect(40, 40, 280, 200, 0, 0);
        head.itemNumber = 3;
        std::array<Controls::TextFormatRecord, 2> styles{};
        styles[0].fontId = drawing.font;
        styles[0].textColour = 0xFF000000;
        styles[0].background = 0xFFFFFFFF;
        styles[1] = styles[0];
        Controls::TableEnvironment environment{&parameters, nullptr, nullptr, {}, {}};
        auto* table = new TableControl(&root, &host, head, Controls::TableRecord::Parse(body),
                                       styles, {1}, environment);
        table->Attach();
        return table;
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    FakeRunnerGUI runner;
    FakeControlServices services;
    ParameterList parameters;
    CGUI root{0, 0, kWidth, kHeight};
};

} // namespace

TEST_F(TableGui, DragsAndClicksThroughATable)
{
    TableControl* table = MakeTable();
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "table_first");

    // A drag of 40 pixels up: the first 11 pixels do not scroll, the rest does, and the
    // release goes on scrolling by itself until the speed has faded.
    Press(150, 150);
    for (float y = 145; y >= 110; y -= 5)
        Move(150, y);
    // Of the eight moves of 5 pixels, the first two (5 and 10 pixels from the press) scroll
    // nothing; the other six scroll 5 each, which makes 30.
    EXPECT_EQ(-30, table->GetLines().GetAbsolutePosition());
    Release(150, 110);
    EXPECT_TRUE(table->GetLines().IsAnimating());
    // At most 200 ticks of 20 ms, 4 seconds on the manual clock: scrolling that never fades fails
    // the check below instead of hanging the test.
    for (int tick = 0; tick < 200 && table->GetLines().IsAnimating(); ++tick) {
        clock.AdvanceMs(20);
        CGUITimer::Instance().Process();
    }
    EXPECT_FALSE(table->GetLines().IsAnimating());
    EXPECT_FALSE(table->GetLines().IsIndicatorShown());
    const int position = table->GetLines().GetAbsolutePosition();
    // The drag itself ended at -30, so the free run must have added more than another 30 pixels.
    EXPECT_LT(position, -60);
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "table_dragged");

    // A click on a row selects its entry and writes its id.
    const int top = -position / 24;
    // Aims 10 pixels into the row after the topmost, which may be partly scrolled out. At position
    // -100, top is 4 and row 5 begins at 40 - 100 + 5 x 24 = 60, so y is 70 and the id written is
    // 105.
    const float y = 40 + static_cast<float>(position + top * 24 + 24) + 10;
    Press(150, y);
    Release(150, y);
    EXPECT_EQ(100 + top + 1, TagAt(15)->AsInt32());
    EXPECT_EQ(top + 1, table->GetLines().GetSelected());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "table_clicked");
}
