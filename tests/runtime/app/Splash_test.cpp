// The splash screen: the layout per reference size, the holder's states and what the window look
// draws on its surface.
#include <app/Splash.h>

#include <support/WaitFor.h>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the window look drew, shared with the test after the surface has gone.
struct Drawing
{
    // Guards both members below, since the model draws on its own thread while the test reads.
    std::mutex lock;
    std::vector<std::string> calls;
    // Set when the surface goes away. The tests look at it after they have closed or destroyed the
    // model.
    bool destroyed = false;

    void Add(std::string call)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(std::move(call));
    }
    // Returns a copy, so the caller can walk through the list without holding the lock while
    // drawing goes on.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    // Counts the calls that start with the prefix; `rfind` from position 0 matches only there. It
    // must not take the lock itself, because `Calls` does and a `std::mutex` cannot be locked
    // twice by one thread.
    size_t Count(const std::string& prefix)
    {
        size_t n = 0;
        for (const std::string& c : Calls())
            n += c.rfind(prefix, 0) == 0;
        return n;
    }
};

// Turns each drawing call into a line of text. It shares the `Drawing` with the fixture, so the
// record outlives the surface, which the model owns.
class RecordingSurface final : public SplashSurfaceAbs
{
public:
    explicit RecordingSurface(std::shared_ptr<Drawing> drawing) : m_Drawing(std::move(drawing)) {}
    ~RecordingSurface() override
    {
        std::lock_guard<std::mutex> guard(m_Drawing->lock);
        m_Drawing->destroyed = true;
    }
    void DrawPicture(int id) override { m_Drawing->Add("picture " + std::to_string(id)); }
    // Records only the left and top edges and the colour in decimal, which is the form the tests
    // search for.
    void Fill(const SplashLayout::Rect& r, uint32_t rgb) override
    {
        m_Drawing->Add("fill " + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
                       std::to_string(rgb));
    }
    // The font flag becomes the first word: "version" for the splash font, "text" for the other.
    // The colour is left out.
    void DrawText(int x, int y, const std::string& text, uint32_t, bool splashFont) override
    {
        m_Drawing->Add(std::string(splashFont ? "version " : "text ") + std::to_string(x) + "," +
                       std::to_string(y) + " " + text);
    }
    void Present() override {}

private:
    std::shared_ptr<Drawing> m_Drawing;
};

// The splash holder, the surface factory and the reference area are process-wide, so each test has
// to start and end with them cleared.
class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Splash::Destroy();
        // Runs on the model's thread, so the list of drawings needs its own lock. Surfaces are
        // listed in the order they are made: index 0 belongs to the first window model.
        SetSplashSurfaceFactory([this](const SplashLayout&) {
            auto drawing = std::make_shared<Drawing>();
            {
                std::lock_guard<std::mutex> guard(m_Lock);
                m_Drawings.push_back(drawing);
            }
            return std::make_unique<RecordingSurface>(drawing);
        });
        // The active window sits at 100,50 and the default area at 0,0, so a position shows which
        // one was used. The width is read at each call, so a test may change it before it makes a
        // model.
        SetSplashReferenceArea([this](bool active, int& l, int& t, int& w, int& h) {
            l = active ? 100 : 0;
            t = active ? 50 : 0;
            w = m_Width;
            h = 480;
        });
    }
    void TearDown() override
    {
        // The holder goes first: its model may still use the two callbacks, which refer to this
        // fixture.
        Splash::Destroy();
        SetSplashSurfaceFactory(nullptr);
        SetSplashReferenceArea(nullptr);
    }
    // Null until that surface has been made, so a test can wait for it.
    std::shared_ptr<Drawing> DrawingAt(size_t i)
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return i < m_Drawings.size() ? m_Drawings[i] : nullptr;
    }
    // Null when the holder has the null model. The holder itself must exist, and the pointer is
    // valid only as long as the holder keeps that model.
    SplashScreenModelWin* WindowModel()
    {
        return dynamic_cast<SplashScreenModelWin*>(Splash::Get()->GetModel().get());
    }

    int m_Width = 800;
    std::mutex m_Lock;
    std::vector<std::shared_ptr<Drawing>> m_Drawings;
};

} // namespace

// 449 and 450 are the two sides of the limit. Centring uses whole pixels: at width 449 the x is
// (449 - 220) / 2 + 10 = 124.
TEST(SplashLayout, SmallLookBelow450PixelsAndCentredOnTheReference)
{
    struct Case
    {
        int width;
        bool shutdown;
        bool small;
        int picture;
        int pictureWidth;
        int statusY;
        int versionX;
    };
    for (const Case c : {Case{449, false, true, 108, 220, 106 - 17, 87},
                         Case{449, true, true, 113, 220, 106 - 17, 87},
                         Case{450, false, false, 101, 310, 150 - 23, 118},
                         Case{1024, true, false, 112, 310, 150 - 23, 118}}) {
        const SplashLayout l = SplashLayout::For(10, 20, c.width, 480, c.shutdown);
        EXPECT_EQ(c.small, l.small) << c.width;
        EXPECT_EQ(c.picture, l.pictureId) << c.width;
        EXPECT_EQ(c.pictureWidth, l.width) << c.width;
        EXPECT_EQ(c.statusY, l.statusY) << c.width;
        EXPECT_EQ(c.versionX, l.versionX) << c.width;
        EXPECT_EQ((c.width - l.width) / 2 + 10, l.x) << c.width;
        EXPECT_EQ((480 - l.height) / 2 + 20, l.y) << c.width;
    }
    const SplashLayout normal = SplashLayout::For(0, 0, 800, 480, false);
    // Square 0 runs from 230,103 to 238,111, so it is 8 pixels wide and high. Square 4 starts 60
    // pixels further right, at 290.
    EXPECT_EQ((SplashLayout::Rect{310 - 10 - 70, 150 - 47, 310 - 10 - 62, 150 - 39}),
              normal.Square(0));
    EXPECT_EQ(310 - 10 - 70 + 60, normal.Square(4).left);
    const SplashLayout small = SplashLayout::For(0, 0, 320, 240, false);
    EXPECT_EQ((SplashLayout::Rect{220 - 7 - 70, 106 - 40, 220 - 7 - 62, 106 - 32}),
              small.Square(0));
    EXPECT_EQ((SplashLayout::Rect{7, 106 - 17, 220, 106}), small.status);
}

// Without a holder every call must be harmless. Once there is one, a second `Set` is ignored, and
// `Recreate` keeps the kind of model the first one chose.
TEST_F(SplashTest, CallsBeforeTheFirstSetDoNothingAndTheFirstSetWins)
{
    Splash::SetStatus("ignored");
    Splash::Repaint();
    Splash::Recreate(true, true);
    Splash::Close();
    EXPECT_EQ(nullptr, Splash::Get());

    auto first = std::make_shared<SplashScreenModelNull>();
    Splash::Set(first);
    Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    ASSERT_NE(nullptr, Splash::Get());
    EXPECT_EQ(first, Splash::Get()->GetModel());
    // The null model's recreator makes null models again.
    Splash::Recreate(true, true);
    EXPECT_NE(nullptr, dynamic_cast<SplashScreenModelNull*>(Splash::Get()->GetModel().get()));
}

TEST_F(SplashTest, BootLookDrawsPictureVersionAndStatus)
{
    Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    Splash::SetStatus("Booting runtime...");
    // Drawing happens on the model's thread, so the record is read only after the flush.
    WindowModel()->Flush();
    auto drawing = DrawingAt(0);
    ASSERT_NE(nullptr, drawing);
    const std::vector<std::string> calls = drawing->Calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ("picture 101", calls[0]);
    EXPECT_EQ("version 118,78 " + SplashVersionText(), calls[1]);
    EXPECT_EQ(1u, drawing->Count("text 10,127 Booting runtime..."));
    // The status area is filled once, in the boot colour. The moving squares start at other
    // coordinates and so are not counted.
    EXPECT_EQ(1u, drawing->Count("fill 10,127 " +
                                 std::to_string(SplashScreenModelWin::BootStatusBackground)));
}

// `Close` keeps the holder and swaps in the null model, so later status calls still have a target.
// `Recreate` then builds a window model again.
TEST_F(SplashTest, CloseGivesTheNullModelAndRecreateTheShutdownLookOnTheActiveWindow)
{
    Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    WindowModel()->Flush();
    Splash::Close();
    EXPECT_NE(nullptr, dynamic_cast<SplashScreenModelNull*>(Splash::Get()->GetModel().get()));
    ASSERT_NE(nullptr, DrawingAt(0));
    EXPECT_TRUE(DrawingAt(0)->destroyed);
    Splash::SetStatus("nothing to draw on");

    Splash::Recreate(true, true);
    SplashScreenModelWin* model = WindowModel();
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(112, model->GetLayout().pictureId);
    // The centred position plus the active window's offset: 245 + 100 = 345, and 165 + 50 = 215
    // for y.
    EXPECT_EQ((800 - 310) / 2 + 100, model->GetLayout().x);
    EXPECT_EQ((480 - 150) / 2 + 50, model->GetLayout().y);
    Splash::SetStatus("Shutting down...");
    model->Flush();
    // The null model made no surface, so the shutdown look has the second one.
    auto drawing = DrawingAt(1);
    ASSERT_NE(nullptr, drawing);
    // The shutdown look draws the version text only when asked to repaint.
    EXPECT_EQ(0u, drawing->Count("version"));
    EXPECT_EQ(1u, drawing->Count("fill 10,127 " +
                                 std::to_string(SplashScreenModelWin::ShutdownStatusBackground)));
    // A repaint draws the last status again, which brings its count to two.
    Splash::Repaint();
    model->Flush();
    EXPECT_EQ(1u, drawing->Count("version"));
    EXPECT_EQ(2u, drawing->Count("text 10,127 Shutting down..."));
}

TEST_F(SplashTest, StatusTextIsDrawnAsUtf8ByBothStatusAndRepaint)
{
    // Must be set before the model is made, as the layout is worked out from it. 320 gives the
    // small look with its status at 7,89.
    m_Width = 320;
    Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    const std::string text = "Projekt wird gel\xC3\xB6scht \xE2\x80\xA6";
    Splash::SetStatus(text);
    Splash::Repaint();
    WindowModel()->Flush();
    EXPECT_EQ(text, WindowModel()->GetLastStatus());
    EXPECT_EQ(2u, DrawingAt(0)->Count("text 7,89 " + text));
}

TEST_F(SplashTest, MarkerStepsOnTheModelsThreadAndStopsWithTheModel)
{
    // Made without the holder, so this pointer is the only owner and `reset` really destroys the
    // model.
    auto model = std::make_shared<SplashScreenModelWin>(false, false);
    // The surface is made on the model's thread.
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return DrawingAt(0) != nullptr; }));
    auto drawing = DrawingAt(0);
    // Seeing a fill at the second square shows that the marker has moved on from the first.
    const std::string marker = "fill " + std::to_string(model->GetLayout().Square(1).left) + ",";
    ASSERT_TRUE(Halyard::Test::WaitFor([&] { return drawing->Count(marker) > 0; }));
    // The model's destruction stops and joins its thread, which takes the surface with it.
    model.reset();
    EXPECT_TRUE(drawing->destroyed);
}

TEST_F(SplashTest, WithoutADisplayTheWindowLookDrawsNothingAndStillWorks)
{
    // Replaces the factory before the model is made; a null surface stands for a machine without a
    // display.
    SetSplashSurfaceFactory([](const SplashLayout&) { return nullptr; });
    Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    Splash::SetStatus("Reading project file...");
    Splash::Repaint();
    WindowModel()->Flush();
    EXPECT_EQ("Reading project file...", WindowModel()->GetLastStatus());
    Splash::Close();
}
