/*
 * Sets up the web drawing stack in dependency order (graphics wrapper, font wrapper, facade,
 * renderer resources) and takes it down in reverse.
 */
#include <hws/WebRenderModel.h>

#include <hws/DaemonClient.h>
#include <hws/WebGraphicsWrapper.h>

#include <render/GraphicsFacade.h>
#include <render/WebGraphicsAdaptor.h>

namespace WebInterface {

namespace {

constexpr int32_t WebServerProcessMode = 3;

// The client is the process's own and outlives the model; the adaptor only shares it.
std::shared_ptr<Rnd::WebDrawCommandSinkAbs> SinkOf(DaemonClient& client)
{
    // Aliasing an empty shared_ptr gives a usable pointer with no owner, so dropping the last copy
    // never deletes the client.
    return std::shared_ptr<Rnd::WebDrawCommandSinkAbs>(std::shared_ptr<void>(), &client);
}

} // namespace

WebRenderModel::WebRenderModel(DaemonClient& client, uint32_t screenWidth, uint32_t screenHeight,
                               const Rnd::FrameSettings& frames, bool smoothFonts,
                               std::function<FontTable*()> fonts)
{
    auto wrapper = std::make_unique<WebGraphicsWrapper>(client, screenWidth, screenHeight);
    wrapper->frameStyles = Rnd::MakeFrameStyles(frames);
    m_pFont = std::make_unique<WebFontWrapper>(client, std::move(fonts));
    Rnd::GraphicsFacade::Init(
        std::make_shared<Rnd::WebGraphicsAdaptor>(std::move(wrapper), SinkOf(client)));
    try {
        m_pResources = std::make_unique<Rnd::RendererResources>(WebServerProcessMode, smoothFonts);
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the facade is shut down by hand,
        // before the font wrapper goes, as in the destructor.
        Rnd::GraphicsFacade::Exit();
        m_pFont.reset();
        throw;
    }
}

WebRenderModel::~WebRenderModel()
{
    m_pResources.reset();
    Rnd::GraphicsFacade::Exit();
    m_pFont.reset();
}

} // namespace WebInterface
