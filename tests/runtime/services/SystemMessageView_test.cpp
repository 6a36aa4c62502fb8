// The on-screen system-message view: the popup queue, the message list, the table's tag and
// history actions, the project's table section and the logger observer.
#include <services/MessageBox.h>
#include <services/SystemMessageView.h>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

using SystemMessage::Action;

namespace {

class RecordingDisplay final : public SystemMessageDisplayAbs
{
public:
    void StartNormalPopup(uint16_t number, const std::string&, bool) override
    {
        started.push_back(number);
    }
    void StartShutdownPopup(uint16_t number, const std::string&) override
    {
        shutdown.push_back(number);
        shutdownShown = true;
    }
    void AdvancePopup() override { ++advanced; }
    bool HasShutdownPopup() override { return shutdownShown; }
    bool OpenMessageBox() override { return box = true; }
    bool HasMessageBox() override { return box; }
    void AddMessageBoxRow(const std::string& text, bool) override
    {
        rows.insert(rows.begin(), text);
    }
    void RemoveMessageBoxRow(size_t index) override
    {
        rows.erase(rows.begin() + static_cast<long>(index));
    }

    std::vector<uint16_t> started;
    std::vector<uint16_t> shutdown;
    bool shutdownShown = false;
    int advanced = 0;
    bool box = false;
    std::vector<std::string> rows;
};

class SystemMessageViewTest : public ::testing::Test
{
protected:
    SystemMessageViewTest()
    {
        SystemMessageView::Destroy();
        SystemMessageView::Services services;
        services.table = [this] { return &table; };
        services.setTag = [this](uint32_t id, int value) { tags.push_back({id, value}); };
        services.recordHistory = [this](uint16_t number, int kind) {
            history.push_back({number, kind});
        };
        services.logEvent = [this](int number, const std::string&, bool, Action) {
            events.push_back(number);
        };
        View().SetServices(services);
        View().Init(&display, 3, 14, 0x02);
    }
    ~SystemMessageViewTest() override { SystemMessageView::Destroy(); }
    static SystemMessageView& View() { return SystemMessageView::Instance(); }

    SystemMessageTable table;
    RecordingDisplay display;
    std::vector<std::pair<uint32_t, int>> tags;
    std::vector<std::pair<uint16_t, int>> history;
    std::vector<int> events;
};

} // namespace

TEST_F(SystemMessageViewTest, TwentyOnePostsQueueTwentyAndStillWriteTagAndHistoryForAll)
{
    table.Set(
        9, {7, SystemMessageTable::Entry::WriteHistory | SystemMessageTable::Entry::TagValueOne});
    for (int i = 0; i < 21; ++i)
        View().Post(9, "message " + std::to_string(i), false, Action::Continue);
    EXPECT_EQ(std::vector<uint16_t>{9}, display.started) << "only the first starts a popup";
    EXPECT_EQ(20u, View().GetPendingCount());
    EXPECT_EQ(21u, tags.size());
    EXPECT_EQ(21u, history.size());
    EXPECT_EQ(21u, events.size());

    SystemMessageView::PendingMessage front;
    ASSERT_TRUE(View().GetFrontPending(front));
    EXPECT_EQ("message 0", front.text);
    EXPECT_TRUE(View().PopFrontPending());
    ASSERT_TRUE(View().GetFrontPending(front));
    EXPECT_EQ("message 1", front.text);
    EXPECT_EQ(3, View().GetPopupSettings().fontId);
    EXPECT_TRUE(View().GetPopupSettings().optionA);
    EXPECT_FALSE(View().GetPopupSettings().optionB);
}

TEST_F(SystemMessageViewTest, AbortShowsOnlyTheFatalBoxAndShutdownReplacesTheQueue)
{
    SystemMessage::SetConsoleMode(true);
    table.Set(4, {7, 0x0F});
    View().Post(4, "gone", false, Action::Abort);
    SystemMessage::SetConsoleMode(false);
    EXPECT_TRUE(display.started.empty());
    EXPECT_TRUE(tags.empty());
    EXPECT_TRUE(history.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(0u, View().GetPendingCount());

    View().Post(1, "a", false, Action::Continue);
    View().Post(2, "b", false, Action::Continue);
    View().Post(3, "stop", false, Action::ShutDown);
    View().Post(5, "stop again", false, Action::ShutDown);
    EXPECT_EQ(0u, View().GetPendingCount());
    EXPECT_EQ(std::vector<uint16_t>{3}, display.shutdown) << "one shutdown popup per view";
    EXPECT_EQ(2, display.advanced);
}

TEST_F(SystemMessageViewTest, TableFlagsChooseTagValueAndHistoryKind)
{
    struct Case
    {
        uint8_t flags;
        int32_t tag;
        int tagValue; // -1: no tag set
        int kind;     // -1: no history
    };
    for (const Case c : {Case{0x05, -1, -1, 0}, Case{0x01, -1, -1, 1}, Case{0x02, 7, 1, -1},
                         Case{0x00, 7, 0, -1}, Case{0xF0, -1, -1, -1}}) {
        tags.clear();
        history.clear();
        table.Set(12, {c.tag, c.flags});
        View().Post(12, "x", true, Action::Continue);
        ASSERT_EQ(c.tagValue == -1 ? 0u : 1u, tags.size()) << int{c.flags};
        if (c.tagValue != -1) {
            EXPECT_EQ((std::pair<uint32_t, int>{7, c.tagValue}), tags[0]);
        }
        ASSERT_EQ(c.kind == -1 ? 0u : 1u, history.size()) << int{c.flags};
        if (c.kind != -1) {
            EXPECT_EQ(c.kind, history[0].second);
        }
    }
    // A number beyond the table only reaches the popup and the event log.
    tags.clear();
    history.clear();
    View().Post(500, "far", false, Action::Continue);
    EXPECT_TRUE(tags.empty());
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(500, events.back());
}

TEST_F(SystemMessageViewTest, ListKeepsTheNewestTwentyAndFollowsTheOpenBox)
{
    table.Set(1, {-1, SystemMessageTable::Entry::ListEntry});
    ASSERT_TRUE(View().OpenMessageBox());
    for (int i = 0; i < 20; ++i)
        View().AddEntry(1, "entry " + std::to_string(i), false);
    View().AddEntry(2, "not listed", false);
    EXPECT_EQ(20u, View().GetEntryCount());
    View().AddEntry(1, "newest", true);
    EXPECT_EQ(20u, View().GetEntryCount());
    std::string text;
    bool informational = false;
    ASSERT_TRUE(View().GetEntry(0, text, informational));
    EXPECT_EQ("newest", text);
    EXPECT_TRUE(informational);
    ASSERT_TRUE(View().GetEntry(19, text, informational));
    EXPECT_EQ("entry 1", text) << "the oldest went";
    EXPECT_FALSE(View().GetEntry(20, text, informational));
    EXPECT_EQ(20u, display.rows.size());
    EXPECT_EQ("newest", display.rows.front());
    EXPECT_EQ("entry 1", display.rows.back());
    View().RemoveEntry(0);
    View().RemoveEntry(99);
    EXPECT_EQ(19u, View().GetEntryCount());
}

TEST(SystemMessageViewInit, MessageBoxNeedsInit)
{
    SystemMessageView::Destroy();
    EXPECT_FALSE(SystemMessageView::Instance().OpenMessageBox());
    SystemMessageView::Destroy();
}

TEST_F(SystemMessageViewTest, PostingThreadAndGuiThreadShareQueueAndList)
{
    table.Set(1, {-1, SystemMessageTable::Entry::ListEntry});
    std::thread poster([] {
        for (int i = 0; i < 2000; ++i)
            View().Post(1, "p", false, Action::Continue);
    });
    for (int i = 0; i < 2000; ++i) {
        SystemMessageView::PendingMessage message;
        if (View().GetFrontPending(message))
            View().AddEntry(message.number, message.text, message.informational);
        View().PopFrontPending();
    }
    poster.join();
    EXPECT_LE(View().GetPendingCount(), SystemMessageView::MaxPending);
    EXPECT_LE(View().GetEntryCount(), SystemMessageView::MaxEntries);
}

TEST(SystemMessageTableRead, SectionAtItsOffsetAndShortSections)
{
    std::string bytes(6, 'x');
    bytes += std::string("\x05\x00\xAA\xBB", 4);
    bytes += std::string("\x07\x00\x00\x00\x0F\x00\x00\x00", 8);
    bytes += std::string("\xFF\xFF\xFF\xFF\x01\x00\x00\x00", 8);
    std::istringstream stream(bytes);
    SystemMessageTable table;
    ASSERT_TRUE(table.Read(stream, 6, 2));
    EXPECT_EQ(5, table.GetDisplayTime());
    EXPECT_EQ(2u, table.GetCount());
    EXPECT_EQ(7, table.Get(0).tagId);
    EXPECT_EQ(0x0F, table.Get(0).flags);
    EXPECT_EQ(-1, table.Get(1).tagId);
    EXPECT_EQ(-1, table.Get(2).tagId);
    EXPECT_EQ(0, table.Get(2).flags);

    EXPECT_TRUE(table.Read(stream, 6, 0));
    EXPECT_EQ(2u, table.GetCount());
    EXPECT_FALSE(table.Read(stream, 6, 3));
    EXPECT_EQ(2u, table.GetCount()) << "a short section changes nothing";
    EXPECT_EQ(5, table.GetDisplayTime());
}
