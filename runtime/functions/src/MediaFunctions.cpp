#include <sf/FrontScreen.h>
#include <sf/KeyboardRequest.h>
#include <sf/MediaControls.h>
#include <sf/MediaFunctions.h>

#include <app/Runtime.h>
#include <controls/ImageControl.h>
#include <controls/KitCommands.h>
#include <controls/SelectFileDialog.h>
#include <tags/PlcAccess.h>
#include <tags/Value.h>

#include <services/PathMapper.h>
#include <services/SystemMessages.h>
#include <util/FileSystem.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace SF {

namespace {

constexpr const char* CustomMarker = "<CUSTOM>";
constexpr std::uint16_t TextKeyboard = 65200;

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

// The text variants take parameter 2's text, the tag variants the text of its tag.
std::string TextArgument(std::uint16_t id, const Param& second)
{
    switch (id) {
    case 4867:
    case 4869:
    case 5124:
    case 5126:
    case 5377:
    case 5379:
    case 5889:
        break;
    default:
        return second.text;
    }
    Tag::Value* tag = second.GetTag();
    if (tag == nullptr) {
        return {};
    }
    Tag::PlcAccess::Instance().ReadValue(tag);
    return tag->ToText();
}

// A "<CUSTOM>" name below the project's custom folder, any other below the project or the data
// directory; none when it would lie elsewhere.
std::optional<std::string> Confine(const Runtime* runtime, const std::string& name)
{
    const auto mapper = Tiller::Utility::PathMapper::Instance();
    if (runtime == nullptr || !mapper || name.empty()) {
        return std::nullopt;
    }
    const std::string& project = runtime->GetProjectDirectory();
    if (StartsWith(name, CustomMarker)) {
        std::string rest = name.substr(std::char_traits<char>::length(CustomMarker));
        rest.erase(0, rest.find_first_not_of("/\\"));
        const std::string custom = project + "custom/";
        auto confined = mapper->ConfinedPath(rest.empty() ? "." : rest, custom);
        if (!confined || !(StartsWith(*confined + "/", custom))) {
            return std::nullopt;
        }
        return confined;
    }
    auto confined = mapper->ConfinedPath(name, project);
    if (!confined ||
        !(StartsWith(*confined, project) || StartsWith(*confined, runtime->GetDataDirectory()))) {
        return std::nullopt;
    }
    return confined;
}

std::optional<std::string> ConfineOrReport(const Runtime* runtime, const std::string& name)
{
    auto confined = Confine(runtime, name);
    if (!confined) {
        SystemMessage::PostInvalidPath(name);
    }
    return confined;
}

// A folder that must exist.
std::optional<std::string> ExistingFolder(const Runtime* runtime, const std::string& name)
{
    auto confined = Confine(runtime, name);
    if (!confined || !Tiller::Utility::FileSystem::PathExists(*confined)) {
        SystemMessage::PostInvalidPath(name);
        return std::nullopt;
    }
    return confined;
}

// URLs of other schemes than "file" go to the viewer as they are.
bool IsRemoteUrl(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos || scheme == 0) {
        return false;
    }
    std::string name = url.substr(0, scheme);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name != "file" && std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '+' || c == '-' || c == '.';
           });
}

void OpenFileChoice(const Runtime* runtime, const std::string& folder, const char* patterns,
                    Tag::ValueFormatter* binding)
{
    Controls::OpenSelectionDialog(Controls::ListSelectionDialog, binding,
                                  std::make_unique<Controls::SelectFileDialog>(
                                      nullptr, folder, patterns, false,
                                      runtime->GetProjectDirectory(), runtime->GetDataDirectory()),
                                  1, 0);
}

WebcamAbs* Webcam(FrontScreenAbs* finder, const Param& first)
{
    WebcamAbs* webcam = finder != nullptr ? finder->FindWebcam(first.number) : nullptr;
    if (webcam == nullptr) {
        SystemMessage::PostError("Webcam control not found !");
    }
    return webcam;
}

VideoControlAbs* Video(FrontScreenAbs* finder, const Param& first)
{
    VideoControlAbs* video = finder != nullptr ? finder->FindVideo(first.number) : nullptr;
    if (video == nullptr) {
        SystemMessage::PostError("Video Player control not found !");
    }
    return video;
}

Controls::ImageControl* Image(FrontScreenAbs* finder, const Param& first)
{
    Controls::ImageControl* image = finder != nullptr ? finder->FindImage(first.number) : nullptr;
    if (image == nullptr) {
        SystemMessage::PostTextWithDetail("Image Control not found!",
                                          static_cast<int>(first.number));
    }
    return image;
}

} // namespace

bool WebcamStartStop::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                                 Caller, SpecialFunctions::Completion&) const
{
    WebcamAbs* webcam = Webcam(finder, first);
    if (webcam == nullptr) {
        return false;
    }
    id == 4864 ? webcam->Start() : webcam->Stop();
    return true;
}

bool WebcamCaptureImage::operator()(std::uint16_t id, const Param& first, const Param& second,
                                    std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    WebcamAbs* webcam = Webcam(finder, first);
    if (webcam == nullptr) {
        return false;
    }
    const auto file = ConfineOrReport(runtime, TextArgument(id, second));
    if (!file) {
        return false;
    }
    webcam->Capture(*file);
    return true;
}

bool WebcamCaptureAsImage::operator()(std::uint16_t id, const Param& first, const Param& second,
                                      std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    WebcamAbs* webcam = Webcam(finder, first);
    if (webcam == nullptr) {
        return false;
    }
    const auto folder = ExistingFolder(runtime, TextArgument(id, second));
    if (!folder) {
        return false;
    }
    webcam->SetFolder(*folder);
    Controls::KeyboardRequest(TextKeyboard, webcam->CaptureAsImage());
    return true;
}

bool VideoPlayerStartStopPause::operator()(std::uint16_t id, const Param& first, const Param&,
                                           std::uint16_t, Caller,
                                           SpecialFunctions::Completion&) const
{
    VideoControlAbs* video = Video(finder, first);
    if (video == nullptr) {
        return false;
    }
    if (id == 5120) {
        video->StartStop();
    } else if (id == 5122) {
        video->Pause();
    } else {
        video->Stop();
    }
    return true;
}

bool VideoPlayerLoadVideo::operator()(std::uint16_t id, const Param& first, const Param& second,
                                      std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    VideoControlAbs* video = Video(finder, first);
    if (video == nullptr || !video->IsReady()) {
        return false;
    }
    const auto file = ConfineOrReport(runtime, TextArgument(id, second));
    if (!file) {
        return false;
    }
    video->LoadVideo(*file);
    return true;
}

bool VideoPlayerSelectVideo::operator()(std::uint16_t id, const Param& first, const Param& second,
                                        std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    VideoControlAbs* video = Video(finder, first);
    if (video == nullptr) {
        return false;
    }
    const auto folder = ExistingFolder(runtime, TextArgument(id, second));
    if (!folder) {
        return false;
    }
    video->SetVideoFolder(*folder);
    OpenFileChoice(runtime, *folder, "*.mp4;*.mov;*.avi", video->SelectVideo());
    return true;
}

bool LoadImage::operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t,
                           Caller, SpecialFunctions::Completion&) const
{
    Controls::ImageControl* image = Image(finder, first);
    if (image == nullptr) {
        return true;
    }
    if (const auto file = ConfineOrReport(runtime, TextArgument(id, second))) {
        image->LoadConfinedImage(*file);
    }
    return true;
}

bool SelectImage::operator()(std::uint16_t id, const Param& first, const Param& second,
                             std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Controls::ImageControl* image = Image(finder, first);
    if (image == nullptr) {
        return true;
    }
    const auto folder = ConfineOrReport(runtime, TextArgument(id, second));
    if (!folder) {
        return true;
    }
    image->SetFolder(*folder);
    OpenFileChoice(runtime, *folder, "*.bmp;*.jpg;*.png", image->FileNameTag());
    return true;
}

bool LoadHTMLUrl::operator()(std::uint16_t id, const Param& first, const Param& second,
                             std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    HtmlViewerAbs* viewer = finder != nullptr ? finder->FindHtmlViewer(first.number) : nullptr;
    if (viewer == nullptr) {
        SystemMessage::PostError("HTML viewer control not found !");
        return false;
    }
    const std::string url = TextArgument(id, second);
    if (IsRemoteUrl(url)) {
        viewer->LoadUrl(url);
        return true;
    }
    static const std::string fileScheme = "file://";
    const bool fileUrl = StartsWith(url, fileScheme);
    const auto file = ConfineOrReport(runtime, fileUrl ? url.substr(fileScheme.size()) : url);
    if (!file) {
        return false;
    }
    viewer->LoadUrl(fileUrl ? fileScheme + *file : *file);
    return true;
}

} // namespace SF
