// One hidden runtime window for a whole GUI suite (making a GL context for every test is slow).
// Open it in SetUpTestSuite and close it in TearDownTestSuite; `error` says why it is missing.
#pragma once

#include <platform/MessageQueue.h>
#include <platform/gui/RuntimeWindow.h>

#include <memory>
#include <string>

namespace Halyard::Test {

struct HiddenWindow
{
    std::unique_ptr<Platform::MessageQueue> queue;
    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window;
    std::string error;

    void Open(int width, int height, bool stencil = false)
    {
        queue = std::make_unique<Platform::MessageQueue>();
        Platform::Gui::WindowOptions options;
        options.width = width;
        options.height = height;
        options.hidden = true;
        options.stencil = stencil;
        window = Platform::Gui::CreateRuntimeWindow(*queue, options, error);
    }
    void Close()
    {
        window.reset();
        queue.reset();
    }
};

} // namespace Halyard::Test
