// Texts with embedded tag values: the pieces put together through their formatters, and the text
// element observing exactly the values of the text it shows.
#include "ControlFixture.h"
#include "support/FakeTextPartsHost.h"

#include <controls/CompositeText.h>
#include <controls/TextElement.h>
#include <controls/TextObject.h>

#include <tags/StringValue.h>

using namespace Halyard::Test;
using Controls::CompositeText;
using Controls::TextFormatRecord;
using Event = FakeTextPartsHost::Event;

namespace {

class CompositeTextTest : public ControlTest
{
protected:
    // Kind 0 prints a number in decimal; the first test passes 1 for hexadecimal, which turns 255
    // into FF.
    static std::unique_ptr<Tag::ValueFormatter> Formatter(Tag::Value* value, uint8_t kind = 0)
    {
        return std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr(value, true), kind);
    }
    // "<label> <tag a>/<tag b>", registered under the id.
    std::shared_ptr<CompositeText> AddText(uint32_t id, const std::string& label, uint32_t a,
                                           uint32_t b)
    {
        // This gives four parts. With label "Level" and tags holding 42 and 50 the text reads
        // "Level 42/50".
        auto text = std::make_shared<CompositeText>();
        text->AddLiteral(label + " ");
        text->AddValue(Formatter(TagAt(a)));
        text->AddLiteral("/");
        text->AddValue(Formatter(TagAt(b)));
        // An id already in use is overwritten, so a test can give an id only one text at a time.
        textHost.texts[id] = text;
        return text;
    }
    // The format carries just the id; the element gets the parts from its host, so the text must
    // be registered before the element is built.
    static TextFormatRecord Embedded(uint32_t id)
    {
        TextFormatRecord format;
        format.kind = TextFormatRecord::EmbeddedTags;
        format.textId = id;
        return format;
    }
    // Delivers a change to every observer the host holds for the value, as the task queue would.
    void Deliver(uint32_t index)
    {
        // The observers are called while the list is being walked, so an update must not add or
        // remove subscriptions. They receive the value as it is now, which is why the tests set
        // the tag first.
        for (const auto& [value, observer] : host.subscriptions) {
            if (value == TagAt(index))
                observer->OnUpdate(value->GetData());
        }
    }

    // Declared before the control, which keeps a pointer to it. Subscriptions are counted in the
    // wrapped host, while their order is recorded in textHost.events.
    FakeTextPartsHost textHost{host};
    Controls::ObjectControl control{nullptr, &textHost, CGUIRect(0, 0, 80, 20),
                                    false,   false,     false};
};

TEST_F(CompositeTextTest, PiecesAreJoinedInOrderThroughTheirFormatters)
{
    TagAt(0)->Set(int32_t{255});
    Tag::Value* missing = nullptr;
    CompositeText text;
    text.AddLiteral("hex ");
    text.AddValue(Formatter(TagAt(0), 1));
    text.AddLiteral(", dec ");
    text.AddValue(Formatter(TagAt(0)));
    // Seven pieces are added but six are counted: the formatter on a null value is kept and prints
    // nothing, while the null formatter is dropped.
    text.AddValue(Formatter(missing));
    text.AddValue(nullptr);
    text.AddLiteral("!");
    EXPECT_EQ("hex FF, dec 255!", text.Concatenate());
    EXPECT_EQ(6u, text.GetPartCount()) << "a formatter without a value stays as an empty piece";
    // The list follows the pieces, so a tag used twice appears twice, and the formatter without a
    // value adds no entry.
    EXPECT_EQ((std::vector<Tag::Value*>{TagAt(0), TagAt(0)}), text.GetValues());
    // The joined text is not cached: the same pieces read the tag again and give 10 in hex and 16
    // in decimal.
    TagAt(0)->Set(int32_t{16});
    EXPECT_EQ("hex 10, dec 16!", text.Concatenate());
}

TEST_F(CompositeTextTest, TheTextObjectTakesItsLineFeedFromTheFirstTextOnly)
{
    // The string value is put in place before the formatter takes its pointer, because the
    // formatter goes on using the value it was given.
    Tag::ValueManager::Instance()->SetValue(FirstTag + 3, Tag::Value::CreateString("a\nb", 16));
    auto text = std::make_shared<CompositeText>();
    text->AddLiteral("x");
    text->AddValue(Formatter(TagAt(3)));
    Controls::TextObject object(control.GetOwner(), std::string(), 0, 0, 0, false);
    object.SetCompositeText(text);
    // The line feed comes from the tag and not from the literal, so the flag must be worked out
    // from the joined text.
    EXPECT_EQ("xa\nb", object.GetText().ToUtf8());
    EXPECT_TRUE(object.HasLineFeed());
    object.SetWordWrap(true);
    EXPECT_FALSE(object.GetWordWrap()) << "a text with a line feed is never wrapped";

    TagAt(3)->Set(std::string("ab"));
    object.RefreshCompositeText();
    EXPECT_EQ("xab", object.GetText().ToUtf8());
    EXPECT_TRUE(object.HasLineFeed()) << "a refresh keeps the line-feed flag";

    object.SetCompositeText(nullptr);
    EXPECT_EQ("", object.GetText().ToUtf8());
    // A refresh with no composite text set must leave the text empty.
    object.RefreshCompositeText();
    EXPECT_EQ("", object.GetText().ToUtf8());
}

TEST_F(CompositeTextTest, AnEmbeddedTextFollowsItsValuesAndDetachesWhenDestroyed)
{
    AddText(7, "Level", 0, 1);
    TagAt(0)->Set(int32_t{42});
    TagAt(1)->Set(int32_t{50});
    auto element = std::make_unique<Controls::TextElement>(&control, nullptr, Embedded(7));
    EXPECT_EQ("Level 42/50", element->GetText());
    EXPECT_EQ(std::optional<uint32_t>(7), element->GetAttachedTextId());
    EXPECT_EQ(1u, host.CountFor(TagAt(0)));
    EXPECT_EQ(1u, TagAt(0)->GetUsageCount());
    EXPECT_EQ(1u, TagAt(1)->GetUsageCount());

    // The two tags take different ways to the text: tag 1 through its observer, tag 0 through a
    // direct refresh with nothing delivered.
    TagAt(1)->Set(int32_t{51});
    Deliver(1);
    EXPECT_EQ("Level 42/51", element->GetText());
    TagAt(0)->Set(int32_t{43});
    EXPECT_TRUE(element->RefreshText());
    EXPECT_EQ("Level 43/51", element->GetText());
    EXPECT_EQ(2u, host.subscriptions.size()) << "a refresh subscribes nothing again";

    // What the host answers for the id later does not change what is let go.
    textHost.texts.erase(7);
    // The text is gone from the host by now, so the element must let go of the values it recorded
    // when it subscribed. unknownRemovals staying 0 shows that each removal matched a held
    // subscription.
    element.reset();
    EXPECT_TRUE(host.subscriptions.empty());
    EXPECT_EQ(0, host.unknownRemovals);
    EXPECT_EQ(0u, TagAt(0)->GetUsageCount());
    EXPECT_EQ(0u, TagAt(1)->GetUsageCount());
}

TEST_F(CompositeTextTest, ARebindDropsTheOldObservationsBeforeTheNewOnes)
{
    AddText(7, "Old", 0, 1);
    AddText(8, "New", 1, 2);
    TagAt(2)->Set(int32_t{9});
    Controls::TextElement element(&control, nullptr, Embedded(7));
    // Drops the events of the first binding, so that only those of the rebind are compared.
    textHost.events.clear();

    element.ApplyFormat(Embedded(8), false);
    EXPECT_EQ("New 0/9", element.GetText());
    // False marks a removal and true an addition. Tag 1 belongs to both texts and is still removed
    // and added again, so the rebind does not compare the two sets.
    const std::vector<Event> expected{
        {false, TagAt(0)}, {false, TagAt(1)}, {true, TagAt(1)}, {true, TagAt(2)}};
    EXPECT_EQ(expected, textHost.events);
    EXPECT_EQ(0u, host.CountFor(TagAt(0)));
    EXPECT_EQ(1u, host.CountFor(TagAt(1))) << "a value of both texts is observed once";
    EXPECT_EQ(0u, TagAt(0)->GetUsageCount());
    EXPECT_EQ(1u, TagAt(1)->GetUsageCount());

    // A change of a value of the old text is no longer observed; one of the new text is.
    TagAt(2)->Set(int32_t{10});
    Deliver(2);
    EXPECT_EQ("New 0/10", element.GetText());
    EXPECT_EQ(0, host.unknownRemovals);
}

TEST_F(CompositeTextTest, ATextIdWithoutPartsShowsNothingAndObservesNothing)
{
    Controls::TextElement element(&control, nullptr, Embedded(99));
    EXPECT_EQ("", element.GetText());
    // An embedded format counts as having text even when its id yields no parts.
    EXPECT_TRUE(element.HasText());
    EXPECT_TRUE(host.subscriptions.empty());
    EXPECT_TRUE(element.RefreshText());
    EXPECT_EQ("", element.GetText());

    // Without a subscription host there are no parts to ask for.
    Controls::ObjectControl hostless(nullptr, nullptr, CGUIRect(0, 0, 80, 20), false, false, false);
    // Text 7 does exist in textHost, so the empty result comes from the missing host and not from
    // an unknown id.
    AddText(7, "Level", 0, 1);
    Controls::TextElement orphan(&hostless, nullptr, Embedded(7));
    EXPECT_EQ("", orphan.GetText());
    EXPECT_TRUE(host.subscriptions.empty());
}

TEST_F(CompositeTextTest, AnExplicitTextIsNotOverwrittenByAValueChange)
{
    AddText(7, "Level", 0, 1);
    Controls::TextElement element(&control, nullptr, Embedded(7));
    element.SetText("Manual");
    TagAt(0)->Set(int32_t{5});
    // This holds whether SetText ends the observation, so that nothing is delivered, or the
    // element ignores the update.
    Deliver(0);
    EXPECT_EQ("Manual", element.GetText());
}

} // namespace
