// Storage sizes of data objects and the offset and span of value-proxy lists.
#include "Fixture.h"

#include <core/value/ProxyList.h>

#include <datamodel/String.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Halyard::Test;
using ProxyType = kc::Core::Value::Proxy<kc::Core::DefaultStorage>;
using StringData = DataModel::Data<DataModel::String>;

// Builds a string object for the given number of characters. The caller has to keep the result
// alive while a proxy made from its raw pointer is in use.
std::unique_ptr<StringData> Text(DataModel::StrEncoding::Type encoding, unsigned size,
                                 DataModel::StrTermination::Type termination)
{
    auto data = std::make_unique<StringData>(DataModel::String(encoding, size));
    data->Value().GetConcept().SetTermination(termination);
    return data;
}

TEST(StorageSize, NumbersUseTheirOwnSize)
{
    Word word;
    DataModel::Data<unsigned int> dword;
    DataModel::Data<bool> flag;
    // Sizes are in bits, so a flag takes 1. A proxy without a data object is allowed and has size
    // 0.
    EXPECT_EQ(ProxyType::Create(&word)->GetStorageSize(), 16);
    EXPECT_EQ(ProxyType::Create(&dword)->GetStorageSize(), 32);
    EXPECT_EQ(ProxyType::Create(&flag)->GetStorageSize(), 1);
    EXPECT_EQ(ProxyType::Create(nullptr)->GetStorageSize(), 0);
}

TEST(StorageSize, StringsAddTheirTermination)
{
    using E = DataModel::StrEncoding::Type;
    using T = DataModel::StrTermination::Type;
    // The size is the characters times their width, plus one more character for terminations 1 to
    // 4. Ten UTF-16 characters take 160 bits and 16 for the end, while termination 5 adds nothing,
    // leaving 80 bits for ten characters of one byte.
    struct Case
    {
        E encoding;
        T termination;
        int bits; // for 10 characters
    } cases[] = {
        {DataModel::StrEncoding::Utf8, T(1), 80 + 8},
        {DataModel::StrEncoding::Utf16Le, T(1), 160 + 16},
        {DataModel::StrEncoding::Utf8, T(2), 80 + 8},
        {DataModel::StrEncoding::Utf16Be, T(3), 160 + 16},
        {DataModel::StrEncoding::Utf16Le, T(4), 160 + 16},
        {DataModel::StrEncoding::Iso8859_1, T(5), 80},
    };
    for (const auto& c : cases) {
        auto data = Text(c.encoding, 10, c.termination);
        EXPECT_EQ(ProxyType::Create(data.get())->GetStorageSize(), c.bits)
            << "encoding " << c.encoding << " termination " << c.termination;
    }
}

TEST(StorageSize, TerminationsTheDriverCannotLayOutFail)
{
    auto plc = Text(DataModel::StrEncoding::Utf8, 10, DataModel::StrTermination::Invalid);
    try {
        // The error has to come from Create itself, before a proxy with an unusable size exists.
        ProxyType::Create(plc.get());
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "PLC termination invalid");
    }
    // 6 lies just past the terminations with a known layout and gets a message of its own,
    // different from the one for Invalid.
    auto unknown = Text(DataModel::StrEncoding::Utf8, 10, DataModel::StrTermination::Type(6));
    try {
        ProxyType::Create(unknown.get());
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "StorageSizeAdapterDynamicString: unsupported termination");
    }
}

TEST(ProxyList, OffsetAndSpan)
{
    Word a, b;
    DataModel::Data<unsigned int> d;

    ValueList single(&a);
    EXPECT_EQ(single.GetOffset(), 0);
    EXPECT_EQ(single.GetSize(), 16);

    ValueList structure(&a);
    // The second entry starts at bit 16 and is 32 bits long, so the span ends at 48.
    structure.Add(16, ProxyType::Create(&d));
    EXPECT_EQ(structure.GetOffset(), 0);
    EXPECT_EQ(structure.GetSize(), 48);

    ValueList empty;
    // An empty list has no offset, which is marked by NoOffset because 0 is a valid one. The first
    // entry then sets the offset, here 32, and the size counts from there, so it is 16 and not 48.
    EXPECT_EQ(empty.GetOffset(), ValueList::NoOffset);
    EXPECT_EQ(empty.GetSize(), 0);
    empty.Add(32, ProxyType::Create(&a));
    EXPECT_EQ(empty.GetOffset(), 32);
    EXPECT_EQ(empty.GetSize(), 16);
}

// The span is the same whatever the order in which the entries come.
TEST(ProxyList, SpanDoesNotDependOnTheOrderOfAdds)
{
    Word a, b;
    DataModel::Data<unsigned int> d;
    ValueList ascending;
    ascending.Add(1600, ProxyType::Create(&a));
    ascending.Add(1616, ProxyType::Create(&d));
    ascending.Add(1648, ProxyType::Create(&b));
    // Each Add here lies in front of the earlier ones, so the offset has to move down while the
    // end stays. From 1600 to 1648 plus 16 bits the span is 64, as in the ascending list.
    ValueList descending;
    descending.Add(1648, ProxyType::Create(&b));
    descending.Add(1616, ProxyType::Create(&d));
    descending.Add(1600, ProxyType::Create(&a));
    for (const auto* list : {&ascending, &descending}) {
        EXPECT_EQ(list->GetOffset(), 1600);
        EXPECT_EQ(list->GetSize(), 64);
        EXPECT_EQ(list->Count(), 3u);
    }
}

TEST(ProxyList, AppendPlacesTheOtherListsEntriesAtTheBase)
{
    Word a;
    DataModel::Data<unsigned int> d;
    ValueList member(&a);
    member.Add(16, ProxyType::Create(&d));
    ValueList block;
    // Append adds the base to each offset of the other list: 0 and 16 become 1600 and 1616. The
    // entries still refer to the same data objects, and the span of 48 is unchanged.
    block.Append(member, 1600);
    ASSERT_EQ(block.Count(), 2u);
    EXPECT_EQ(block.GetEntries()[0].first, 1600);
    EXPECT_EQ(block.GetEntries()[1].first, 1616);
    EXPECT_EQ(block.GetEntries()[1].second->GetData(), &d);
    EXPECT_EQ(block.GetOffset(), 1600);
    EXPECT_EQ(block.GetSize(), 48);
}

} // namespace
