#include <media/MediaCreators.h>

#include <media/VideoControl.h>
#include <media/WebcamControl.h>

#include <screens/ScreenFileLayout.h>

namespace Controls {

void MediaCreators::Register(Items::ControlFactory& factory, Runtime& runtime)
{
    const bool windowed = m_Windowed;
    factory.Register(
        ScreenFile::Type::Video, [&runtime, windowed](const Items::ItemSettings& settings,
                                                      const Items::BuildContext& context) {
            const auto& body = std::get<Items::MediaSettings>(settings.details).body;
            std::optional<VideoRecord> record = VideoRecord::Parse(body);
            if (!record)
                return Items::CreateStandIn(settings, context);
            // A web-server process never starts a video by itself.
            if (!windowed)
                record->flags = static_cast<uint8_t>(record->flags & ~VideoControl::AutoplayFlag);
            SubscriptionHostAbs* host =
                context.container ? context.container->GetSubscriptionHost() : nullptr;
            return static_cast<ControlBase*>(new VideoControl(context.kitParent, host, runtime,
                                                              settings.head, *record, windowed));
        });
    factory.Register(
        ScreenFile::Type::Webcam, [&runtime, windowed](const Items::ItemSettings& settings,
                                                       const Items::BuildContext& context) {
            const auto& body = std::get<Items::MediaSettings>(settings.details).body;
            std::optional<WebcamRecord> record = WebcamRecord::Parse(body);
            if (!record)
                return Items::CreateStandIn(settings, context);
            // A web-server process never starts a camera by itself.
            if (!windowed)
                record->options = static_cast<uint8_t>(record->options & ~WebcamRecord::Autostart);
            SubscriptionHostAbs* host =
                context.container ? context.container->GetSubscriptionHost() : nullptr;
            return static_cast<ControlBase*>(
                new WebcamControl(context.kitParent, host, runtime, settings.head, *record));
        });
}

HelpMediaAbs* MediaCreators::MakeHelpVideo(CGUICompositeObject* content, Runtime& runtime,
                                           const CGUIRect& rect, uint16_t video, bool start)
{
    if (!m_Windowed)
        return nullptr;
    return VideoControl::CreateHelp(content, runtime, rect, video, start);
}

} // namespace Controls
