/*
 * Drives a runner GUI through its start, language changes, main loop, frame time, images and
 * object lookup. A test first describes the project in the fixture's fake services, then calls
 * Create, which picks the language and loads its texts, and finally reads the effects from the
 * runner and from what the services recorded. Time comes from a manual clock, so durations are
 * exact where a test moves it. RunnerGUI::Instance() is set while a runner lives and is null after
 * its end or a failed start.
 */
#include "RunnerFixture.h"

#include <runner/SpecialFunctionRegistry.h>

#include <support/ManualClock.h>
#include <support/SystemMessageRecorder.h>

#include <services/RuntimeExceptions.h>

#include <gtest/gtest.h>

using namespace Halyard::Test;

namespace {

class RunnerGUITest : public ::testing::Test, public RunnerFixture
{
protected:
    RunnerGUITest() { clock.SetTickMs(50000); }

    ManualClock clock;
    // Declared after the clock it refers to, so it is constructed after it and destroyed before
    // it.
    ScopedClock scopedClock{clock};
};

// Counts the recorded messages with the given number; the comparison adds 1 or 0.
int CountNumber(const SystemMessageRecorder& recorder, int number)
{
    int n = 0;
    for (const auto& message : recorder.All())
        n += message.number == number;
    return n;
}

} // namespace

TEST_F(RunnerGUITest, StartsInTheStoredLanguageWithItsTexts)
{
    AddLanguage(1);
    AddLanguage(2, "fr_FR");
    // Adds error text 2 next to the project's error text 1, so the runner has to merge both files.
    // Its ten characters also enter the average length below.
    AddSystemTexts(2, "<error>\n<e id=\"2\"><![CDATA[0123456789]]></e>\n</error>\n");
    services.languageValue = 2;
    {
        auto runner = Create();
        EXPECT_EQ(runner.get(), RunnerGUI::Instance());
        EXPECT_EQ(2, runner->GetLanguage());
        EXPECT_EQ("standard 2", runner->GetText(1));
        EXPECT_EQ("error 2", runner->GetErrorText(1));
        EXPECT_EQ("0123456789", runner->GetErrorText(2));
        EXPECT_EQ("help 2", runner->GetHelpText(1));
        // An unknown number gives an empty text, not an error.
        EXPECT_EQ("", runner->GetText(99));
        EXPECT_EQ(8u, runner->GetAverageErrorTextLength()); // (7 + 10) / 2
        EXPECT_EQ("fr_FR", services.keyboardName);
        EXPECT_EQ(services.projectDirectory + "appl/mgf/fr_FR", services.keyTextFolder);
        // The braces make a vector with the single element 2: the language was stored once during
        // the start.
        EXPECT_EQ(std::vector<uint8_t>{2}, services.storedLanguages);
        EXPECT_EQ(1, services.languageValueRefreshes);
        ASSERT_NE(nullptr, runner->GetSpecialFunctions());
        // The registry exists, but a number without a registered function is refused with false.
        EXPECT_FALSE(runner->GetSpecialFunctions()->Execute(1234, "", "", 1, 0));
    }
    EXPECT_EQ(nullptr, RunnerGUI::Instance());
}

TEST_F(RunnerGUITest, SetLanguageChangesOnlyToAnotherAvailableLanguage)
{
    AddLanguage(1);
    AddLanguage(4);
    services.languageValue = 1;
    auto runner = Create();
    // The start may close things too, so later counts are compared with this value and not with
    // zero.
    const int closesAtStart = rootVisualization->closes;

    // The current language counts as no change: false, with no refresh of the system values and
    // nothing closed.
    EXPECT_FALSE(runner->SetLanguage(1, false));
    EXPECT_EQ(1, services.languageValueRefreshes);
    EXPECT_EQ(closesAtStart, rootVisualization->closes);

    EXPECT_FALSE(runner->SetLanguage(3, false)); // no file: nothing changes
    EXPECT_EQ(1, runner->GetLanguage());
    EXPECT_EQ("standard 1", runner->GetText(1));

    // With true as the second argument the language changes fully, but the stored one stays at 1,
    // as the list below shows.
    EXPECT_TRUE(runner->SetLanguage(4, true));
    EXPECT_EQ(4, runner->GetLanguage());
    EXPECT_EQ(4, services.languageValue);
    EXPECT_EQ("standard 4", runner->GetText(1));
    EXPECT_EQ(std::vector<uint8_t>{1}, services.storedLanguages); // not stored
    // Three more calls: popups, keyboard and resources, which share the counter.
    EXPECT_EQ(closesAtStart + 3, rootVisualization->closes);
}

TEST_F(RunnerGUITest, TheFirstLanguageFallsBackToTheDefault)
{
    AddLanguage(3);
    // Language 7 has no file, so the start takes the default 3 and writes it back to the language
    // value. Otherwise the value would name a language that is not shown.
    services.languageValue = 7;
    services.defaultLanguage = 3;
    auto runner = Create();
    EXPECT_EQ(3, runner->GetLanguage());
    EXPECT_EQ(3, services.languageValue);
    EXPECT_EQ("standard 3", runner->GetText(1));
}

TEST_F(RunnerGUITest, WithoutAnyLanguageFileTheGuiCannotStart)
{
    services.languageValue = 7;
    services.defaultLanguage = 3;
    // Caught by hand because the message is compared as well as the type. FAIL leaves the test
    // when Create returns normally.
    try {
        Create();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ("initializing runner's GUI failed", e.what());
    }
    EXPECT_EQ(nullptr, RunnerGUI::Instance());
}

TEST_F(RunnerGUITest, AMissingSpecialFunctionRegistryShutsTheRuntimeDown)
{
    // Has to exist before Create, as the message is sent during the start that fails.
    SystemMessageRecorder recorder;
    AddLanguage(0);
    services.noSpecialFunctions = true;
    EXPECT_THROW(Create(), ShutDownError);
    // Other messages may be recorded too, so the test counts number 6 and then looks for it in the
    // list.
    ASSERT_EQ(1, CountNumber(recorder, 6));
    for (const auto& message : recorder.All())
        if (message.number == 6) {
            EXPECT_NE(std::string::npos, message.text.find(" Load Special Functions"));
            EXPECT_EQ(SystemMessage::Action::ShutDown, message.action);
        }
    EXPECT_EQ(nullptr, RunnerGUI::Instance());
}

TEST_F(RunnerGUITest, AnUnreadableSystemTextFileStillChangesTheLanguage)
{
    AddLanguage(0);
    AddLanguage(1);
    auto runner = Create();
    SystemMessageRecorder recorder; // after the start, which installs the runner's observers
    // The path is registered but the file is never written, so reading it fails. The project texts
    // are still replaced, and the failure shows as message 2.
    services.systemTextFiles[1] = dir.File("sys/missing_01.xml");
    EXPECT_TRUE(runner->SetLanguage(1, false));
    EXPECT_EQ("standard 1", runner->GetText(1));
    EXPECT_GE(CountNumber(recorder, 2), 1);
}

TEST_F(RunnerGUITest, TheWebServerReportsLanguageChangesAfterItsStart)
{
    AddLanguage(0);
    AddLanguage(1);
    auto web = Create(RunnerGUIImpl::Mode::WebServer);
    EXPECT_TRUE(web->GetFontTable().HasWebClamp());
    // The change to 1 succeeds and the only other language is 0, so the runner started in 0. A
    // reported start would put a 0 before the 1 in the list.
    EXPECT_TRUE(web->SetLanguage(1, false));
    // The hook is set once the runner exists: the start's language is not reported.
    EXPECT_EQ((std::vector<uint8_t>{1}), services.notifiedLanguages);
}

TEST_F(RunnerGUITest, TheMainLoopRunsThePeriodicJobsAfterEveryKitCycle)
{
    AddLanguage(0);
    services.needsAlarmSinkCycle = true;
    auto runner = Create();
    int passes = 0;
    // A period of 0 lets the job run in each pass. It moves the clock itself, since nothing else
    // in the test does, and ends the loop from inside in the fourth pass.
    runner->AddPeriodicJob(
        [&] {
            clock.AdvanceMs(400);
            if (++passes == 4)
                runner->Quit();
        },
        0);
    runner->Run();
    EXPECT_EQ(4, passes);
    // Passes about 500 ms apart (400 here, up to 100 in the kit's wait): the alarm job runs at
    // the first pass and once more on its 1 s grid.
    EXPECT_EQ(2, services.alarmSinkCycles);
}

TEST_F(RunnerGUITest, TheFrameTimeIsTheAverageTimeOfOneFrame)
{
    AddLanguage(0);
    auto runner = Create();
    ASSERT_NE(nullptr, rootVisualization);

    // The clock stands still here, so these 41 frames fall into the same instant and no report is
    // due yet.
    for (int i = 0; i < 41; ++i)
        EXPECT_TRUE(runner->CountFrame());
    clock.AdvanceMs(1000);
    runner->CountFrame();
    // The frame that ends the period counts too, 41 + 1 = 42, and 1000 / 42 = 23.8 is cut to 23.
    EXPECT_EQ(std::vector<uint32_t>{23}, services.frameTimes); // 1000 ms / 42 frames
    EXPECT_EQ(0u, runner->GetFrameCount());

    // A slow period: 40 frames in 2 s take 50 ms each.
    for (int i = 0; i < 39; ++i)
        runner->CountFrame();
    clock.AdvanceMs(2000);
    runner->CountFrame();
    EXPECT_EQ((std::vector<uint32_t>{23, 50}), services.frameTimes);

    // A skipped frame postpones the report; without the frame time shown nothing counts.
    clock.AdvanceMs(1000);
    rootVisualization->frameSkip = true;
    runner->CountFrame();
    EXPECT_EQ(2u, services.frameTimes.size());
    rootVisualization->frameTimeShown = false;
    EXPECT_FALSE(runner->CountFrame());
    // The skipped frame was counted without ending the period; the call made while the frame time
    // is hidden added nothing.
    EXPECT_EQ(1u, runner->GetFrameCount());
}

TEST_F(RunnerGUITest, ProjectImagesRegisterOnFirstUseAndSequencesGetTheirFrames)
{
    AddLanguage(0);
    services.imageCount = 3;
    services.imageNames = {{0, "a.png"}, {1, "pump"}, {2, "c.png"}};
    // Image 1 is the base of a sequence of 3 frames. It becomes frame 0 itself, and the two others
    // get the first free numbers after the three project images, 3 and 4.
    services.sequences.push_back({{1}, 3});
    auto runner = Create();

    EXPECT_EQ("pump/pump_0.png", services.imageNames[1]);
    EXPECT_EQ("pump/pump_1.png", services.imageNames[3]);
    EXPECT_EQ("pump/pump_2.png", services.imageNames[4]);
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 4}), services.sequences[0].indices);
    // The start only works out names. An image is registered when it is first asked for.
    EXPECT_TRUE(services.registeredImages.empty());

    const int32_t pump = runner->GetImage(1, false);
    // The second request returns the same id without registering again, so the list below has one
    // entry.
    EXPECT_EQ(pump, runner->GetImage(1, false));
    EXPECT_EQ(std::vector<std::string>{services.projectDirectory + "appl/bmp/pump/pump_0.png"},
              services.registeredImages);
    EXPECT_TRUE(services.requestedImages.empty());
    // With true as the second argument the image is also requested, which the calls with false did
    // not do.
    const int32_t a = runner->GetImage(0, true);
    EXPECT_EQ(std::vector<int32_t>{a}, services.requestedImages);
    EXPECT_NE(0, runner->GetImage(4, false));
    // Numbers 0 to 4 exist after the expansion, so 5 is unknown and gives 0.
    EXPECT_EQ(0, runner->GetImage(5, false));

    EXPECT_EQ(1, runner->GetImageIndex(pump));
    EXPECT_EQ(-1, runner->GetImageIndex(12345));
    // The lookup returns the address of the services' own element, not of a copy.
    EXPECT_EQ(&services.sequences[0], runner->FindImageSequence(pump));
    EXPECT_EQ(nullptr, runner->FindImageSequence(a));
}

// An image control that names a sequence's own image plays the sequence's frames in their order,
// each for the same time; an image that starts no sequence is no animation.
TEST_F(RunnerGUITest, ASequenceIsTheAnimationOfItsOwnImage)
{
    AddLanguage(0);
    services.imageCount = 3;
    services.imageNames = {{0, "fan"}, {1, "a.png"}, {2, "pump"}};
    // The sequences are expanded in list order, not by image number: pump comes first and takes
    // the new numbers 3 and 4, before fan gets its second frame.
    services.sequences = {{{2}, 3}, {{0}, 2}};
    auto runner = Create();

    const AnimationEntry* pump = runner->FindAnimation(2);
    ASSERT_NE(pump, nullptr);
    std::vector<uint32_t> frames;
    for (const AnimationEntry::Frame& frame : pump->frames) {
        frames.push_back(frame.imageNumber);
        EXPECT_EQ(frame.durationMs, pump->frames.front().durationMs);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{2, 3, 4}));
    EXPECT_GE(pump->frames.front().durationMs, 50u);
    ASSERT_NE(runner->FindAnimation(0), nullptr);
    EXPECT_EQ(runner->FindAnimation(0)->frames.size(), 2u);
    EXPECT_EQ(runner->FindAnimation(1), nullptr);
    EXPECT_EQ(runner->FindAnimation(3), nullptr) << "a later frame starts no animation";
}

TEST_F(RunnerGUITest, FindObjectAtFindsTheVisibleObjectOrTheRoot)
{
    AddLanguage(0);
    auto runner = Create();
    // Covers x from 10 to 60 and y from 10 to 30, so the point (20, 15) lies inside.
    auto* button = new CGUIObject(runner.get(), 10, 10, 50, 20);
    auto* hidden = new CGUIObject(runner.get(), 100, 100, 50, 20);
    hidden->SetInvisible(true);
    EXPECT_EQ(button, runner->FindObjectAt(20, 15));
    // The point lies in the hidden object, which is passed over, so the root behind it answers.
    EXPECT_EQ(runner.get(), runner->FindObjectAt(110, 105));
    EXPECT_EQ(runner.get(), runner->FindObjectAt(5, 5));
    // Outside the 320 pixel wide root there is no object at all, not even the root.
    EXPECT_EQ(nullptr, runner->FindObjectAt(400, 5));
}
