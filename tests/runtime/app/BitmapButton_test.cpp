// The video menu's bitmap buttons: their rectangle, which picture they show when, and the
// launcher pictures they are made of.
#include <app/BitmapButton.h>

#include <gtest/gtest.h>

namespace {

using WndExtras::LoadLauncherBitmap;

// Its state and loop flag are plain members, so the table test below can change them between
// calls. The buttons hold a pointer to it and see each change at the next GetBitmap.
class FakePlayer final : public WndExtras::VideoPlayerAbs
{
public:
    int GetState() const override { return state; }
    bool GetLoop() const override { return loop; }
    int state = 0;
    bool loop = false;
};

TEST(BitmapButton, ShowsThePressedPictureWhilePressedAndKeepsItsRectangle)
{
    // Width and height come first, then the normal picture, the pressed picture and the command.
    WndExtras::BitmapButton button(60, 60, 133, 140, 7);
    EXPECT_EQ(button.GetRect(), (WndExtras::Rect{0, 0, 0, 0}));
    button.SetPosition(10, 300);
    // Right and bottom are position plus size: 10 + 60 = 70 and 300 + 60 = 360. Until SetPosition
    // is called the rectangle is all zeros, even though the size is known.
    EXPECT_EQ(button.GetRect(), (WndExtras::Rect{10, 300, 70, 360}));
    EXPECT_EQ(button.GetWidth(), 60);
    EXPECT_EQ(button.GetHeight(), 60);
    EXPECT_EQ(button.GetCommand(), 7);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(button.GetBitmap()->id, 133);
    button.SetPressed(true);
    EXPECT_EQ(button.GetBitmap()->id, 140);
}

TEST(BitmapButton, PlayerButtonsTakeTheirSecondPairByThePlayersState)
{
    FakePlayer player;
    WndExtras::PlayPauseButton play(60, 60, 131, 138, 132, 139, 1, &player);
    WndExtras::LoopButton loop(60, 60, 134, 141, 135, 142, 2, &player);
    WndExtras::PlayPauseButton unbound(60, 60, 131, 138, 132, 139, 1, nullptr);
    struct Case
    {
        int state;
        bool loops;
        bool pressed;
        int play;
        int loop;
    };
    // Only state 2 moves the play button to its second pair, and only the loop flag moves the loop
    // button. So state 2 with looping, pressed, gives 139 and 142, while state 3 with looping, not
    // pressed, gives 131 and 135.
    for (const Case c : {Case{0, false, false, 131, 134}, Case{2, false, false, 132, 134},
                         Case{2, true, true, 139, 142}, Case{3, true, false, 131, 135},
                         Case{1, false, true, 138, 141}}) {
        player.state = c.state;
        player.loop = c.loops;
        play.SetPressed(c.pressed);
        loop.SetPressed(c.pressed);
        EXPECT_EQ(play.GetBitmap()->id, c.play) << c.state << c.loops << c.pressed;
        EXPECT_EQ(loop.GetBitmap()->id, c.loop) << c.state << c.loops << c.pressed;
    }
    // With no player to ask, the button stays with its first pair.
    EXPECT_EQ(unbound.GetBitmap()->id, 131);
}

TEST(BitmapButton, LauncherPicturesHaveTheirSizesAndDifferWhenPressed)
{
    struct Case
    {
        int id;
        int width;
        int height;
    };
    for (const Case c : {Case{105, 87, 83}, Case{109, 24, 24}, Case{131, 60, 60}, Case{137, 60, 60},
                         Case{138, 60, 60}, Case{144, 60, 60}}) {
        const WndExtras::BitmapHandle bitmap = LoadLauncherBitmap(c.id);
        // A fatal check, because the lines below dereference the handle.
        ASSERT_TRUE(bitmap) << c.id;
        EXPECT_EQ(bitmap->width, c.width) << c.id;
        EXPECT_EQ(bitmap->height, c.height) << c.id;
        EXPECT_EQ(bitmap->pixels.size(), static_cast<size_t>(c.width * c.height)) << c.id;
    }
    for (const int id : {0, 101, 130, 145})
        EXPECT_FALSE(LoadLauncherBitmap(id)) << id;
    EXPECT_EQ(LoadLauncherBitmap(131), LoadLauncherBitmap(131)) << "made once";
    // Each button's sign is its own, and the pressed look is not the normal one.
    for (int id = 131; id <= 137; ++id) {
        // A pressed picture's id is the normal one plus 7, so 131 pairs with 138 and 137 with 144.
        EXPECT_NE(LoadLauncherBitmap(id)->pixels, LoadLauncherBitmap(id + 7)->pixels) << id;
        // Id 130 has no picture, so 131 has no neighbour to compare with, and dereferencing that
        // empty handle would be undefined.
        if (id > 131) {
            EXPECT_NE(LoadLauncherBitmap(id)->pixels, LoadLauncherBitmap(id - 1)->pixels) << id;
        }
    }
}

} // namespace
