// The keyboard's scroll-navigation list: the text the keyboard gets, the line height, and the
// colours of selection modes 0 and 1.
#include "ControlFixture.h"
#include "support/RecordingGraphicsAdaptor.h"

#include <controls/ScrollNavigationControl.h>

#include <kit/GUI.h>

using namespace Halyard::Test;
using Controls::ScrollNavigationControl;

namespace {

// A fixed table of four rows and three columns whose texts name their own cell, so an expected
// string shows which row and column were read.
class Rows final : public Controls::ScrollNavigationRowsAbs
{
public:
    uint8_t GetColumnCount() const override { return 3; }
    uint32_t GetRowCount() const override { return 4; }
    std::string GetText(uint32_t row, uint8_t column) const override
    {
        // Column 1 of row 2 gives "b2".
        return std::string(1, static_cast<char>('a' + column)) + std::to_string(row);
    }
    uint32_t GetTextColour(uint32_t) const override { return 0xFF000000u; }
    // Alpha 0 makes the row background transparent, which sets it apart from the opaque black of
    // the text.
    uint32_t GetBackgroundColour(uint32_t) const override { return 0x00FFFFFFu; }
};

// Stands in for the keyboard: it keeps the last text it was given and counts the refreshes.
// Clearing accepts makes it refuse text.
class Keyboard final : public Controls::ScrollNavigationTargetAbs
{
public:
    bool AcceptsText() const override { return accepts; }
    void SetText(const std::string& value) override { text = value; }
    void RefreshDisplay() override { ++refreshes; }

    bool accepts = true;
    std::string text;
    int refreshes = 0;
};

class ScrollNavigationTest : public ControlTest
{
protected:
    void TearDown() override
    {
        // The controls hold pointers to the fixture's host and to keyboard, so they leave the root
        // before the base class tears down.
        root.RemoveAllObjects();
        ControlTest::TearDown();
    }
    ScrollNavigationControl* Make(uint8_t mode, uint8_t column, uint8_t lineHeight = 20)
    {
        Controls::TextFormatRecord format;
        auto* control = new ScrollNavigationControl(&root, &host, CGUIRect(0, 0, 200, 100),
                                                    std::make_unique<Rows>(), mode, format, 0,
                                                    lineHeight, 14, nullptr);
        // This already sends the text of row 0 to the keyboard and refreshes it once, before any
        // call of UpdateLabels. The 3 is the layout kind.
        control->SetTarget(&keyboard, 3, column);
        return control;
    }
    std::vector<std::string> DrawnLines(ScrollNavigationControl& control)
    {
        // Forgets earlier drawing, so the returned copy holds the calls of this one control only.
        graphics.adaptor->calls.clear();
        control.DoDraw();
        return graphics.adaptor->calls;
    }

    Keyboard keyboard;
    ScopedRecordingGraphics graphics;
    // Declared last and so destroyed first, while keyboard and graphics still exist.
    CGUI root{0, 0, 800, 480};
};

TEST_F(ScrollNavigationTest, KeyboardGetsTheSelectedColumnOrAllJoinedByTabs)
{
    ScrollNavigationControl* all = Make(0, ScrollNavigationControl::AllColumns);
    EXPECT_EQ(keyboard.text, "a0\tb0\tc0");
    all->GetLines().Select(2);
    all->UpdateLabels();
    EXPECT_EQ(keyboard.text, "a2\tb2\tc2");
    // One refresh comes from SetTarget in Make and one from UpdateLabels.
    EXPECT_EQ(keyboard.refreshes, 2);

    ScrollNavigationControl* second = Make(0, 1);
    second->GetLines().Select(3);
    second->UpdateLabels();
    EXPECT_EQ(keyboard.text, "b3");
    // Layout kind 3: two cells per line.
    EXPECT_EQ(second->GetCellCount(0), 2u);

    keyboard.accepts = false;
    second->GetLines().Select(1);
    second->UpdateLabels();
    // Row 1 would have given "b1"; a keyboard that takes no text keeps the old one.
    EXPECT_EQ(keyboard.text, "b3");
}

TEST_F(ScrollNavigationTest, LineHeightZeroTakesTheFontsPlusTwo)
{
    // Make passes a font height of 14, so both 0 and 255 give 14 + 2 = 16. Other heights such as
    // 25 are taken as they are.
    EXPECT_FLOAT_EQ(Make(0, 0, 0)->GetLineHeight(), 16);
    EXPECT_FLOAT_EQ(Make(0, 0, 255)->GetLineHeight(), 16);
    EXPECT_FLOAT_EQ(Make(0, 0, 25)->GetLineHeight(), 25);
}

TEST_F(ScrollNavigationTest, SelectionModesMarkTheSelectedLine)
{
    // Mode 1: the selected line filled black (its text colour), its text the opaque inverse.
    ScrollNavigationControl* filled = Make(1, 0);
    // The rows' text colour as the adaptor prints it. Mode 1 uses it for the fill and mode 0 for
    // the two lines.
    const auto fills = RecordingGraphicsAdaptor::Hex(0xFF000000u);
    auto calls = DrawnLines(*filled);
    std::vector<std::string> rects;
    for (const auto& call : calls)
        if (call.rfind("FilledRect", 0) == 0)
            rects.push_back(call);
    // The inner area (transparent background), then only the selected line.
    ASSERT_EQ(rects.size(), 2u);
    // Row 0 is selected from the start and is 20 high, so its fill reaches from y 0 to 20.
    EXPECT_NE(rects[1].find("0,0,200,20 " + fills), std::string::npos) << rects[1];
    EXPECT_TRUE(graphics.adaptor->Matching("Line").empty());
    const auto texts = graphics.adaptor->Matching("Text ");
    // Two cells per line (layout kind 3).
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Text 'a0' ffffffff");
    EXPECT_EQ(texts[1], "Text 'b0' ffffffff");
    // Row 1 is not selected and keeps its own text colour.
    EXPECT_EQ(texts[2], "Text 'a1' ff000000");

    // Mode 0: no fill for the line, a line along its top and its bottom in its text colour.
    ScrollNavigationControl* lined = Make(0, 0);
    lined->GetLines().Select(1);
    calls = DrawnLines(*lined);
    // Only the fill of the inner area is left.
    EXPECT_EQ(graphics.adaptor->Matching("FilledRect").size(), 1u);
    const auto lines = graphics.adaptor->Matching("Line ");
    ASSERT_EQ(lines.size(), 2u);
    // Row 1 at height 20 lies between y 20 and 40, where the two lines run.
    EXPECT_EQ(lines[0], "Line 0,20,200,20 " + fills + " w1");
    EXPECT_EQ(lines[1], "Line 0,40,200,40 " + fills + " w1");
}

} // namespace
