// A project folder with language files, a headless window, the recording graphics wrapper and
// fake runtime services: what a runner GUI and its input media need in a test.
#pragma once

#include <runner/RootVisualizationAbs.h>
#include <runner/RunnerGUIImpl.h>

#include <support/FakeRunnerServices.h>
#include <support/TempDir.h>

#include <kit/GUIImageDecoder.h>
#include <kit/GUIImageLoader.h>
#include <kit/GUIResourceFileHandler.h>
#include <kit/GUIResourceManager.h>
#include <kit/GfxWrapRec.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>
#include <project/SystemMessageXmlReader.h>
#include <services/TaskQueue.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace Halyard::Test {

// Stands in for the root visualization and records what the runner asks of it. The three closing
// calls share one counter, so a language change that makes each of them once raises it by 3.
class FakeRootVisualization final : public RootVisualizationAbs
{
public:
    void CloseAllPopups() override { ++closes; }
    void CloseKeyboard() override { ++closes; }
    void ClearResources() override { ++closes; }
    bool IsFrameTimeShown() const override { return frameTimeShown; }
    // Reports a requested skip once and clears it in the same step, so a test that sets frameSkip
    // affects a single query.
    bool TakeFrameSkip() override { return std::exchange(frameSkip, false); }

    int closes = 0;
    bool frameTimeShown = true;
    bool frameSkip = false;
};

class RunnerFixture
{
public:
    // Installs the global parts first and prepares the project folder, so that a test has only to
    // add languages and set up the services before it calls Create.
    RunnerFixture()
        : window(Platform::Gui::CreateHeadlessWindow(queue, {"test", 320, 240, true, false}))
    {
        CGfxWrap::SetInstance(&gfx);
        CGUIImageLoader::AddDecoder(std::make_unique<CGUIImageDecoderPNG>());
        Project::SystemMessageXmlReader::Install();
        // The slash at the end belongs to the value, since paths are formed by appending
        // "appl/..." directly.
        services.projectDirectory = dir.Path().string() + "/";
        // The folders must exist before a language is added: an ofstream does not create them and
        // would fail without a message.
        std::filesystem::create_directories(dir.Path() / "appl/lang");
        std::filesystem::create_directories(dir.Path() / "sys");
        // The caller gets ownership of the root; the fixture keeps a plain pointer to look into
        // it. That pointer is valid only as long as the GUI that holds the root.
        services.rootFactory = [this](CGUI&) {
            auto root = std::make_unique<FakeRootVisualization>();
            rootVisualization = root.get();
            return root;
        };
    }
    // Runs before the members are destroyed, so the graphics wrapper still exists while the
    // singletons go down. A runner made by the test must be gone by then.
    ~RunnerFixture()
    {
        Tiller::Utility::TaskQueue::Destroy();
        CGUIResourceManager::Destroy();
        CGUIResourceFileHandler::ClearMemoryResources();
        CGfxWrap::ClearInstance(&gfx);
    }
    // The root factory captures this, and the global graphics instance is the address of gfx, so
    // both are tied to this one object.
    RunnerFixture(const RunnerFixture&) = delete;
    RunnerFixture& operator=(const RunnerFixture&) = delete;

    // A project language file with one text of each section, all ending in the language.
    std::string AddLanguage(uint8_t language, const std::string& keyboard = "en_US")
    {
        // to_string takes the number as an int, so language 2 gives "2" and not the character with
        // code 2.
        const std::string n = std::to_string(language);
        const std::string path = dir.File("appl/lang/texts_" + n + ".xml");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before its path is handed on. Adding a language again replaces its file.
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
                            << "<fileversion major=\"2\" minor=\"0\"/>\n"
                            << "<systemkeyboard path=\"" << keyboard << "\"/>\n"
                            << "<standard>\n<s id=\"1\"><![CDATA[standard " << n
                            << "]]></s>\n</standard>\n"
                            << "<error>\n<e id=\"1\"><![CDATA[error " << n << "]]></e>\n</error>\n"
                            << "<help>\n<h id=\"1\"><![CDATA[help " << n << "]]></h>\n</help>\n"
                            << "</language>\n";
        services.languageFiles[language] = path;
        return path;
    }
    // The body has to bring its own section elements, such as <error> with its entries; only the
    // root element is added here.
    std::string AddSystemTexts(uint8_t language, const std::string& body)
    {
        const std::string path = dir.File("sys/sys_" + std::to_string(language) + ".xml");
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language>\n"
                            << body << "</language>\n";
        services.systemTextFiles[language] = path;
        return path;
    }

    std::shared_ptr<RunnerGUIImpl> Create(RunnerGUIImpl::Mode mode = RunnerGUIImpl::Mode::Runtime)
    {
        return RunnerGUIImpl::Create(services, *window, mode);
    }

    TempDir dir;
    CGfxWrapRec gfx{320, 240};
    // Has to stay before window: members are constructed in this order, and the window is created
    // with the queue.
    Platform::MessageQueue queue;
    std::unique_ptr<Platform::Gui::RuntimeWindowAbs> window;
    FakeRunnerServices services;
    // Null until the root factory has run.
    FakeRootVisualization* rootVisualization = nullptr;
};

} // namespace Halyard::Test
