// A drop-down list box drawn by the OpenGL renderer in an offscreen window and worked through
// the kit's dispatch: closed, opened by a tap, a line tapped (the box closes on it and writes its
// index), opened again and closed by a tap outside; one golden image per step.
//
// Golden images are PNGs in tests/runtime/controls/golden/; HALYARD_REGENERATE_GOLDEN=1 writes
// them again.
#include "ControlFixture.h"
#include "GuiFixture.h"
#include "support/FakeListBoxServices.h"
#include "support/GoldenImage.h"
#include "support/HiddenWindow.h"

#include <controls/ListBox.h>

#include <render/GraphicsFacade.h>

#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <kit/GfxWrap.h>

using namespace Halyard::Test;
using Controls::ListBox;
using Controls::ListBoxRecord;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class ListBoxGui : public OffscreenGui<ListBoxGui, kWidth, kHeight, ControlTest>
{
protected:
    void TearDown() override
    {
        CGUICommandHandler::Instance().Execute();
        root.RemoveAllObjects();
        OffscreenGui::TearDown();
    }
    // The closed box's list and click catcher are hidden, not removed.
    void DrawScreen() { DrawChildren(root, true); }
    void Tap(float x, float y)
    {
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONDOWN, x, y, GUIModifier::LeftButton, 0));
        root.HandleEvent(CGUIMouseEvent(ET_LBUTTONUP, x, y, GUIModifier::LeftButton, 0));
        CGUICommandHandler::Instance().Execute();
    }
    // A drop-down box of five numbers at (60, 40), 120 x 24, four lines of 20 pixels open, the
    // index on tag 0.
    ListBox* Make()
    {
        ListBoxRecord record;
        record.flags = ListBoxRecord::DropDown | ListBoxRecord::Numeric;
        record.dropLines = 4;
        record.rowHeight = 20;
        record.indexTag = static_cast<uint32_t>(IdOf(0));
        Controls::ListBoxStyles styles;
        for (Controls::ListBoxStyle* style :
             {&styles.lines, &styles.frame, &styles.selected, &styles.openFrame}) {
            style->format.fontId = drawing.font;
            style->format.textColour = 0xFF000000;
            style->format.background = 0xFFFFFFFF;
            style->fontSize = 16;
        }
        styles.selected.format.background = 0xFF80C0FF;
        const auto head = Controls::ItemHead::FromRect(60, 40, 180, 64, 1, 0);
        auto* box = new ListBox(&root, &host, head, record, styles, services);
        for (double item : {10.0, 20.0, 30.0, 40.0, 50.0})
            box->AddItem(item);
        box->Finish();
        return box;
    }

    FakeListBoxServices services;
    CGUI root{0, 0, kWidth, kHeight};
};

} // namespace

TEST_F(ListBoxGui, ADropDownBoxOpensTakesALineAndClosesFromOutside)
{
    services.lineHeight = 20;
    ListBox* box = Make();
    ASSERT_FALSE(box->HasNoSpace());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_closed");

    Tap(120, 52);
    ASSERT_TRUE(box->IsOpen());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_open");

    // The third line of the list below the box.
    const CGUIRect list = box->GetList().GetAbsRect();
    Tap(120, list.GetY1() + 2 * 20 + 10);
    EXPECT_EQ(2, TagAt(0)->AsInt64());
    EXPECT_FALSE(box->IsOpen());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_chosen");

    // Opened again and closed by a tap outside: nothing changes.
    Tap(120, 52);
    ASSERT_TRUE(box->IsOpen());
    Tap(300, 220);
    EXPECT_FALSE(box->IsOpen());
    EXPECT_EQ(2, TagAt(0)->AsInt64());
    DrawScreen();
    ExpectGoldenImage(gfx->ReadFrame(), CONTROLS_GOLDEN_DIR, "listbox_chosen");
}

// A screen whose list boxes show the same lines asks for no frame after the one that drew them:
// drawing sets the line texts' alignment, size and colours every time, and setting what is
// already there must not invalidate, or the main loop draws frames without pause.
TEST_F(ListBoxGui, DrawingUnchangedBoxesAsksForNoFurtherFrame)
{
    services.lineHeight = 20;
    ListBoxRecord plain;
    plain.rowHeight = 20;
    Controls::ListBoxStyles styles;
    for (Controls::ListBoxStyle* style : {&styles.lines, &styles.selected}) {
        style->format.fontId = drawing.font;
        style->format.textColour = 0xFF000000;
        style->format.background = 0xFFFFFFFF;
    }
    styles.lines.format.alignment = 0x05; // centred both ways
    styles.selected.format.alignment = 0x0A;
    auto* box = new ListBox(&root, &host, Controls::ItemHead::FromRect(10, 10, 150, 200, 1, 0),
                            plain, styles, services);
    for (int item = 0; item < 40; ++item)
        box->AddItem(static_cast<double>(item));
    box->Finish();
    Make(); // and a closed drop-down box

    ASSERT_TRUE(root.Redraw()) << "the new boxes were not drawn";
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(CGfxWrap::GetInstance()->GetInvalidatedRects().empty())
            << "drawing frame " << frame << " asked for another one";
        EXPECT_FALSE(root.Redraw());
    }
}
