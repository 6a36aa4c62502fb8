// kitdemo: opens the runtime window and shows a few kit objects: panels, a text and a button
// that changes colour when clicked. For checks under a virtual display:
//   kitdemo [--seconds N] [--screenshot file.png] [--quit-after-clicks N]
// --screenshot writes the frame as PNG after every redraw; every click prints "click N".
#include "DemoObjects.h"

#include <kit/FntWrapFreeTypeGL.h>
#include <kit/GUICommand.h>
#include <kit/GUIInputWindows.h>
#include <kit/GfxWrapOGL.h>

#include <platform/Clock.h>
#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr FontResource_t TitleFont = 1;
constexpr FontResource_t ButtonFont = 2;

bool WritePng(const std::string& path, const CGUIImageData& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    return !image.IsEmpty() &&
           png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
}

// The OpenGL wrapper that can write each frame before it is shown.
class DemoGfx final : public CGfxWrapOGL
{
public:
    DemoGfx(Platform::GLSurfaceAbs& surface, std::string screenshot)
        : CGfxWrapOGL(surface), m_Screenshot(std::move(screenshot))
    {}
    bool RefreshImpl() override
    {
        if (!m_Screenshot.empty()) {
            // Written beside and renamed, so that a reader never sees half a file.
            const std::string part = m_Screenshot + ".part";
            if (WritePng(part, ReadPixels()))
                std::rename(part.c_str(), m_Screenshot.c_str());
        }
        return CGfxWrapOGL::RefreshImpl();
    }

private:
    std::string m_Screenshot;
};

int Usage()
{
    std::cerr << "usage: kitdemo [--seconds N] [--screenshot file.png] [--quit-after-clicks N]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t seconds = 0;
    int quitAfterClicks = 0;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        if (arg == "--seconds")
            seconds = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--screenshot")
            screenshot = argv[++i];
        else if (arg == "--quit-after-clicks")
            quitAfterClicks = std::atoi(argv[++i]);
        else
            return Usage();
    }

    Platform::MessageQueue queue;
    Platform::Gui::WindowOptions options;
    options.title = "Halyard kit demo";
    options.width = 800;
    options.height = 480;
    std::string error;
    auto window = Platform::Gui::CreateRuntimeWindow(queue, options, error);
    if (!window || !window->Surface()) {
        std::cerr << "kitdemo: no window: " << error << "\n";
        return 1;
    }

    DemoGfx gfx(*window->Surface(), screenshot);
    if (!gfx.IsReady()) {
        std::cerr << "kitdemo: OpenGL is not usable\n";
        return 1;
    }
    CGfxWrap::SetInstance(&gfx);
    CFntWrapFreeTypeGL font;
    CFntWrap::SetInstance(&font);
    font.CreateFont(TitleFont, CFntWrap::GetDefaultFontPath(), 28, FNT_BOLD);
    font.CreateFont(ButtonFont, CFntWrap::GetDefaultFontPath(), 22, FNT_NORMAL);

    bool clicksDone = false;
    {
        KitDemo::Root root(static_cast<eC_Value>(window->GetWidth()),
                           static_cast<eC_Value>(window->GetHeight()), 0xFFE8E8E8);
        CGUIInputWindows input(queue, window->Handle());
        // Closing the window ends the demo through the kit's quit command.
        input.SetWindowProc([](const Platform::Message& msg) {
            if (msg.message != Platform::Msg::Close)
                return false;
            CGUICommandHandler::Instance().AddCommand(std::make_shared<CGUIQuitCmd>());
            return true;
        });

        // Rectangles are relative to the parent.
        auto* header = new KitDemo::Panel(&root, CGUIRect(0, 0, 800, 70), 0xFF20407A, 0xFF20407A);
        new KitDemo::Label(header, CGUIRect(24, 18, 780, 60), "Halyard kit demo", TitleFont,
                           0xFFFFFFFF);
        auto* card = new KitDemo::Panel(&root, CGUIRect(60, 110, 740, 420), 0xFFFFFFFF, 0xFF909090);
        new KitDemo::Label(
            card, CGUIRect(30, 16, 650, 110),
            "Panels, a text with word wrap and a button drawn by the kit through OpenGL. "
            "Click the button to change its colour.",
            ButtonFont, 0xFF202020);
        new KitDemo::Panel(card, CGUIRect(30, 120, 110, 200), 0xFFD03030, 0xFF801818);
        new KitDemo::Panel(card, CGUIRect(130, 120, 210, 200), 0xFFE0B020, 0xFF806010);
        new KitDemo::Button(card, CGUIRect(360, 120, 640, 220), "Click me", ButtonFont, 0xFF2060D0,
                            0xFF20A040, [&](int clicks) {
                                std::cout << "click " << clicks << std::endl;
                                // Whole frames keep the screenshot of a double-buffered window
                                // exact.
                                root.InvalidateArea();
                                clicksDone = quitAfterClicks > 0 && clicks >= quitAfterClicks;
                            });
        root.InvalidateArea();
        window->Show();

        const uint32_t start = Platform::Clock().TickMs();
        // Quits after the turn that drew the last click, so that its frame is shown (and written).
        while (root.RunOnce()) {
            if (clicksDone || (seconds > 0 && Platform::Clock().TickMs() - start >= seconds * 1000))
                root.Quit();
        }
    }
    CFntWrap::ClearInstance(&font);
    font.ReleaseTextures();
    CGfxWrap::ClearInstance(&gfx);
    return 0;
}
