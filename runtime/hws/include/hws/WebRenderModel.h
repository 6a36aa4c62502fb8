// Run mode 3's render model: the web graphics and font wrappers in the kit, the web adaptor in
// the graphics facade, so that every frame goes to the browser as a draw packet through the
// daemon client. No window system and no OpenGL context are touched.
#pragma once

#include <render/FrameStyles.h>
#include <render/RenderModel.h>
#include <render/RendererResources.h>

#include <functional>
#include <memory>

class FontTable;

namespace WebInterface {

class DaemonClient;
class WebFontWrapper;

class WebRenderModel final : public Rnd::RendererModelAbs
{
public:
    // fonts: the runner GUI's font table while one exists. Throws Exception when the resources
    // fail (nothing stays installed then).
    WebRenderModel(DaemonClient& client, uint32_t screenWidth, uint32_t screenHeight,
                   const Rnd::FrameSettings& frames, bool smoothFonts,
                   std::function<FontTable*()> fonts);
    ~WebRenderModel() override;

private:
    std::unique_ptr<WebFontWrapper> m_pFont;
    std::unique_ptr<Rnd::RendererResources> m_pResources;
};

} // namespace WebInterface
