// What the media functions ask of the webcam, video player and HTML viewer controls of the open
// screens. GUI thread only.
#pragma once

#include <string>

namespace Tag {
class ValueFormatter;
}

namespace SF {

class WebcamAbs
{
public:
    virtual ~WebcamAbs() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Capture(const std::string& fileName) = 0;
    virtual void SetFolder(const std::string& folder) = 0;
    // The binding of the file-name entry that captures into the stored folder once it is set.
    virtual Tag::ValueFormatter* CaptureAsImage() = 0;
};

class VideoControlAbs
{
public:
    virtual ~VideoControlAbs() = default;
    virtual void StartStop() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void SetVideoFolder(const std::string& folder) = 0;
    // The binding through which a chosen file name reaches the control.
    virtual Tag::ValueFormatter* SelectVideo() = 0;
    // Once the control has set up its player.
    virtual bool IsReady() const = 0;
    virtual void LoadVideo(const std::string& name) = 0;
};

class HtmlViewerAbs
{
public:
    virtual ~HtmlViewerAbs() = default;
    virtual void LoadUrl(const std::string& url) = 0;
};

} // namespace SF
