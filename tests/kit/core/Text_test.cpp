// Texts: the UTF-8 string, line breaking, alignment, state colours and the editable text's caret.
#include "KitHarness.h"

#include <kit/GUIEditableText.h>
#include <kit/GUIText.h>
#include <kit/eC_String.h>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// Lengths and positions count code points, while GetByteLength counts UTF-8 bytes: the characters
// take 1, 2, 3, 4 and 1 bytes, so 11 bytes hold 5 code points. Reading past the end is no error:
// Mid gives an empty string and CodePointAt gives 0.
TEST(KitString, CountsAndCutsCodePoints)
{
    const eC_String text("aé€😀b");
    EXPECT_EQ(text.GetByteLength(), 1u + 2 + 3 + 4 + 1);
    EXPECT_EQ(text.GetLength(), 5u);
    EXPECT_EQ(text.Mid(1, 3).ToUtf8(), "é€😀");
    EXPECT_EQ(text.Mid(4).ToUtf8(), "b");
    EXPECT_EQ(text.Mid(9).ToUtf8(), "");
    EXPECT_EQ(text.CodePointAt(3), U'😀');
    EXPECT_EQ(text.CodePointAt(5), U'\0');
    EXPECT_EQ(eC_String::FromCodePoint(U'€').ToUtf8(), "€");
    // A surrogate half has no UTF-8 form, so the replacement character U+FFFD is encoded in its
    // place.
    EXPECT_EQ(eC_String::FromCodePoint(0xD800).ToUtf8(), "\xEF\xBF\xBD");
}

// The literal is split around "a" and "b" because both are hex digits: written in one piece, the
// \x escape before each would swallow it.
TEST(KitString, MalformedBytesCountAsOneCodePointEach)
{
    // A lone continuation byte, a cut-off sequence (two bytes) and an overlong form (one).
    const eC_String text(std::string("\x80"
                                     "a"
                                     "\xE2\x82"
                                     "b"
                                     "\xE0\x80\xAF",
                                     8));
    // One for 80, one for a, two for E2 82, one for b and one for the whole of E0 80 AF make 6.
    // That puts b at index 4 and the overlong form at 5.
    EXPECT_EQ(text.GetLength(), 6u);
    EXPECT_EQ(text.CodePointAt(0), 0xFFFDu);
    EXPECT_EQ(text.CodePointAt(1), U'a');
    EXPECT_EQ(text.CodePointAt(4), U'b');
    EXPECT_EQ(text.CodePointAt(5), 0xFFFDu);
}

// Fixture for texts that live on the test's stack and take their position, state and redraw area
// from owner. The harness must be declared before owner, whose initialiser already uses h.root.
class Text : public ::testing::Test
{
protected:
    Harness h;
    // Covers (100, 50)-(300, 150) on the screen; the absolute coordinates expected below are
    // worked out from this.
    CGUIObject* owner = new CGUIObject(&h.root, 100, 50, 200, 100);

    // Lays the text out first, so the lines returned reflect the width, wrapping and string set
    // just before the call.
    std::vector<std::string> LinesOf(CGUIText& text)
    {
        text.PrepareLines();
        std::vector<std::string> out;
        for (const auto& line : text.GetLines())
            out.push_back(line.text.ToUtf8());
        return out;
    }
    // Calls DoDraw directly instead of running a frame, and clears the records first, so the
    // result holds this one text's output and nothing drawn earlier.
    std::vector<GfxRecord> DrawnTexts(CGUIText& text)
    {
        h.gfx.ClearRecords();
        text.DoDraw();
        return h.gfx.GetRecords(GfxRecord::Kind::Text);
    }
};

TEST_F(Text, WordWrapBreaksAtBlanksAndInsideLongWords)
{
    // 10 px per character, 60 px box: six characters a line.
    CGUIText text(owner, "one two three abcdefghij", 0, 0, 60, 100);
    // Wrapping is off until asked for: 24 characters, 240 px, stay on one line in a 60 px box.
    EXPECT_EQ(LinesOf(text), std::vector<std::string>{"one two three abcdefghij"});
    text.SetWordWrap(true);
    // "one two" would need 70 px, so each word gets its own line and the blank at a break is
    // dropped. The ten-letter word fits no line and is cut after six characters.
    EXPECT_EQ(LinesOf(text), (std::vector<std::string>{"one", "two", "three", "abcdef", "ghij"}));
    text.SetWidth(80);
    EXPECT_EQ(LinesOf(text), (std::vector<std::string>{"one two", "three", "abcdefgh", "ij"}));
}

TEST_F(Text, LineFeedsAlwaysBreak)
{
    // Word wrap is left off here, so the breaks come from the line feeds alone.
    CGUIText text(owner, "ab\n\ncd", 0, 0, 60, 100);
    EXPECT_EQ(LinesOf(text), (std::vector<std::string>{"ab", "", "cd"}));
    eC_Value width = 0;
    eC_Value height = 0;
    text.GetTextExtent(width, height);
    // The width is that of the widest line, and the empty middle line counts towards the height
    // like the others.
    EXPECT_EQ(width, 20);
    EXPECT_EQ(height, 3 * FixedFont::LineHeight);
    // Line starts index the whole string, line feeds included: a, b and two feeds come before c,
    // so it is at 4.
    EXPECT_EQ(text.GetLines()[2].start, 4u);
}

TEST_F(Text, AlignmentPlacesLinesInTheBox)
{
    // Box at (110, 60) absolute, 100 x 60; "abcd" is 40 x 20.
    CGUIText text(owner, "abcd", 10, 10, 100, 60);
    struct Case
    {
        int32_t horizontal, vertical;
        eC_Value x, y;
    };
    // 0 is start, 1 centre, 2 end. Across, 60 px are free, giving offsets of 0, 30 and 60; down,
    // 40 px are free, giving 0, 20 and 40.
    const Case cases[] = {
        {0, 0, 110, 60}, {1, 0, 140, 60}, {2, 0, 170, 60}, {0, 1, 110, 80}, {2, 2, 170, 100},
    };
    for (const Case& c : cases) {
        text.SetAligned(c.horizontal, c.vertical);
        const auto drawn = DrawnTexts(text);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x1, c.x) << c.horizontal << "/" << c.vertical;
        EXPECT_EQ(drawn[0].y1, c.y) << c.horizontal << "/" << c.vertical;
        EXPECT_EQ(drawn[0].text, "abcd");
    }
}

TEST_F(Text, AnchorObjectReplacesTheParentForPlacement)
{
    auto* anchor = new CGUIObject(&h.root, 400, 300, 10, 10);
    CGUIText text(owner, "x", 5, 5, 50, 20);
    text.SetAnchorObject(anchor);
    // Setting the anchor alone changes nothing: the parent still counts (100 + 5) until its use is
    // switched on, which gives 400 + 5.
    EXPECT_EQ(text.GetAbsXPos(), 105);
    text.SetUseAnchorObject(true);
    EXPECT_EQ(text.GetAbsXPos(), 405);
    delete anchor; // held weakly: back to the parent
    EXPECT_EQ(text.GetAbsXPos(), 105);
}

TEST_F(Text, ColourFollowsTheParentsState)
{
    CGUIText text(owner, "x", 0, 0, 50, 20);
    // The order is normal, focused, disabled, pressed.
    text.SetTextColors({0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    EXPECT_EQ(text.GetCurrentColor(), 0xFF000001u);
    h.root.SetFocus(owner);
    EXPECT_EQ(text.GetCurrentColor(), 0xFF000002u);
    // The point lies inside owner, which already has the focus: pressed wins over focused. No
    // release follows, so the next step also shows disabled winning over pressed.
    h.Press(150, 60);
    EXPECT_EQ(text.GetCurrentColor(), 0xFF000004u);
    owner->SetDisabled(true);
    EXPECT_EQ(text.GetCurrentColor(), 0xFF000003u);
    ASSERT_EQ(DrawnTexts(text).size(), 1u);
    EXPECT_EQ(DrawnTexts(text)[0].colour, 0xFF000003u);
}

TEST_F(Text, TextChangesInvalidateTheParent)
{
    CGUIText text(owner, "x", 0, 0, 50, 20);
    // Gets the frame due from the set-up out of the way, so that what is counted below comes from
    // the text alone.
    h.Turn();
    h.gfx.ClearInvalidatedRects();
    text.SetTextString("y");
    ASSERT_EQ(h.gfx.GetInvalidatedRects().size(), 1u);
    EXPECT_EQ(h.gfx.GetInvalidatedRects()[0], owner->GetAbsRect());
    // Colours set again unchanged (as drawing code does every frame) leave nothing to redraw.
    h.gfx.ClearInvalidatedRects();
    const CGUIText::Colors colours{0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};
    text.SetTextColors(colours);
    EXPECT_EQ(h.gfx.GetInvalidatedRects().size(), 1u);
    h.gfx.ClearInvalidatedRects();
    text.SetTextColors(colours);
    EXPECT_TRUE(h.gfx.GetInvalidatedRects().empty());
    // One differing colour is enough, even that of a state the owner is not in.
    text.SetTextColors({0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000005u});
    EXPECT_EQ(h.gfx.GetInvalidatedRects().size(), 1u);
    delete owner; // a text whose parent went away stays usable
    text.SetTextString("z");
    EXPECT_EQ(text.GetParent(), nullptr);
}

TEST_F(Text, CopiesAreIndependent)
{
    CGUIText prototype(nullptr, "", 0, 0, 0, 0);
    prototype.SetTextColors({1, 2, 3, 4});
    // The copy takes over the colours; the parent and string it is given afterwards must not reach
    // the prototype.
    CGUIText copy = prototype;
    copy.SetParent(owner);
    copy.SetTextString("copy");
    EXPECT_EQ(prototype.GetText().ToUtf8(), "");
    EXPECT_EQ(copy.GetTextColors().pressed, 4u);
    EXPECT_EQ(prototype.GetParent(), nullptr);
}

TEST_F(Text, WithoutAFontWrapperNothingIsMeasuredOrDrawn)
{
    // The font wrapper is a global instance, so it is put back at the end. The checks between use
    // EXPECT, which carries on after a failure and so still reaches that line.
    CFntWrap::ClearInstance(&h.font);
    CGUIEditableText text(owner, "abc", 0, 0, 50, 20);
    // Starts at 1 so that a 0 afterwards proves the call wrote it.
    eC_Value width = 1;
    eC_Value height = 1;
    text.GetTextExtent(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    size_t line = 9;
    size_t column = 9;
    EXPECT_FALSE(text.HitTest(5, 5, line, column));
    EXPECT_TRUE(DrawnTexts(text).empty());
    CFntWrap::SetInstance(&h.font);
}

// --- Editable text --------------------------------------------------------------------------

TEST_F(Text, CaretHitTestFindsTheNearestBoundaryLimitedToTheText)
{
    CGUIEditableText text(owner, "abcd\nxy", 0, 0, 200, 100);
    struct Case
    {
        eC_Value x, y;
        size_t line, column;
    };
    // Boundaries lie every 10 px and lines every 20: x 4 is nearer to 0, x 6 nearer to 10, and the
    // midpoint 15 goes to the right. Points outside take the nearest line and column.
    const Case cases[] = {
        {0, 0, 0, 0},   {4, 5, 0, 0},   {6, 5, 0, 1},    {39, 19, 0, 4},
        {500, 5, 0, 4}, {15, 25, 1, 2}, {15, 400, 1, 2}, {-30, -30, 0, 0},
    };
    for (const Case& c : cases) {
        size_t line = 99;
        size_t column = 99;
        ASSERT_TRUE(text.HitTest(c.x, c.y, line, column));
        EXPECT_EQ(line, c.line) << c.x << "," << c.y;
        EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    }
    // Centred text: the point is taken relative to where the line starts.
    text.SetAligned(CGUIText::ALIGN_CENTER, CGUIText::ALIGN_START);
    size_t line = 0;
    size_t column = 0;
    // The point is 11 px into the line, nearest to boundary 1; measured from the box instead, 91
    // would lie past the end and give 4.
    ASSERT_TRUE(text.HitTest(81 + 10, 5, line, column)); // "abcd" starts at 80
    EXPECT_EQ(column, 1u);
}

TEST_F(Text, EditingAtTheCaret)
{
    CGUIEditableText text(owner, "ab\ncd", 0, 0, 200, 100);
    text.SetCaret(1, 99); // limited to the line
    EXPECT_EQ(text.GetCaretColumn(), 2u);
    EXPECT_EQ(text.GetCaretIndex(), 5u);
    // The caret moves on by the two code points inserted, not by their three bytes.
    text.InsertAtCaret("é!");
    EXPECT_EQ(text.GetText().ToUtf8(), "ab\ncdé!");
    EXPECT_EQ(text.GetCaretColumn(), 4u);
    EXPECT_TRUE(text.DeleteBeforeCaret());
    EXPECT_EQ(text.GetText().ToUtf8(), "ab\ncdé");
    text.SetCaret(1, 0);
    EXPECT_TRUE(text.DeleteBeforeCaret()); // joins the lines
    EXPECT_EQ(text.GetText().ToUtf8(), "abcdé");
    EXPECT_EQ(text.GetCaretLine(), 0u);
    EXPECT_EQ(text.GetCaretColumn(), 2u);
    // Removes the c behind the caret, which stayed where the lines were joined.
    EXPECT_TRUE(text.DeleteAfterCaret());
    EXPECT_EQ(text.GetText().ToUtf8(), "abdé");
    text.SetCaret(0, 4);
    EXPECT_FALSE(text.DeleteAfterCaret());
    // A new string pulls the caret back into it, here from column 4 to 0.
    text.SetTextString("");
    EXPECT_EQ(text.GetCaretColumn(), 0u);
    EXPECT_FALSE(text.DeleteBeforeCaret());
}

TEST_F(Text, RotatedDrawingTurnsAboutTheOwnersCentre)
{
    // Owner (100, 50)-(300, 150), centre (200, 100); the text inset by 10 on every side.
    CGUIText text(owner, "abcd efgh ij", 10, 10, 180, 80);
    text.SetWordWrap(true);
    struct Case
    {
        int32_t angle;
        eC_Value turned;
        std::vector<std::pair<eC_Value, eC_Value>> at; // top left of each line
    };
    // Angles are brought into 0 to 359, so 360 draws upright and -90 is 270. Positions are those
    // before turning. For a quarter turn the turned owner is (150, 0)-(250, 200), inset to (160,
    // 10); "abcd efgh" needs 90 px of the 80, so "efgh ij" goes to the second line, 20 lower.
    const Case cases[] = {
        {0, 0, {{110, 60}}},
        {360, 0, {{110, 60}}},
        {180, 180, {{110, 60}}},
        // A quarter turn lays the lines out in the turned owner (100 x 200 about the same
        // centre) with the same insets: 80 wide, so the text breaks into two lines.
        {90, 90, {{160, 10}, {160, 30}}},
        {-90, 270, {{160, 10}, {160, 30}}},
    };
    for (const Case& c : cases) {
        h.gfx.ClearRecords();
        text.DoDrawRotated(c.angle);
        const auto texts = h.gfx.GetRecords(GfxRecord::Kind::Text);
        ASSERT_EQ(texts.size(), c.at.size()) << c.angle;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(std::make_pair(texts[i].x1, texts[i].y1), c.at[i]) << c.angle;
            EXPECT_EQ(texts[i].angle, c.turned) << c.angle;
            if (c.turned != 0) {
                EXPECT_EQ(texts[i].pivotX, 200);
                EXPECT_EQ(texts[i].pivotY, 100);
            }
        }
        EXPECT_EQ(h.font.GetTextRotation(), 0) << c.angle; // later texts are upright
    }
    // The turned layout does not stay: the upright text is one line in its own box.
    EXPECT_EQ(LinesOf(text), std::vector<std::string>{"abcd efgh ij"});
    EXPECT_EQ(text.GetWidth(), 180);
    EXPECT_EQ(text.GetHeight(), 80);
}

TEST_F(Text, ClipLimitsTheTextAndIsPutBack)
{
    CGUIText text(owner, "abc", 0, 0, 200, 100);
    h.gfx.SetCliprect(CGUIRect(0, 0, 250, 480));
    text.BeginClip(CGUIRect(100, 50, 300, 150));
    EXPECT_EQ(h.gfx.GetCliprect(), CGUIRect(100, 50, 250, 150)); // cut to the clip in force
    text.BeginClip(CGUIRect(120, 60, 200, 100));                 // replaces the area
    h.gfx.ClearRecords();
    text.DoDraw();
    const auto texts = h.gfx.GetRecords(GfxRecord::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].clip, CGUIRect(120, 60, 200, 100));
    // One call undoes both BeginClip calls: the clip remembered is the one from before the first,
    // not the area the second replaced.
    text.EndClip();
    EXPECT_EQ(h.gfx.GetCliprect(), CGUIRect(0, 0, 250, 480));
    h.gfx.SetCliprect(CGUIRect(0, 0, 50, 50));
    text.EndClip(); // nothing remembered: the clip stays
    EXPECT_EQ(h.gfx.GetCliprect(), CGUIRect(0, 0, 50, 50));
}

TEST_F(Text, VisibleCaretIsDrawnAfterTheCharactersBeforeIt)
{
    CGUIEditableText text(owner, "abc", 0, 0, 200, 100);
    text.SetCaret(0, 2);
    text.SetCaretVisible(true);
    h.gfx.ClearRecords();
    text.DoDraw();
    const auto lines = h.gfx.GetRecords(GfxRecord::Kind::Line);
    // Characters are recorded as Text, so the single Line is the caret.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 120); // owner at 100, two characters of 10
    EXPECT_EQ(lines[0].y2 - lines[0].y1, FixedFont::LineHeight);
}

} // namespace
