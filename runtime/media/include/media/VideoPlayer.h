// The video control's player: one media file in a playbin pipeline whose pictures land in an
// appsink (RGBA, only the newest kept) for the GUI thread to upload, with its sound on the
// system's audio output (or a clocked fake sink where none opens). GUI thread only; the
// pipeline's streaming threads touch nothing but the frame slot.
#pragma once

#include <app/BitmapButton.h>

#include <kit/GUIImageData.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace Controls {

class VideoPlayer final : public WndExtras::VideoPlayerAbs
{
public:
    enum class OpenResult
    {
        Opened,
        // The file is not there.
        Missing,
        // No decoder for one of its streams.
        NoCodec,
        // Anything else the pipeline refused.
        Failed,
    };
    enum State
    {
        NotOpen = 0,
        Stopped = 1,
        Playing = 2,
        Paused = 3,
    };
    enum MediaKind
    {
        NoMedia = 0,
        AudioOnly = 1,
        Video = 2,
    };
    struct Rect
    {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Rect&) const = default;
    };
    // Something the bus reported while the medium played.
    enum class Event
    {
        None,
        Error,
        NoCodec,
    };

    VideoPlayer();
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Opens the file paused at its start; any pipeline of an earlier file goes first. Media
    // shorter than a second or without a known duration open too (duration 0).
    OpenResult Open(const std::string& path);
    // Stops and drops the pipeline.
    void Release();
    void Close();
    bool IsOpen() const { return m_Pipeline != nullptr; }
    const std::string& GetFileName() const { return m_FileName; }

    void Play();
    void Pause();
    void Stop();
    // Pause while playing, else play.
    void TogglePause();

    // Whole seconds.
    uint32_t GetDuration() const { return IsOpen() ? m_Duration : 0; }
    uint32_t GetPosition() const;
    // An audio-only medium plays after the seek.
    void SetPosition(uint32_t seconds);
    void Rewind() { SetPosition(0); }

    // 0 mutes, 100 and above play at full volume, in between the attenuation of 50 hundredths
    // of a decibel per step below 100.
    void SetVolume(uint32_t volume);
    uint32_t GetVolume() const { return m_Volume; }
    // The linear gain of a volume.
    static double GainOf(uint32_t volume);

    void SetLoop(bool loop) { m_Loop = loop; }
    bool GetLoop() const override { return m_Loop; }

    int GetState() const override;
    MediaKind GetMediaKind() const;
    // The picture size read at open; false without a picture.
    bool GetVideoSize(int& width, int& height) const;
    // Fits the picture by its aspect into the rectangle: the full width or the full height, the
    // rest split evenly on both sides.
    void FitToRect(int x, int y, int width, int height);
    Rect GetVideoRect() const { return m_VideoRect; }
    static Rect Fit(int videoWidth, int videoHeight, int x, int y, int width, int height);

    // Drains the bus: at the end of the medium with the loop flag it starts over. Returns the
    // first error seen.
    Event HandleEvents();
    // The medium played to its end (without the loop flag) and was not moved since.
    bool IsAtEnd() const { return m_AtEnd; }

    // The newest picture the pipeline decoded that was not taken yet; false when none is new.
    bool TakeFrame(CGUIImageData& frame);
    // Pictures the pipeline handed over so far (the GUI takes only the newest of them).
    uint64_t GetDecodedFrames() const;

    // The bus wait of Open and the state queries.
    static constexpr std::chrono::milliseconds StateTimeout{2000};

private:
    struct Slot;
    OpenResult Build(const std::string& path);
    GstElement* MakeAudioSink();
    void SetTargetState(int state);
    void ApplyVolume();

    std::string m_FileName;
    GstElement* m_Pipeline = nullptr;
    GstElement* m_VideoSink = nullptr;
    std::shared_ptr<Slot> m_Slot;
    uint32_t m_Duration = 0;
    uint32_t m_Volume = 100;
    bool m_Loop = false;
    // Stop keeps the pipeline paused (the picture stays) but reports stopped.
    bool m_Stopped = false;
    int m_VideoWidth = 0;
    int m_VideoHeight = 0;
    bool m_HasVideo = false;
    bool m_HasAudio = false;
    bool m_AtEnd = false;
    Rect m_VideoRect;
};

// The position and duration texts of the control bar: minutes and seconds below an hour of
// duration, else hours, minutes and seconds.
std::pair<std::string, std::string> FormatMediaTimes(uint32_t position, uint32_t duration);

} // namespace Controls
