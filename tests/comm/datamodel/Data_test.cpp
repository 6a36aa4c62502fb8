/*
 * Exercises Data<T> mostly through its abstract base: type codes, buffer sizes in bits, dispatch
 * to visitors and change notification. Two visitors implement the Visit pairs through macros; one
 * records which overload ran, the other writes to strings alone. The typed suite runs the same two
 * tests for each row of a compile-time table, and the word array, which has no row there, gets a
 * test of its own. The observer tests attach recording observers, store values and compare what
 * was told and in which order. The test itself must hold the shared pointers, because an attached
 * observer is not kept alive by the data object.
 */
#include <datamodel/Data.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

using DataModel::Data;

namespace {

// Records which Visit was reached, with which object and in which form.
class RecordingVisitor : public DataModel::VisitorAbs
{
public:
    struct Call
    {
        // std::type_index has no default constructor, so this member needs an initializer for Call
        // to be default constructible. The struct stays an aggregate all the same, which the
        // braced push_back in the macro relies on.
        std::type_index type = typeid(void);
        // Used for identity only: a plain const void* lets one field hold the address of a Data of
        // any value type.
        const void* object = nullptr;
        bool constant = false;
    };
    std::vector<Call> calls;

// Each expansion overrides the constant and the modifiable Visit of one type. The override keyword
// makes the compiler refuse a type for which the base declares no such pair. The argument must not
// contain a top-level comma, since the preprocessor would split it in two.
#define RECORD_PAIR(T)                                                                             \
    void Visit(const Data<T>& data) override                                                       \
    {                                                                                              \
        calls.push_back({typeid(T), &data, true});                                                 \
    }                                                                                              \
    void Visit(Data<T>& data) override                                                             \
    {                                                                                              \
        calls.push_back({typeid(T), &data, false});                                                \
    }
    RECORD_PAIR(std::vector<unsigned short>)
    RECORD_PAIR(DataModel::Duration)
    RECORD_PAIR(DataModel::String)
    RECORD_PAIR(double)
    RECORD_PAIR(float)
    RECORD_PAIR(std::int64_t)
    RECORD_PAIR(int)
    RECORD_PAIR(short)
    RECORD_PAIR(signed char)
    RECORD_PAIR(std::uint64_t)
    RECORD_PAIR(unsigned int)
    RECORD_PAIR(unsigned short)
    RECORD_PAIR(unsigned char)
    RECORD_PAIR(bool)
#undef RECORD_PAIR
};

// A writing visitor meant for strings only: every other type gets an empty body.
class StringOnlyWriter : public DataModel::VisitorAbs
{
public:
    // Reached when Accept is called on a non-const object; the constant form below cannot store
    // anything and stays empty.
    void Visit(DataModel::Data<DataModel::String>& data) override
    {
        // The stored temporary is itself described as UTF-8 of size 0. The target must take over
        // its text only, or the encoding and size checked at the end of the string-only test would
        // be lost.
        data.SetValue(DataModel::String("written"));
    }
    void Visit(const DataModel::Data<DataModel::String>&) override {}

#define IGNORE_PAIR(T)                                                                             \
    void Visit(const Data<T>&) override {}                                                         \
    void Visit(Data<T>&) override {}
    IGNORE_PAIR(std::vector<unsigned short>)
    IGNORE_PAIR(DataModel::Duration)
    IGNORE_PAIR(double)
    IGNORE_PAIR(float)
    IGNORE_PAIR(std::int64_t)
    IGNORE_PAIR(int)
    IGNORE_PAIR(short)
    IGNORE_PAIR(signed char)
    IGNORE_PAIR(std::uint64_t)
    IGNORE_PAIR(unsigned int)
    IGNORE_PAIR(unsigned short)
    IGNORE_PAIR(unsigned char)
    IGNORE_PAIR(bool)
#undef IGNORE_PAIR
};

// The type table of the data objects, with the values they hold by default.
template <typename T, int Code, int Bits> struct Expect
{
    using Type = T;
    // Number that GetType must return for a Data<T>.
    static constexpr int code = Code;
    // Expected size in bits, not bytes, of a default-constructed object. A bool counts as 1 bit,
    // and a string made without a size counts as 0.
    static constexpr int bits = Bits;
};

// E is one Expect row rather than the value type itself, so each test can read the expected
// numbers from the same parameter that names T.
template <typename E> class DataObjectTest : public ::testing::Test
{
};

using DataTypes =
    ::testing::Types<Expect<bool, 2, 1>, Expect<signed char, 3, 8>, Expect<short, 4, 16>,
                     Expect<int, 5, 32>, Expect<std::int64_t, 6, 64>, Expect<unsigned char, 7, 8>,
                     Expect<unsigned short, 8, 16>, Expect<unsigned int, 9, 32>,
                     Expect<std::uint64_t, 10, 64>, Expect<float, 11, 32>, Expect<double, 12, 64>,
                     Expect<DataModel::String, 13, 0>, Expect<DataModel::Duration, 14, 16>>;
TYPED_TEST_SUITE(DataObjectTest, DataTypes);

// The queries go through the abstract base, where the static type is no longer known, so the
// answers have to come from the object.
TYPED_TEST(DataObjectTest, TypeCodeAndBufferSizeFollowTheTable)
{
    using T = typename TypeParam::Type;
    const Data<T> data;
    const DataModel::DataAbs& base = data;
    EXPECT_EQ(base.GetType(), TypeParam::code);
    EXPECT_EQ(base.GetBufferSize(), TypeParam::bits);
}

// One object is visited twice, first through a constant and then through a modifiable reference.
// The constness of the reference selects the Accept overload, and that in turn decides which Visit
// of the pair is recorded.
TYPED_TEST(DataObjectTest, AcceptReachesTheVisitOfItsOwnTypeAndForm)
{
    using T = typename TypeParam::Type;
    Data<T> data;
    RecordingVisitor visitor;

    DataModel::DataAbs& modifiable = data;
    const DataModel::DataAbs& constant = data;
    constant.Accept(visitor);
    modifiable.Accept(visitor);

    // An assertion rather than an expectation: with fewer than two calls the indexing below would
    // read past the end of the vector.
    ASSERT_EQ(visitor.calls.size(), 2u);
    EXPECT_EQ(visitor.calls[0].type, std::type_index(typeid(T)));
    EXPECT_EQ(visitor.calls[0].object, &data);
    EXPECT_TRUE(visitor.calls[0].constant);
    EXPECT_EQ(visitor.calls[1].type, std::type_index(typeid(T)));
    EXPECT_EQ(visitor.calls[1].object, &data);
    EXPECT_FALSE(visitor.calls[1].constant);
}

TEST(DataObject, WordArrayReachesItsOwnVisit)
{
    Data<std::vector<unsigned short>> words(std::vector<unsigned short>{1, 2, 3});
    RecordingVisitor visitor;
    static_cast<const DataModel::DataAbs&>(words).Accept(visitor);
    ASSERT_EQ(visitor.calls.size(), 1u);
    EXPECT_EQ(visitor.calls[0].type, std::type_index(typeid(std::vector<unsigned short>)));
    // The size follows the number of elements held: 3 words of 16 bits make 48.
    EXPECT_EQ(words.GetBufferSize(), 48);
}

TEST(DataObject, BufferSizeFollowsTheStringDescriptionAndDurationFormat)
{
    // The text is empty, yet the size is 160 bits: 10 units of 2 bytes, 8 bits each. The
    // description alone decides it.
    const Data<DataModel::String> text(DataModel::String(DataModel::StrEncoding::Utf16Le, 10));
    EXPECT_EQ(text.GetBufferSize(), 160);

    // A duration of format 3 can be built and stored; the exception comes only when its size is
    // asked for.
    Data<DataModel::Duration> duration(DataModel::Duration(3, 0));
    EXPECT_THROW(duration.GetBufferSize(), std::logic_error);
}

TEST(DataObject, StringOnlyVisitorLeavesOtherObjectsUnchanged)
{
    Data<int> number(42);
    Data<bool> flag(true);
    Data<double> real(2.5);
    Data<DataModel::Duration> duration(DataModel::Duration(0, 1234));
    Data<DataModel::String> text(DataModel::String(DataModel::StrEncoding::Utf16Be, 8));
    Data<std::vector<unsigned short>> words(std::vector<unsigned short>{7, 8});

    StringOnlyWriter writer;
    // The pointers are to non-const objects, so each Accept takes the modifiable path and really
    // reaches the writer's overload that could change the value.
    for (DataModel::DataAbs* object :
         std::vector<DataModel::DataAbs*>{&number, &flag, &real, &duration, &text, &words}) {
        object->Accept(writer);
    }

    EXPECT_EQ(number.GetValue(), 42);
    EXPECT_TRUE(flag.GetValue());
    EXPECT_EQ(real.GetValue(), 2.5);
    // The outer GetValue returns the Duration, the inner one the number it was built with.
    EXPECT_EQ(duration.GetValue().GetValue(), 1234);
    EXPECT_EQ(words.GetValue(), (std::vector<unsigned short>{7, 8}));
    // The stored string keeps the tag's encoding and size.
    EXPECT_EQ(text.GetValue().GetText(), "written");
    EXPECT_EQ(text.GetValue().GetConcept().GetEncoding(), DataModel::StrEncoding::Utf16Be);
    EXPECT_EQ(text.GetValue().GetConcept().GetSize(), 8u);
}

TEST(DataObject, ConstantAcceptOnUnsignedShortReachesTheConstantVisit)
{
    Data<unsigned short> data(7);
    RecordingVisitor visitor;
    // Accept is looked up in Data<unsigned short> itself here, not in the base as in the typed
    // test, so both forms must be visible in the derived class.
    const Data<unsigned short>& constant = data;
    constant.Accept(visitor);
    data.Accept(visitor);
    ASSERT_EQ(visitor.calls.size(), 2u);
    EXPECT_TRUE(visitor.calls[0].constant);
    EXPECT_FALSE(visitor.calls[1].constant);
    EXPECT_EQ(visitor.calls[0].type, std::type_index(typeid(unsigned short)));
}

// Records the objects it was told about, and can detach itself while it is told.
class RecordingObserver : public DataModel::ChangeObserverAbs
{
public:
    // The log is optional and not owned. Several observers may share one to record their relative
    // order, so it must outlive them; the tests declare it first for that reason.
    explicit RecordingObserver(std::vector<std::string>* log = nullptr, std::string name = {})
        : m_Log(log), m_Name(std::move(name))
    {}
    void OnChanged(DataModel::DataAbs& data) override
    {
        told.push_back(&data);
        if (m_Log != nullptr) {
            m_Log->push_back(m_Name);
        }
        if (detachOnChange) {
            // Detaching here changes the observer list while a notification is still under way.
            // The observers after this one must be told nevertheless.
            data.DetachObserver(this);
        }
    }
    // One entry per notification, so the size counts the calls and the pointers show which object
    // sent them.
    std::vector<const DataModel::DataAbs*> told;
    bool detachOnChange = false;

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
};

// Returns how many of the stores led to a notification. The initial value is set before the
// observer is attached and therefore never counts.
template <class T> std::size_t ToldAfterStores(const T& initial, const std::vector<T>& stores)
{
    Data<T> data(initial);
    auto observer = std::make_shared<RecordingObserver>();
    data.AttachObserver(observer);
    for (const T& value : stores) {
        data.SetValue(value);
    }
    return observer->told.size();
}

TEST(DataObserver, OnlyAStoreThatChangesTheContentIsTold)
{
    // Starting at 1, storing 1 changes nothing, 2 is told, the second 2 is not, and 3 is told: two
    // notifications.
    EXPECT_EQ(ToldAfterStores<int>(1, {1, 2, 2, 3}), 2u);
    EXPECT_EQ(ToldAfterStores<bool>(false, {false, true, true}), 1u);
    EXPECT_EQ(ToldAfterStores<double>(0.5, {0.5, -0.5}), 1u);
    // Texts compare by their text, whatever their description.
    EXPECT_EQ(ToldAfterStores<DataModel::String>(
                  DataModel::String("ab"), {DataModel::String("ab"), DataModel::String("abc")}),
              1u);
    // The type is named explicitly because it cannot be deduced from the braces. Equal contents
    // are silent, a longer array is a change.
    EXPECT_EQ(ToldAfterStores<std::vector<unsigned short>>({1, 2}, {{1, 2}, {1, 2, 3}}), 1u);
}

TEST(DataObserver, ObserversAreToldInOrderWithTheObjectAndDetachRemovesEveryEntry)
{
    std::vector<std::string> log;
    auto first = std::make_shared<RecordingObserver>(&log, "first");
    auto second = std::make_shared<RecordingObserver>(&log, "second");
    Data<unsigned short> data;
    data.AttachObserver(first);
    data.AttachObserver(second);
    // Attaching the same observer again adds a second entry, so it is told twice, each time at its
    // own place in the order.
    data.AttachObserver(first);
    // An empty pointer is accepted and adds nothing to the log.
    data.AttachObserver(nullptr);
    data.SetValue(7);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "first"}));
    EXPECT_EQ(second->told, (std::vector<const DataModel::DataAbs*>{&data}));

    log.clear();
    // One call removes both entries of this observer, which leaves "second" alone in the next log.
    data.DetachObserver(first.get());
    data.DetachObserver(nullptr);
    data.SetValue(8);
    EXPECT_EQ(log, (std::vector<std::string>{"second"}));
}

TEST(DataObserver, AnObserverThatHasGoneOrDetachesItselfIsNotToldAgain)
{
    std::vector<std::string> log;
    auto gone = std::make_shared<RecordingObserver>(&log, "gone");
    auto once = std::make_shared<RecordingObserver>(&log, "once");
    auto kept = std::make_shared<RecordingObserver>(&log, "kept");
    once->detachOnChange = true;
    Data<int> data;
    data.AttachObserver(gone);
    data.AttachObserver(once);
    data.AttachObserver(kept);
    // Drops the last strong reference. That "gone" is missing from the log shows the data object
    // does not keep its observers alive and skips those that have ended.
    gone.reset();
    data.SetValue(1);
    data.SetValue(2);
    // The first store tells "once" and "kept"; "once" then detaches itself, so the second store
    // tells "kept" alone.
    EXPECT_EQ(log, (std::vector<std::string>{"once", "kept", "kept"}));
}

// Code that changes the value under the lock itself tells the observers explicitly.
TEST(DataObserver, NotifyChangedTellsWithoutAStore)
{
    auto observer = std::make_shared<RecordingObserver>();
    Data<float> data;
    data.AttachObserver(observer);
    {
        // Value() gives direct access to the stored value, so the lock is held for the write. That
        // path bypasses SetValue and its comparison, which is why nobody is told until
        // NotifyChanged runs, here still under the lock.
        std::lock_guard guard(data.GetLock());
        data.Value() = 2.5f;
        data.NotifyChanged();
    }
    EXPECT_EQ(observer->told.size(), 1u);
    EXPECT_EQ(data.GetValue(), 2.5f);
}

} // namespace
