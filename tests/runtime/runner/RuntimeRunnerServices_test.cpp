/*
 * Tests the services that connect the runner GUI to the real runtime object. Values set through
 * the services are read back from the runtime and the other way round, and one test starts a whole
 * runner GUI on them. The fixture supplies a temporary project folder, and languages are found by
 * their file names there.
 */
#include <runner/RunnerGUIImpl.h>
#include <runner/RuntimeRunnerServices.h>

#include <support/TempDir.h>

#include <app/RuntimeImpl.h>
#include <kit/GUIResourceFileHandler.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrapRec.h>
#include <platform/gui/RuntimeWindow.h>
#include <project/SystemMessageXmlReader.h>
#include <tags/Value.h>
#include <util/StringMap.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Halyard::Test::TempDir;

namespace {

class RuntimeRunnerServicesTest : public ::testing::Test
{
protected:
    RuntimeRunnerServicesTest() : runtime(false, false, false, false), services(runtime)
    {
        runtime.SetProjectDirectory(dir.Path().string() + "/");
        std::filesystem::create_directories(dir.Path() / "appl/lang");
    }

    void AddLanguage(const std::string& name, const std::string& text)
    {
        std::ofstream(dir.File("appl/lang/" + name))
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
               "<fileversion major=\"2\" minor=\"0\"/>\n<systemkeyboard path=\"en_US\"/>\n"
               "<standard>\n<s id=\"1\"><![CDATA["
            << text << "]]></s>\n</standard>\n</language>\n";
    }

    TempDir dir;
    // Declared before services, which is constructed with it and must not outlive it.
    RuntimeImpl runtime;
    RuntimeRunnerServices services;
};

} // namespace

TEST_F(RuntimeRunnerServicesTest, AnswersFromTheRuntimeObject)
{
    AddLanguage("texts_02.xml", "two");
    EXPECT_EQ(dir.Path().string() + "/", services.GetProjectDirectory());
    // The number is written with two digits in the file name, so language 2 is found as
    // texts_02.xml. A language without a file gives an empty path.
    EXPECT_EQ(dir.File("appl/lang/texts_02.xml"), services.FindLanguageFile(2));
    EXPECT_EQ("", services.FindLanguageFile(3));

    services.SetLanguageValue(2);
    EXPECT_EQ(2, services.GetLanguageValue());
    EXPECT_EQ(2, runtime.GetLanguageValue()->AsUInt8());

    runtime.GetImageNameTable().Insert(4, "pump");
    // Setting a name changes an existing entry and refuses an unknown number, while inserting
    // leaves an existing entry alone. Number 4 therefore still has the name set here after the
    // insertion below.
    EXPECT_TRUE(services.SetImageName(4, "pump/pump_0.png"));
    EXPECT_FALSE(services.SetImageName(5, "x.png"));
    services.InsertImageName(4, "ignored.png");
    EXPECT_EQ("pump/pump_0.png", services.GetImageName(4));

    // Without a configuration and without the system values nothing is stored or set.
    services.StoreLanguage(2);
    services.SavePersistedStateIfChanged();
    services.SetFrameTime(23);
    services.RefreshLanguageSystemValues();
    EXPECT_FALSE(services.GetPrefetchingAfterDataSync());
}

TEST_F(RuntimeRunnerServicesTest, TheRunnerGuiStartsOnTheRuntimeObject)
{
    AddLanguage("texts_01.xml", "one");
    // Language 1 is the default and the only one with a file, so the start has to end there and
    // write it to the runtime's value.
    runtime.SetDefaultLanguage(1);
    Project::SystemMessageXmlReader::Install();
    CGfxWrapRec gfx(320, 240);
    CGfxWrap::SetInstance(&gfx);
    Platform::MessageQueue queue;
    auto window = Platform::Gui::CreateHeadlessWindow(queue, {"test", 320, 240, true, false});
    {
        // The runner is released at the end of this block, before the singletons and the graphics
        // wrapper it uses are taken down.
        auto runner = RunnerGUIImpl::Create(services, *window, RunnerGUIImpl::Mode::Runtime);
        EXPECT_EQ(1, runner->GetLanguage());
        EXPECT_EQ(1, runtime.GetLanguageValue()->AsUInt8());
        EXPECT_EQ("one", runner->GetText(1));
    }
    CGUIResourceManager::Destroy();
    CGUIResourceFileHandler::ClearMemoryResources();
    CGfxWrap::ClearInstance(&gfx);
}

// A multi-file image becomes a sequence of as many frames as it has values; one without values
// stays a plain image.
TEST_F(RuntimeRunnerServicesTest, ImageSequencesComeFromTheProjectsMultiFileImages)
{
    // Image 30 has three values and gives a sequence that starts with 30 and has 3 frames. Image
    // 31 has none and must not appear.
    runtime.GetProjectTableA() = {{30, {1, 2, 3}}, {31, {}}};
    const std::vector<ImageSequence>& sequences = services.GetImageSequences();
    ASSERT_EQ(sequences.size(), 1u);
    EXPECT_EQ(sequences[0].indices, std::vector<uint32_t>{30});
    EXPECT_EQ(sequences[0].frameCount, 3u);
    // The same address shows that the list is kept. The reference taken above stays usable after
    // another call.
    EXPECT_EQ(&services.GetImageSequences(), &sequences) << "read once";
}
