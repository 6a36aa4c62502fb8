// Webcam, video player and HTML viewer controls that write down what the media functions ask.
#pragma once

#include <sf/MediaControls.h>

#include <string>
#include <vector>

namespace Halyard::Test {

// Turns requests to three media controls into short lines of text appended to a public list, so
// that a test can compare both the wording and the order of what was asked. An argument follows
// its verb after one space, while the HTML viewer stores the bare URL. No medium is touched, and
// the two functions that return a formatter give null without leaving a line.
class FakeWebcam final : public SF::WebcamAbs
{
public:
    void Start() override { calls.push_back("start"); }
    void Stop() override { calls.push_back("stop"); }
    void Capture(const std::string& fileName) override { calls.push_back("capture " + fileName); }
    void SetFolder(const std::string& folder) override { calls.push_back("folder " + folder); }
    Tag::ValueFormatter* CaptureAsImage() override { return nullptr; }

    std::vector<std::string> calls;
};

class FakeVideoControl final : public SF::VideoControlAbs
{
public:
    void StartStop() override { calls.push_back("start/stop"); }
    void Pause() override { calls.push_back("pause"); }
    void Stop() override { calls.push_back("stop"); }
    void SetVideoFolder(const std::string& folder) override { calls.push_back("folder " + folder); }
    Tag::ValueFormatter* SelectVideo() override { return nullptr; }
    bool IsReady() const override { return ready; }
    void LoadVideo(const std::string& name) override { calls.push_back("load " + name); }

    // The answer of IsReady, which leaves no line in calls; clear it to present a player that is
    // not ready.
    bool ready = true;
    std::vector<std::string> calls;
};

class FakeHtmlViewer final : public SF::HtmlViewerAbs
{
public:
    void LoadUrl(const std::string& url) override { calls.push_back(url); }

    std::vector<std::string> calls;
};

} // namespace Halyard::Test
