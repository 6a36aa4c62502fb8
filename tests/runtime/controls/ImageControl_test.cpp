// The image control: image files loaded at run time (confined, copied, kept across screen
// rebuilds), the file-name tag, pan by drags, kinetic panning after a flick, double clicks and
// the pass-through of a non-interactive image.
#include "ControlFixture.h"
#include "support/FakeGestureDistributor.h"
#include "support/ManualClock.h"
#include "support/RecordingGraphicsAdaptor.h"
#include "support/ScopedPathMapper.h"
#include "support/SystemMessageRecorder.h"
#include "support/TempDir.h"
#include "support/TinyBitmap.h"

#include <controls/HalfSecondTicker.h>
#include <controls/ImageControl.h>

#include <app/RuntimeImpl.h>

#include <tags/ValueFormatter.h>

#include <kit/GUIResourceManager.h>
#include <kit/GUITimer.h>

#include <sys/stat.h>

#include <filesystem>

using namespace Halyard::Test;
using Controls::ImageControl;
using Controls::PictureRecord;

namespace {

class ImageControlTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        Controls::HalfSecondTicker::Shared().Clear();
        clock.SetTickMs(80'000);
        project = paths.DriveC() + "project/";
        std::filesystem::create_directories(project);
        runtime.SetProjectDirectory(project);
        runtime.CreatePath(paths.DriveC() + "data/");
        graphics.adaptor->imageSizes[7] = {4000, 3000};
    }
    void TearDown() override
    {
        Controls::HalfSecondTicker::Shared().Clear();
        ControlTest::TearDown();
    }
    std::unique_ptr<ImageControl> Make(uint8_t flags, uint32_t itemNumber = 5)
    {
        auto head = Controls::ItemHead::FromRect(0, 0, 200, 100, 0, 0);
        head.itemNumber = itemNumber;
        auto control = std::make_unique<ImageControl>(nullptr, &host, runtime, head, flags);
        PictureRecord record;
        record.imageId = 7;
        record.flags = 0x04; // no background
        control->Create(record, appearance);
        control->GetPicture()->Draw();
        return control;
    }
    std::string DrawnImage(ImageControl& control)
    {
        graphics.adaptor->calls.clear();
        control.GetPicture()->Draw();
        for (const std::string& call : graphics.adaptor->calls)
            if (call.rfind("Image ", 0) == 0)
                return call.substr(0, call.find(' ', 6));
        return {};
    }
    void Tick()
    {
        clock.AdvanceMs(1);
        CGUITimer::Instance().Process();
    }

    ManualClock clock;
    ScopedClock scopedClock{clock};
    ScopedRecordingGraphics graphics;
    ScopedPathMapper paths;
    SystemMessageRecorder messages;
    FakeGestureDistributor distributor;
    RuntimeImpl runtime{false, false, false, false};
    Controls::AppearanceSettings appearance;
    std::string project;
};

} // namespace

TEST_F(ImageControlTest, AFileImageReplacesThePictureAndSurvivesTheScreensRebuild)
{
    WriteTinyBitmap(project + "img/a.bmp");
    auto control = Make(0);
    EXPECT_EQ("Image 7", DrawnImage(*control));
    ASSERT_TRUE(control->LoadImage("img/a.bmp"));
    EXPECT_TRUE(control->IsLoadedFromFile());
    const int32_t id = control->GetFileImageId();
    EXPECT_NE(0, id);
    EXPECT_EQ("Image " + std::to_string(id), DrawnImage(*control));
    // The copy lies in a directory of this run that only its user can enter.
    const std::string copy = CGUIResourceManager::Instance().GetImageName(id);
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    struct stat info = {};
    ASSERT_EQ(0, stat(std::filesystem::path(copy).parent_path().c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777);

    control->ElementsScreenHidden();
    control.reset();
    auto rebuilt = Make(0);
    rebuilt->ElementsScreenShown();
    EXPECT_TRUE(rebuilt->IsLoadedFromFile());
    EXPECT_EQ("Image " + std::to_string(id), DrawnImage(*rebuilt));
    // Another item of the same screen is not given it.
    auto other = Make(0, 6);
    other->ElementsScreenShown();
    EXPECT_EQ("Image 7", DrawnImage(*other));
}

TEST_F(ImageControlTest, RefusedFilesLeaveTheOldImage)
{
    WriteTinyBitmap(paths.DriveC() + "x.bmp");
    WriteTinyBitmap(paths.DriveD() + "y.bmp");
    auto control = Make(0);
    struct Case
    {
        const char* path;
        int message;
    };
    const Case cases[] = {
        {"img/missing.bmp", 2}, // cannot be read
        {"../x.bmp", 22},       // outside the project
        {"D:\\y.bmp", 22},      // a drive outside the project and data directories
        {"/etc/passwd", 22},    // a rooted name is taken on drive C:, outside both
    };
    for (const Case& c : cases) {
        const size_t before = messages.All().size();
        EXPECT_FALSE(control->LoadImage(c.path)) << c.path;
        const auto all = messages.All();
        ASSERT_EQ(before + 1, all.size()) << c.path;
        EXPECT_EQ(c.message, all.back().number) << c.path;
        EXPECT_EQ("Image 7", DrawnImage(*control)) << c.path;
        EXPECT_FALSE(control->IsLoadedFromFile());
    }
    EXPECT_FALSE(control->LoadImage(""));
}

TEST_F(ImageControlTest, TheFileNameTagLoadsTheChosenNameFromTheFolder)
{
    WriteTinyBitmap(project + "pictures/b.bmp");
    WriteTinyBitmap(project + "b.bmp");
    auto control = Make(0);
    // The folder comes confined as a native path, with or without its closing separator; the
    // project lies on drive C here, so a second confinement would go astray.
    for (const std::string& folder : {project + "pictures", project + "pictures/"}) {
        SCOPED_TRACE(folder);
        control = Make(0);
        control->SetFolder(folder);
        Tag::ValueFormatter* name = control->FileNameTag();
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(1u, host.CountFor(name->GetValue()));
        name->GetValue()->Set(std::string("b.bmp"));
        control->OnValueChanged(name->GetValue()->GetData());
        EXPECT_TRUE(control->IsLoadedFromFile());
        EXPECT_TRUE(messages.All().empty());
        // A second use empties the text and subscribes once.
        EXPECT_EQ(name, control->FileNameTag());
        EXPECT_EQ("", name->GetValue()->ToText());
        EXPECT_EQ(1u, host.CountFor(name->GetValue()));
    }
    // A chosen entry is a name in the folder, never a way out of it.
    for (const char* chosen : {"../b.bmp", "..", "sub/b.bmp", "..\\b.bmp"}) {
        SCOPED_TRACE(chosen);
        control = Make(0);
        control->SetFolder(project + "pictures");
        Tag::ValueFormatter* name = control->FileNameTag();
        const size_t before = messages.All().size();
        name->GetValue()->Set(std::string(chosen));
        control->OnValueChanged(name->GetValue()->GetData());
        EXPECT_FALSE(control->IsLoadedFromFile());
        ASSERT_EQ(before + 1, messages.All().size());
        EXPECT_EQ(22, messages.All().back().number);
    }
}

TEST_F(ImageControlTest, AFlickPansKineticallyUntilTheSpeedIsSpent)
{
    auto control = Make(ImageControl::InteractiveFlag);
    auto* element = control->GetImageElement();
    EXPECT_TRUE(control->OnGestureFlick(100, 50, 4, 70));
    EXPECT_FLOAT_EQ(10, control->GetKineticSpeed());
    Tick();
    EXPECT_FLOAT_EQ(2, element->GetView().GetX1());
    int ticks = 1;
    while (control->IsAnimating() && ticks < 1000) {
        Tick();
        ++ticks;
    }
    EXPECT_EQ(45, ticks); // 10 x 0.95^45 < 1
    EXPECT_LT(control->GetKineticSpeed(), 1);
    // A press stops it at once.
    control->OnGestureFlick(100, 50, 4, 700);
    EXPECT_TRUE(control->IsAnimating());
    control->DoButtonDown(10, 10);
    EXPECT_FALSE(control->IsAnimating());
}

TEST_F(ImageControlTest, DragsPanAndDoubleClicksZoom)
{
    auto control = Make(ImageControl::InteractiveFlag);
    auto* element = control->GetImageElement();
    EXPECT_TRUE(control->DoDrag(-30, -20, 0, 0)); // the picture follows the finger
    EXPECT_EQ(CGUIRect(30, 20, 230, 120), element->GetView());
    EXPECT_FALSE(control->DoDrag(0, 0, 0, 0));
    EXPECT_TRUE(control->DoDrag(10.7f, 5.2f, 0, 0));
    EXPECT_EQ(CGUIRect(20, 15, 220, 115), element->GetView());

    // An image cut to the control counts as zoomed: a double click zooms out.
    EXPECT_TRUE(control->DoDoubleClick(100, 50));
    EXPECT_EQ(Controls::ImageElement::ZoomingOut, element->GetAnimationMode());
    // While fingers zoom, drags do not pan.
    control->OnGestureZoom(100, 50, 0.9f, 0, 0);
    EXPECT_FALSE(control->DoDrag(-30, 0, 0, 0));
    control->OnGestureIdle();
    EXPECT_TRUE(control->DoDrag(-30, 0, 0, 0));
}

TEST_F(ImageControlTest, ANonInteractiveImageLetsTouchesThrough)
{
    auto control = Make(0);
    EXPECT_TRUE(control->IsPassThrough());
    EXPECT_FALSE(control->DoDrag(-30, -20, 0, 0));
    EXPECT_FALSE(control->OnGestureFlick(100, 50, 4, 70));
    EXPECT_FALSE(control->DoDoubleClick(100, 50));
    EXPECT_FALSE(control->DoButtonDown(10, 10));
    EXPECT_FALSE(control->DoClick(10, 10));
    EXPECT_FALSE(control->OnGestureZoom(100, 50, 0.5f, 0, 0));
    EXPECT_EQ(CGUIRect(0, 0, 200, 100), control->GetImageElement()->GetView());
    EXPECT_TRUE(distributor.IsRegistered(&control->GetGestureReceiver()));
}

TEST_F(ImageControlTest, APictureRecordReadsItsFields)
{
    uint8_t bytes[PictureRecord::Size] = {};
    bytes[0] = 9;
    bytes[4] = 10;
    bytes[8] = 0x06;
    bytes[9] = 0x44;
    bytes[12] = 0xFF;
    bytes[21] = 2;
    bytes[22] = 0x05;
    bytes[23] = 3;
    bytes[25] = 0xFF;
    bytes[26] = 0xFF;
    bytes[27] = 0xFF;
    bytes[28] = 0xFF;
    const PictureRecord record = PictureRecord::Parse(std::span<const uint8_t, 29>(bytes));
    EXPECT_EQ(9, record.imageId);
    EXPECT_EQ(10, record.secondImageId);
    EXPECT_EQ(0x06, record.flags);
    EXPECT_EQ(0xFF000044u, record.background);
    EXPECT_EQ(2, record.placement);
    EXPECT_EQ(0x05, record.animationFlags);
    EXPECT_EQ(3, record.repeatCount);
    EXPECT_EQ(-1, record.startStopTag);
}
