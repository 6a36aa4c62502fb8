// Text objects and text elements: the inset box and the C8 rule, line feeds and word wrap, tag
// texts, and the font descriptions of large project fonts.
#include "ControlFixture.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/TempDir.h"

#include <controls/LargeFont.h>
#include <controls/TextElement.h>
#include <controls/TextObject.h>

#include <runner/FontTable.h>

#include <tags/StringValue.h>

#include <kit/FntWrapFreeTypeRec.h>
#include <kit/GUIResourceManager.h>

using namespace Halyard::Test;
using Controls::TextObject;

namespace {

// The widths in these tests come from measuring text in this face, so they are compared with a
// measured extent or the box size, not with fixed glyph widths.
const std::string kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Gives each test one 14-size kit font and a 40 x 30 parent. Text objects made by Make sit 2
// pixels in from every edge, so their box starts as 36 x 26 at (2, 2); most expected numbers
// derive from that.
class TextTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The wrapper is installed before the font is registered and stays until the font is
        // freed, so the manager has it for the font's whole life.
        CFntWrap::SetInstance(&font);
        auto& manager = CGUIResourceManager::Instance();
        kitFont = manager.RegisterFontResource(kFontFile, 14, FNT_NORMAL);
        // This request is paired with FreeFontResource in TearDown.
        manager.RequestFontResource(kitFont);
    }
    void TearDown() override
    {
        // Setup in reverse: the font goes while the wrapper is still installed. The instance
        // pointer is then cleared because it points at a member of this fixture, which is
        // destroyed right after the test.
        CGUIResourceManager::Instance().FreeFontResource(kitFont);
        CFntWrap::SetInstance(nullptr);
        ControlTest::TearDown();
    }
    // A text object on the parent with the kit font, aligned, unwrapped.
    std::unique_ptr<TextObject> Make(const std::string& text, bool c8, int32_t horizontal)
    {
        // Insets 2 and 2 with border 0: 40 - 2 * 2 = 36 wide and 30 - 2 * 2 = 26 high.
        auto object = std::make_unique<TextObject>(&parent, text, 2.0f, 2.0f, 0.0f, c8);
        object->SetFont(kitFont);
        object->SetAlignment(0, horizontal);
        object->SetWordWrap(false);
        // Laid out last, once font, alignment and wrap are set, since all of them bear on the box
        // the tests read.
        object->Layout();
        return object;
    }

    CFntWrapFreeTypeRec font;
    FontResource_t kitFont = 0;
    CGUIObject parent{nullptr, CGUIRect(10, 10, 50, 40)};
};

// Takes the place of the system's fonts for LargeFont. One family counts as installed, and each
// file handed over is noted, so a test can tell a refused path (no entry) from a failed add (one
// entry).
class RecordingFonts final : public Controls::FontSourceAbs
{
public:
    bool IsFamilyInstalled(const std::string& family) override { return family == installed; }
    bool AddFontFile(const std::string& path) override
    {
        // Noted before the result is returned, so an attempt that fails is counted too.
        added.push_back(path);
        return addWorks;
    }
    std::string installed = "Installed Face";
    bool addWorks = true;
    std::vector<std::string> added;
};

} // namespace

TEST_F(TextTest, C8LetsAnOverlongTextGrowOutOfItsBoxByItsAlignment)
{
    const std::string longText = "A rather long caption";
    float width = 0;
    float height = 0;
    {
        // Measured with C8 off, in a scope of its own, so the probe is gone before the objects
        // under test are made on the same parent.
        auto probe = Make(longText, false, 0);
        probe->GetTextExtent(width, height);
    }
    // Stops the test here if the text fits: the expectations below hold just for a text wider than
    // the box.
    ASSERT_GT(width, 36.0f) << "the text must not fit the 36-pixel box";

    auto left = Make(longText, true, 0);
    // Left aligned, the left edge stays at 2 and the box grows to the right.
    EXPECT_FLOAT_EQ(2, left->GetRelXPos());
    EXPECT_FLOAT_EQ(width, left->GetWidth());

    auto right = Make(longText, true, 2);
    // Right aligned, the right edge stays at 2 + 36 = 38 and the box grows to the left. A text 136
    // wide would start at 36 + (2 - 136) = -98, outside the parent.
    EXPECT_FLOAT_EQ(36 + (2 - width), right->GetRelXPos());
    EXPECT_FLOAT_EQ(width, right->GetInnerWidth());

    auto centred = Make(longText, true, 1);
    // Centred, the middle stays at 2 + 18 = 20 and the box grows on both sides. A text 136 wide
    // would start at 20 - 68 = -48.
    EXPECT_FLOAT_EQ(2 - width / 2 + 18, centred->GetRelXPos());

    // Without C8 the same text and alignment leave the box at 36, however far the text runs over.
    auto off = Make(longText, false, 2);
    EXPECT_FLOAT_EQ(2, off->GetRelXPos());
    EXPECT_FLOAT_EQ(36, off->GetWidth());

    // C8 widens a box but does not shrink it: a short text keeps the full 36 pixels, even when
    // right aligned.
    auto fits = Make("ok", true, 2);
    EXPECT_FLOAT_EQ(2, fits->GetRelXPos());
    EXPECT_FLOAT_EQ(36, fits->GetWidth());
}

TEST_F(TextTest, SizeSettersAreInertUnderC8)
{
    // The short text fits, so 36 x 26 is the plain inset box and any change could come from the
    // setters alone.
    auto c8 = Make("x", true, 0);
    c8->SetWidthUnlessC8(5);
    c8->SetHeightUnlessC8(5);
    EXPECT_FLOAT_EQ(36, c8->GetWidth());
    EXPECT_FLOAT_EQ(26, c8->GetHeight());
    auto plain = Make("x", false, 0);
    plain->SetWidthUnlessC8(5);
    plain->SetHeightUnlessC8(6);
    EXPECT_FLOAT_EQ(5, plain->GetWidth());
    EXPECT_FLOAT_EQ(6, plain->GetHeight());
}

TEST_F(TextTest, ALineFeedIsNeverWrapped)
{
    // The line feed, not the length, decides: the request to wrap is dropped, and the two lines
    // come from the feed.
    auto object = Make("first line that is long\nsecond", false, 0);
    object->SetWordWrap(true);
    EXPECT_FALSE(object->GetWordWrap());
    object->PrepareLines();
    EXPECT_EQ(2u, object->GetLines().size());
    // Without a feed the same request is accepted, so the refusal belongs to the text and does not
    // stick to the object.
    object->SetText("no feed here but quite long words");
    object->SetWordWrap(true);
    EXPECT_TRUE(object->GetWordWrap());
    // The 7 is a marker no hit would give here; finding it afterwards shows that a failed HitTest
    // leaves the line untouched.
    uint32_t line = 7;
    uint32_t column = 7;
    EXPECT_FALSE(object->HitTest(3, 3, line, column));
    EXPECT_EQ(7u, line);
}

TEST_F(TextTest, MalformedUtf8ShowsReplacementCharacters)
{
    // The literal is split because a hex escape takes every hex digit that follows, so "\x82b"
    // would be read as one escape. E2 82 opens a three-byte sequence that the 'b' cuts short; the
    // 'b' itself must survive as the fourth character.
    auto object = Make(std::string("a\xE2\x82"
                                   "b",
                                   4),
                       false, 0);
    // Each byte of the cut sequence stands for one replacement character.
    EXPECT_EQ(4u, object->GetText().GetLength());
    EXPECT_EQ(0xFFFDu, object->GetText().CodePointAt(1));
    EXPECT_EQ(0xFFFDu, object->GetText().CodePointAt(2));
    EXPECT_EQ(U'b', object->GetText().CodePointAt(3));
    ScopedRecordingGraphics graphics;
    object->SetRotation(90);
    object->Draw();
    ASSERT_EQ(1u, graphics.adaptor->calls.size());
    // rfind with position 0 can match at the start alone, so this checks the prefix of the
    // recorded call and ignores the rest.
    EXPECT_EQ(0u, graphics.adaptor->calls[0].rfind("TextRotated 90", 0));
}

TEST_F(TextTest, TagTextsFollowTheirValueAndAnUnknownTagShowsNothing)
{
    // The value is set before the element exists, so the element has to read it while it is being
    // built.
    Tag::ValueManager::Instance()->SetValue(FirstTag + 5, Tag::Value::Create<int32_t>(42));
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), false, false, false);
    Controls::TextFormatRecord format;
    format.kind = Controls::TextFormatRecord::TagText;
    format.textId = FirstTag + 5;
    format.fontId = kitFont;
    auto element = std::make_unique<Controls::TextElement>(&control, nullptr, format);
    EXPECT_EQ("42", element->GetText());
    // Building the element takes one subscription at the host and one use of the tag; both are
    // given back when it is destroyed.
    EXPECT_EQ(1u, host.CountFor(TagAt(5)));
    EXPECT_EQ(1u, TagAt(5)->GetUsageCount());
    TagAt(5)->Set(int32_t{43});
    // Guards the index 0 below, and shows that a new value adds no second subscription.
    ASSERT_EQ(1u, host.CountFor(TagAt(5)));
    // The test host just keeps the subscription, so the update is delivered by hand to the
    // observer stored with it.
    static_cast<Tag::UpdateObserver*>(host.subscriptions[0].second)->OnUpdate(TagAt(5)->GetData());
    EXPECT_EQ("43", element->GetText());

    format.textId = 99999;
    Controls::TextElement unknown(&control, nullptr, format);
    EXPECT_EQ("", unknown.GetText());
    // A refresh reports true even though there is no such tag and the text stays empty.
    EXPECT_TRUE(unknown.RefreshText());
    EXPECT_EQ("", unknown.GetText());
    // The unknown element is still alive here, so counts of 0 also show that it held nothing on
    // tag 5.
    element.reset();
    EXPECT_EQ(0u, host.CountFor(TagAt(5)));
    EXPECT_EQ(0u, TagAt(5)->GetUsageCount());
}

TEST_F(TextTest, SetTextWithTheSameTextChangesNothing)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(0, 0, 40, 20), false, false, false);
    Controls::TextElement element(&control, nullptr, Controls::TextFormatRecord{});
    // The result says whether the text changed: true for the first "Pump", false for the repeat.
    EXPECT_TRUE(element.SetText("Pump"));
    EXPECT_TRUE(element.IsExplicitText());
    EXPECT_FALSE(element.SetText("Pump"));
    EXPECT_EQ("Pump", element.GetText());
    EXPECT_FALSE(element.SetCaretAtPoint(5, 5)) << "a static text has no caret";
    // The text object is made when a text is first set, so this element, which never gets one, has
    // to answer without it.
    Controls::TextElement empty(&control, nullptr, Controls::TextFormatRecord{});
    EXPECT_FALSE(empty.SetCaretAtPoint(5, 5)) << "no text object yet";
}

TEST(LargeFont, OnlyFontsAbove120GetADescription)
{
    TempDir project;
    FontTable table(
        project.Path().string() + "/", [] { return 1.0; }, false);
    // The last two flags are the ones that come back as bold weight and italic.
    table.AddFont(1, "Project Face", "Face.ttf", 100, false, true, true);
    RecordingFonts fonts;
    const std::string directory = project.Path().string();
    // 120 is still an ordinary font; 121 is the first size to get a description.
    EXPECT_FALSE(Controls::LargeFont::Describe(5, 120, &table, directory, fonts));
    const auto description = Controls::LargeFont::Describe(5, 121, &table, directory, fonts);
    ASSERT_TRUE(description);
    // The height is the font size negated.
    EXPECT_EQ(-121, description->height);
    EXPECT_EQ(Controls::FontDescription::Bold, description->weight);
    EXPECT_TRUE(description->italic);
    EXPECT_EQ("Project Face", description->face);
    ASSERT_EQ(1u, fonts.added.size());
    // The file name is resolved under appl/fonts in the project directory.
    EXPECT_EQ(directory + "/appl/fonts/Face.ttf", fonts.added[0]);
    // Added once only.
    Controls::LargeFont::Describe(5, 140, &table, directory, fonts);
    EXPECT_EQ(1u, fonts.added.size());
}

TEST(LargeFont, FilesLeavingTheFontFolderOrAddingNothingFallBackToArial)
{
    TempDir project;
    RecordingFonts fonts;
    const std::string directory = project.Path().string();
    // One table entry with the expected face and the expected number of attempts to add its file.
    struct Case
    {
        std::string family;
        std::string file;
        bool addWorks;
        std::string face;
        size_t adds;
    };
    // The first two paths leave the font folder, by a parent step or an absolute path, and are
    // refused before anything is added. A file that cannot be added costs one attempt. An
    // installed family needs no file. A family name of 32 characters has its file added, yet the
    // name is not used as the face.
    for (const Case& c : {Case{"Escaping Face", "../x.ttf", true, "Arial", 0},
                          Case{"Escaping Face", "/etc/x.ttf", true, "Arial", 0},
                          Case{"Broken Face", "Broken.ttf", false, "Arial", 1},
                          Case{"Installed Face", "Any.ttf", true, "Installed Face", 0},
                          Case{std::string(32, 'F'), "Long.ttf", true, "Arial", 1}}) {
        FontTable table(
            directory + "/", [] { return 1.0; }, false);
        table.AddFont(1, c.family, c.file, 100, true, false, false);
        // The recorder is shared by all cases, so the count starts again for each.
        fonts.added.clear();
        fonts.addWorks = c.addWorks;
        const auto description = Controls::LargeFont::Describe(5, 200, &table, directory, fonts);
        ASSERT_TRUE(description);
        EXPECT_EQ(c.face, description->face) << c.file;
        EXPECT_EQ(Controls::FontDescription::Normal, description->weight);
        EXPECT_EQ(c.adds, fonts.added.size()) << c.file;
    }
}

TEST_F(TextTest, TheTextObjectKeepsTheDescriptionWithItsAlignment)
{
    auto& manager = CGUIResourceManager::Instance();
    // One size on each side of the limit, from the same file.
    const FontResource_t large = manager.RegisterFontResource(kFontFile, 121, FNT_NORMAL);
    const FontResource_t limit = manager.RegisterFontResource(kFontFile, 120, FNT_NORMAL);
    RecordingFonts fonts;
    TextObject::SetFontEnvironment(nullptr, "", &fonts);
    TextObject object(&parent, "Big", 0, 0, 0, false);
    // Set before the font, so the description made in SetFont has to pick the alignment up from
    // the object.
    object.SetAlignment(1, 2);
    object.SetFont(large);
    ASSERT_TRUE(object.GetFontDescription());
    EXPECT_EQ(-121, object.GetFontDescription()->height);
    EXPECT_EQ("Arial", object.GetFontDescription()->face);
    EXPECT_EQ(2u | 4u, object.GetFontDescription()->alignmentBits);
    // The description comes on top of the font resource and does not replace it.
    EXPECT_EQ(large, object.GetFont());
    // Going back to a size within the limit drops the description instead of leaving the old one
    // behind.
    object.SetFont(limit);
    EXPECT_FALSE(object.GetFontDescription());
    // The environment is static and holds a pointer to the local recorder, so it is cleared before
    // that goes out of scope.
    TextObject::SetFontEnvironment(nullptr, "", nullptr);
}

TEST_F(TextTest, AnEditTextKeepsItsBoxAndPlacesItsCaretUnderAPoint)
{
    // Parent 40 x 30, inset 2 + border 1: the box is 34 x 24 at (3, 3), whatever comes later.
    Controls::EditTextObject edit(&parent, "ab\ncd", std::nullopt, 2.0f, 2.0f, 1.0f, true);
    edit.SetFont(kitFont);
    EXPECT_EQ(3, edit.GetRelXPos());
    EXPECT_EQ(3, edit.GetRelYPos());
    EXPECT_EQ(34, edit.GetWidth());
    EXPECT_EQ(24, edit.GetHeight());
    // For a plain text object these insets would mean a box of 20 x 10 at (10, 10). The edit text
    // keeps the box it was built with, though C8 is on and the next text is too long for it.
    edit.SetInsets(10, 10, 0);
    edit.SetText("a much longer text that would not fit");
    EXPECT_EQ(3, edit.GetRelXPos()) << "C8 does not move an edit text";
    EXPECT_EQ(34, edit.GetWidth());
    edit.SetText("ab\ncd");

    uint32_t line = 9;
    uint32_t column = 9;
    // Far right of the second line: its end; far left of the first line: its start.
    ASSERT_TRUE(edit.HitTest(500, 20, line, column));
    // Lines and columns count from 0, and a column is a gap between characters: 2 is the place
    // after "cd".
    EXPECT_EQ(1u, line);
    EXPECT_EQ(2u, column);
    ASSERT_TRUE(edit.HitTest(-5, -5, line, column));
    EXPECT_EQ(0u, line);
    EXPECT_EQ(0u, column);
    // Both values are past the end: the line is cut to 1, the last one, and the column to 2, the
    // length of that line.
    edit.SetCaret(7, 7);
    EXPECT_EQ(1u, edit.GetCaretLine()) << "the caret is limited to the text";
    EXPECT_EQ(2u, edit.GetCaretColumn());

    // The plain text object never answers a point.
    auto plain = Make("ab", false, 0);
    EXPECT_FALSE(plain->HitTest(1, 1, line, column));
}

TEST_F(TextTest, AnEditableElementMovesItsCaretToThePoint)
{
    Controls::ObjectControl control(nullptr, &host, CGUIRect(20, 10, 80, 40), false, false, false);
    // The last argument makes the element editable, so its text object is an EditTextObject rather
    // than a plain one.
    Controls::TextElement element(&control, nullptr, Controls::TextFormatRecord{}, false, true);
    EXPECT_TRUE(element.SetText("12345"));
    // Valid after SetText alone, since that call creates the text object.
    auto* edit = dynamic_cast<Controls::EditTextObject*>(element.GetTextObject());
    ASSERT_NE(nullptr, edit);
    edit->SetFont(kitFont);
    // SetCaretAtPoint takes absolute coordinates, whereas HitTest on the edit text takes relative
    // ones; the owner's position is added here to match.
    const float x = control.GetOwner()->GetAbsXPos();
    const float y = control.GetOwner()->GetAbsYPos();
    ASSERT_TRUE(element.SetCaretAtPoint(x + 500, y + 5));
    // 500 pixels to the right is past the whole text, so the caret lands after the fifth
    // character.
    EXPECT_EQ(5u, edit->GetCaretColumn());
    // Left of the text, in absolute coordinates: the start.
    ASSERT_TRUE(element.SetCaretAtPoint(x, y + 5));
    EXPECT_EQ(0u, edit->GetCaretColumn());
    EXPECT_TRUE(element.SetCaret(0, 3));
    EXPECT_EQ(3u, edit->GetCaretColumn());

    Controls::TextElement none(&control, nullptr, Controls::TextFormatRecord{}, false, true);
    EXPECT_FALSE(none.SetCaret(0, 1)) << "no text object yet";
}
