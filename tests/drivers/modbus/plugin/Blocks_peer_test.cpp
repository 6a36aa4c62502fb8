// The number of requests that tags cost, counted by the libmodbus server: one registration is
// read in blocks of at most 1024 bits (64 registers); a list read groups the registrations of
// neighbouring addresses into such blocks as well, the cyclic reads keep one request per block.
#include "Bags.h"
#include "PluginComm.h"
#include "ServerProcess.h"

#include <datamodel/Data.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Halyard::Test;
using DataModel::Data;
using kc::Core::AddressedTag;

constexpr uint16_t CounterRegister = 9999;

// An array registration of count holding registers from word on.
AddressedTag Array(uint16_t word, std::vector<std::unique_ptr<Data<uint16_t>>>& values, int count)
{
    std::vector<AddressedTag> elements;
    for (int i = 0; i < count; ++i) {
        values.push_back(std::make_unique<Data<uint16_t>>());
        elements.push_back(Simple('R', word, values.back().get()));
    }
    return AddressedTag(AddressedTag::Kind::Array, Address('R', word), elements);
}

TEST(ModbusBlocksPeerTest, ThousandTagsCostTheFewestRequestsTheBlockRulesAllow)
{
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady());

    // The requests served so far, read through a communication of its own: each read counts
    // itself.
    Data<uint16_t> served;
    Communication counter(TcpBag("Counter", server.Port()));
    ASSERT_TRUE(counter.Register(Simple('W', CounterRegister, &served)));
    ASSERT_TRUE(counter.Start());
    auto requests = [&] {
        EXPECT_TRUE(counter.Read({&served}));
        return static_cast<int>(served.GetValue());
    };

    // Arrays scattered over 5000 registers: 125 = 64 + 61 registers, two requests each.
    struct Row
    {
        uint16_t word;
        int count;
        int requests;
    };
    const std::vector<Row> rows{{0, 125, 2},    {625, 125, 2},  {1250, 125, 2},
                                {1875, 125, 2}, {2500, 125, 2}, {3125, 125, 2},
                                {3750, 125, 2}, {4375, 64, 1},  {4500, 61, 1}};
    std::vector<std::unique_ptr<Data<uint16_t>>> values;
    Data<unsigned int> valuesServed(0);
    Communication comm(TcpBag("Blocks", server.Port()));
    ASSERT_TRUE(comm.Proxy().RegisterTag(kc::Core::Tag::Special::ServedValuesTag(&valuesServed)));
    int expected = 0;
    for (const Row& row : rows) {
        ASSERT_TRUE(comm.Register(Array(row.word, values, row.count)));
        expected += row.requests;
    }
    ASSERT_EQ(values.size(), 1000u);
    ASSERT_TRUE(comm.Start());

    std::vector<DataModel::DataAbs*> list;
    for (const auto& value : values) {
        list.push_back(value.get());
    }
    // One read of all values: one request per block.
    const int before = requests();
    ASSERT_TRUE(comm.Read(list));
    EXPECT_EQ(requests() - before - 1, expected);
    EXPECT_EQ(valuesServed.GetValue(), 1000u);

    // Cyclic reading: every pass over the 1000 subscribed values costs the same requests. The
    // counters are read while the scheduler thread is suspended, so that both stand still.
    comm.Proxy().Subscribe(list, {});
    ASSERT_TRUE(Eventually([&] { return valuesServed.GetValue() >= 3000u; }));
    auto pause = [&] {
        EXPECT_TRUE(comm.Proxy().Execute(kc::Core::Command::SuspendCommunication()));
        unsigned seen = valuesServed.GetValue();
        for (int wait = 0; wait < 100; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (valuesServed.GetValue() == seen) {
                return;
            }
            seen = valuesServed.GetValue();
        }
        ADD_FAILURE() << "the suspended scheduler goes on reading";
    };
    pause();
    const unsigned firstValues = valuesServed.GetValue();
    const int first = requests();
    ASSERT_TRUE(comm.Proxy().Execute(kc::Core::Command::ResumeCommunication()));
    ASSERT_TRUE(Eventually([&] { return valuesServed.GetValue() >= firstValues + 5000u; }));
    pause();
    const unsigned lastValues = valuesServed.GetValue();
    const int last = requests();
    ASSERT_TRUE(comm.Proxy().Execute(kc::Core::Command::ResumeCommunication()));
    // Blocks hold 64 or 61 values: the requests are the values over 62.5, give or take a
    // fraction for a pass cut short (a request per value would be 60 times more).
    const double passes = (lastValues - firstValues) / 1000.0;
    EXPECT_NEAR(last - first - 1, passes * expected, 1.0) << passes << " passes";
}

// Counts the requests the server served, through a communication of its own.
class RequestCounter
{
public:
    explicit RequestCounter(int port) : m_Comm(TcpBag("Counter", port))
    {
        EXPECT_TRUE(m_Comm.Register(Simple('W', CounterRegister, &m_Served)));
        EXPECT_TRUE(m_Comm.Start());
    }
    // The requests so far, without the one that asks.
    int Served()
    {
        EXPECT_TRUE(m_Comm.Read({&m_Served}));
        return static_cast<int>(m_Served.GetValue()) - m_Asked++;
    }

private:
    Data<uint16_t> m_Served;
    Communication m_Comm;
    int m_Asked = 1;
};

struct ListRow
{
    const char* name;
    char type;      // 'W' input register, 'X' discrete input
    uint16_t first; // address of the first tag
    uint16_t step;  // addresses from one tag to the next
    int count;      // tags, each a registration of its own
    int requests;   // of one read of them all
};

class ModbusListReadPeerTest : public ::testing::TestWithParam<ListRow>
{
};

// Input register i holds i and discrete input i holds i % 2: every value shows that it was
// taken from its own place in its block's answer.
TEST_P(ModbusListReadPeerTest, AListOfSingleTagsIsReadInBlocksEachValueFromItsPlace)
{
    const ListRow& row = GetParam();
    ServerProcess server({"--port", "0"});
    ASSERT_TRUE(server.IsReady());
    RequestCounter counter(server.Port());

    std::vector<std::unique_ptr<Data<uint16_t>>> words;
    std::vector<std::unique_ptr<Data<bool>>> bits;
    std::vector<DataModel::DataAbs*> list;
    Communication comm(TcpBag(row.name, server.Port()));
    for (int i = 0; i < row.count; ++i) {
        const auto address = static_cast<uint16_t>(row.first + i * row.step);
        if (row.type == 'X') {
            bits.push_back(std::make_unique<Data<bool>>(address % 2 == 0));
            list.push_back(bits.back().get());
        } else {
            words.push_back(std::make_unique<Data<uint16_t>>(0));
            list.push_back(words.back().get());
        }
        ASSERT_TRUE(comm.Register(Simple(row.type, address, list.back(), 0, 1)));
    }
    ASSERT_TRUE(comm.Start());
    const int before = counter.Served();
    ASSERT_TRUE(comm.Read(list));
    EXPECT_EQ(counter.Served() - before, row.requests);
    for (int i = 0; i < row.count; ++i) {
        const auto address = static_cast<uint16_t>(row.first + i * row.step);
        if (row.type == 'X') {
            EXPECT_EQ(bits[i]->GetValue(), address % 2 == 1) << "discrete input " << address;
        } else {
            EXPECT_EQ(words[i]->GetValue(), address) << "input register " << address;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ModbusListReadPeerTest,
    ::testing::Values(
        // 200 adjacent registers: 64 + 64 + 64 + 8.
        ListRow{"AdjacentRegisters", 'W', 100, 1, 200, 4},
        // Every fourth register: the gaps are read along, 16 tags to a block of 61 registers.
        ListRow{"RegistersWithGaps", 'W', 1000, 4, 40, 3},
        // 65 registers apart: the gap alone is above the limit.
        ListRow{"FarApart", 'W', 3000, 65, 5, 5},
        ListRow{"AdjacentDiscreteInputs", 'X', 10, 1, 300, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
