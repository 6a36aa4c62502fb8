// Texts with embedded tag values on screens read from files: the screen answers the text
// elements with the pieces of its displayable-text table, and the texts follow their tags.
#include "runtime/controls/ControlFixture.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"

#include <SampleScreens.h>
#include <ScreenWriter.h>

#include <controls/CompositeText.h>
#include <controls/SmallControls.h>
#include <controls/TextElement.h>
#include <items/ControlFactory.h>
#include <resources/ItemListLoader.h>
#include <screens/ScreenBase.h>
#include <screens/ScreenFileLayout.h>
#include <services/TaskQueue.h>

#include <map>

using namespace Halyard::Test;
using Step = Resource::ScreenLoaderAbs::Step;
namespace Type = ScreenFile::Type;

namespace {

constexpr uint8_t ScreenKind = 255;
constexpr uint8_t EmbeddedKind = 1;

class ScreenDisplayTextTest : public ControlTest
{
protected:
    void TearDown() override
    {
        screen.reset();
        Tiller::Utility::TaskQueue::Instance().Run();
        ControlTest::TearDown();
    }

    // A text item showing the display text of the table index with its own text kind.
    static MgfTools::ItemRecord TextItem(uint32_t textId, uint8_t kind, int16_t y)
    {
        MgfTools::TextFormatFields format;
        format.formatWord = textId;
        format.formatByte = kind;
        return MgfTools::MakeItem(Type::Text, 0, y, MgfTools::BodyBuilder().Text(format).Take());
    }

    // Writes the screen, reads it through the real loader and shows it.
    void Load(const MgfTools::ScreenDescription& description)
    {
        const std::string path = dir.File("1.mgf");
        std::string error;
        ASSERT_TRUE(MgfTools::WriteScreenFile(description, path, error)) << error;
        Resource::ItemListLoader loader([path](uint16_t, uint8_t) { return path; }, factory,
                                        environment);
        ASSERT_TRUE(loader.Start(1, ScreenKind));
        Step step = Step::More;
        while ((step = loader.ReadNext()) == Step::More) {
        }
        ASSERT_EQ(step, Step::Done);
        screen = loader.Take();
        ASSERT_NE(screen, nullptr);
        screen->SetInvisible(false);
        ASSERT_TRUE(screen->Activate());
    }

    Controls::TextControl* TextAt(size_t index)
    {
        std::vector<Controls::TextControl*> texts;
        screen->GetRegistry().ForEachOf(Type::Text, [&texts](Controls::ControlBase& control) {
            texts.push_back(dynamic_cast<Controls::TextControl*>(&control));
        });
        return index < texts.size() ? texts[index] : nullptr;
    }
    std::string Shown(size_t index)
    {
        Controls::TextControl* text = TextAt(index);
        return text != nullptr ? text->GetTextElement()->GetText() : "<no text control>";
    }
    // Sets the tag and lets the task queue deliver the change, as the GUI thread would.
    static void Change(uint32_t index, int32_t value)
    {
        TagAt(index)->Set(value);
        Tiller::Utility::TaskQueue::Instance().Run();
    }

    TempDir dir;
    SystemMessageRecorder messages;
    Items::ControlFactory factory;
    std::map<uint32_t, std::string> texts{{50, "Level <%0> of <%1>"}, {51, "Pump <%0>"}};
    Items::ItemEnvironment environment = [this] {
        Items::ItemEnvironment made;
        made.displayText = [this](uint32_t id) { return texts.count(id) ? texts.at(id) : ""; };
        return made;
    }();
    std::unique_ptr<Screens::ScreenBase> screen;
};

TEST_F(ScreenDisplayTextTest, ATextItemShowsItsDisplayTextAndFollowsItsTags)
{
    TagAt(0)->Set(int32_t{42});
    TagAt(1)->Set(int32_t{90});
    MgfTools::ScreenDescription description;
    description.texts.push_back({50, {{FirstTag, 0, 0}, {FirstTag + 1, 0, 0}}});
    description.texts.push_back({51, {{FirstTag + 2, 0, 0}}});
    description.items.push_back(TextItem(1, EmbeddedKind, 0));
    description.items.push_back(TextItem(0, EmbeddedKind, 30));
    Load(description);

    // The item's text id is the index in the screen's table.
    EXPECT_EQ(Shown(0), "Pump 0");
    EXPECT_EQ(Shown(1), "Level 42 of 90");
    EXPECT_EQ(TagAt(0)->GetUsageCount(), 1u);

    Change(1, 95);
    EXPECT_EQ(Shown(1), "Level 42 of 95");
    Change(2, 7);
    EXPECT_EQ(Shown(0), "Pump 7");
    EXPECT_EQ(Shown(1), "Level 42 of 95");

    // Hidden, the screen holds the changes back; shown again, the text catches up.
    screen->Deactivate();
    TagAt(0)->Set(int32_t{43});
    Tiller::Utility::TaskQueue::Instance().Run();
    ASSERT_TRUE(screen->Activate());
    Tiller::Utility::TaskQueue::Instance().Run();
    EXPECT_EQ(Shown(1), "Level 43 of 95");

    // The screen lets go of every tag when it goes.
    screen.reset();
    EXPECT_EQ(TagAt(0)->GetUsageCount(), 0u);
    EXPECT_EQ(TagAt(2)->GetUsageCount(), 0u);
}

TEST_F(ScreenDisplayTextTest, TwoTextsOfOneEntryShareItsValuesAndIndicesWithoutEntryShowNothing)
{
    TagAt(0)->Set(int32_t{5});
    MgfTools::ScreenDescription description;
    description.texts.push_back({51, {{FirstTag, 0, 0}}});
    description.items.push_back(TextItem(0, EmbeddedKind, 0));
    description.items.push_back(TextItem(0, EmbeddedKind, 30));
    description.items.push_back(TextItem(7, EmbeddedKind, 60));
    Load(description);

    EXPECT_EQ(Shown(0), "Pump 5");
    EXPECT_EQ(Shown(1), "Pump 5");
    EXPECT_EQ(Shown(2), "");
    Change(0, 6);
    EXPECT_EQ(Shown(0), "Pump 6");
    EXPECT_EQ(Shown(1), "Pump 6");
    EXPECT_EQ(screen->GetTextParts(7), nullptr);
    EXPECT_TRUE(messages.Texts().empty());
}

// The pieces are the tokens' own: a placeholder without value shows "N/A", a number with a
// format entry's label shows it, an unknown tag shows nothing.
TEST_F(ScreenDisplayTextTest, ThePartsFollowTheTokensOfTheText)
{
    texts[60] = "<%0>|<%3>|<%x>|<%1>";
    TagAt(0)->Set(int32_t{12});
    MgfTools::ScreenDescription description;
    description.texts.push_back({60, {{FirstTag, 0, 0}, {0xFFFFFF00u, 0, 0}}});
    description.items.push_back(TextItem(0, EmbeddedKind, 0));
    Load(description);

    const std::shared_ptr<Controls::CompositeText> parts = screen->GetTextParts(0);
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(parts->Concatenate(), "12|N/A|<%x>|");
    EXPECT_EQ(parts->GetValues(), std::vector<Tag::Value*>{TagAt(0)});
    EXPECT_EQ(Shown(0), "12|N/A|<%x>|");
}

} // namespace
