// The media functions on the controls of the open screens: webcam (4864-4869), video player
// (5120-5126), image control (5376-5379) and HTML viewer (5888, 5889). Parameter 1 is the
// control's number; the name, folder or URL is parameter 2's text, or the text of the tag whose id
// parameter 2 is (read from the PLC first). File and folder names are confined to the project,
// its custom folder ("<CUSTOM>") and the data directory: any other name posts message 22.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>

class Runtime;

namespace SF {

class FrontScreenAbs;

// 4864 starts, 4865 stops the webcam.
struct WebcamStartStop
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 4866 (text) and 4867 (tag): captures into the named file.
struct WebcamCaptureImage
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 4868 (text) and 4869 (tag): the folder, which must exist, is stored in the
// webcam and the text keyboard opens on its file-name entry.
struct WebcamCaptureAsImage
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 5120 start/stop, 5122 pause, any other id stop.
struct VideoPlayerStartStopPause
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 5123 (text) and 5124 (tag): only once the player is set up, else false.
struct VideoPlayerLoadVideo
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 5125 (text) and 5126 (tag): the folder, which must exist, is listed for the
// operator's choice.
struct VideoPlayerSelectVideo
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 5376 (text) and 5377 (tag): the file is loaded into the image control. True also
// without the control or with a refused name.
struct LoadImage
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 5378 (text) and 5379 (tag): the folder's images are listed for the operator's
// choice, which the control loads. True also without the control.
struct SelectImage
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

// 5888 (text) and 5889 (tag): the viewer loads the URL; a file name or file URL
// must lie in the project, its custom folder or the data directory.
struct LoadHTMLUrl
{
    FrontScreenAbs* finder = nullptr;
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
