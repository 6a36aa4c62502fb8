/*
 * Plays one media file at a time through a GStreamer playbin and hands its pictures to the caller
 * as packed RGBA. Opening builds the pipeline and waits in the paused state for the first picture,
 * an error or the deadline; the calls for state, seeking and volume then act on that pipeline.
 * Streaming threads put pictures into a slot that holds just the newest one, and the caller
 * collects it from there under a mutex. Errors, the end of the media and looping wait on the bus
 * until the caller polls for events, so polling has to go on while media play.
 */
#include <media/VideoPlayer.h>

#include <logger/Logger.h>
#include <services/LogSetup.h>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <utility>

namespace Controls {

namespace {

constexpr const char* Channel = "Video";
// A file's first picture is there well before this, also on a loaded machine; a source that
// stalls longer counts as unreadable.
constexpr std::chrono::milliseconds OpenTimeout = VideoPlayer::StateTimeout;

bool EnsureGstreamer()
{
    // The initialiser runs once per process, also when several threads arrive together; a failed
    // start is kept as the answer and not tried again.
    static const bool ready = [] {
        GError* error = nullptr;
        const bool ok = gst_init_check(nullptr, nullptr, &error) != FALSE;
        if (!ok) {
            HALYARD_LOG(kc::Logger::Log::Error, Channel)
                << "GStreamer does not start: " << (error != nullptr ? error->message : "") << "\n";
            g_clear_error(&error);
        }
        return ok;
    }();
    return ready;
}

GstClockTime ToClock(std::chrono::milliseconds wait)
{
    // The count becomes unsigned, so a negative wait would turn into an enormous one; Build first
    // checks that time is left.
    return static_cast<GstClockTime>(wait.count()) * GST_MSECOND;
}

// Codes are numbered separately in each domain, so a code means something only once its domain has
// matched.
bool IsCodecError(const GError* error)
{
    return (error->domain == GST_STREAM_ERROR && (error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND ||
                                                  error->code == GST_STREAM_ERROR_DECODE ||
                                                  error->code == GST_STREAM_ERROR_WRONG_TYPE)) ||
           (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN);
}

// Such a message can precede the error that ends the opening, and that error may not name the
// cause itself, so Build remembers it. Messages without a structure exist, hence the null test.
bool IsMissingPlugin(GstMessage* message)
{
    const GstStructure* structure = gst_message_get_structure(message);
    return GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT && structure != nullptr &&
           gst_structure_has_name(structure, "missing-plugin");
}

// The error's text for the log, and whether it names a missing decoder.
bool LogError(GstMessage* message, const std::string& file)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    // Judged here because g_clear_error frees the error below.
    const bool codec = error != nullptr && IsCodecError(error);
    HALYARD_LOG(kc::Logger::Log::Warning, Channel)
        << "'" << file << "': " << (error != nullptr ? error->message : "error") << "\n";
    g_clear_error(&error);
    g_free(debug);
    return codec;
}

} // namespace

// The newest picture of the appsink, shared with its callbacks (they run on streaming threads).
struct VideoPlayer::Slot
{
    // Guards sample, width and height; the counter is atomic and is read without the lock.
    std::mutex mutex;
    GstSample* sample = nullptr;
    int width = 0;
    int height = 0;
    std::atomic<uint64_t> decoded{0};

    // Takes over the caller's reference to next. A picture nobody has taken yet is replaced, so a
    // slow reader skips pictures instead of falling behind. Null, which a pull yields at the end
    // of the stream, changes nothing.
    void Put(GstSample* next)
    {
        if (next == nullptr)
            return;
        int w = 0;
        int h = 0;
        // The sample lends its caps, so they are not released here; without them the size becomes
        // 0 by 0.
        if (GstCaps* caps = gst_sample_get_caps(next)) {
            const GstStructure* structure = gst_caps_get_structure(caps, 0);
            gst_structure_get_int(structure, "width", &w);
            gst_structure_get_int(structure, "height", &h);
        }
        GstSample* old = nullptr;
        {
            const std::lock_guard lock(mutex);
            old = sample;
            sample = next;
            width = w;
            height = h;
        }
        decoded.fetch_add(1);
        // Released after the lock is gone, so that freeing a large buffer does not hold up Take.
        if (old != nullptr)
            gst_sample_unref(old);
    }
    // Passes the reference to the caller and leaves null, so a picture is handed out once. Width
    // and height stay behind and still describe the last picture put in.
    GstSample* Take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(sample, nullptr);
    }
    ~Slot()
    {
        if (sample != nullptr)
            gst_sample_unref(sample);
    }
};

namespace {

// Callback data for the appsink. Its share keeps the slot alive for a callback even after the
// player has dropped its own. The pointer to void still destroys a Slot, since the deleter was
// fixed when the slot was made.
struct SlotHolder
{
    std::shared_ptr<void> keep;
};

} // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer()
{
    Close();
}

// Tries the real output by taking it to READY, where a device gets opened, and resets it to NULL
// before handing it on. The result is still floating, so the caller must give it to a bin or
// release it; it is null if even fakesink is missing.
GstElement* VideoPlayer::MakeAudioSink()
{
    if (GstElement* sink = gst_element_factory_make("autoaudiosink", nullptr)) {
        if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(sink, GST_STATE_NULL);
            return sink;
        }
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
    }
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
        HALYARD_LOG(kc::Logger::Log::Warning, Channel)
            << "No audio output opens; media play without sound\n";
    }
    GstElement* fake = gst_element_factory_make("fakesink", nullptr);
    // With sync on, the silent sink still waits for the clock; otherwise a file with sound alone
    // would rush through as fast as it decodes.
    if (fake != nullptr)
        g_object_set(fake, "sync", TRUE, nullptr);
    return fake;
}

// Drops the previous media first, so a failed opening leaves no pipeline rather than the old file.
// The name is kept even then, until Close or the next Open.
VideoPlayer::OpenResult VideoPlayer::Open(const std::string& path)
{
    Release();
    m_FileName = path;
    // With an error code the file check answers false instead of throwing.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return OpenResult::Missing;
    if (!EnsureGstreamer())
        return OpenResult::Failed;
    const OpenResult result = Build(path);
    if (result != OpenResult::Opened)
        Release();
    return result;
}

// May return with the pipeline half built; Open then calls Release, which copes with whatever part
// exists.
VideoPlayer::OpenResult VideoPlayer::Build(const std::string& path)
{
    GError* error = nullptr;
    // Accepts a relative path and escapes special characters. A null uri reports the failure
    // below, so the error itself is dropped.
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    g_clear_error(&error);
    m_Pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstElement* audio = MakeAudioSink();
    // Sinks that have not reached the playbin have no other owner and are released here;
    // m_Pipeline is left to Release.
    if (uri == nullptr || m_Pipeline == nullptr || sink == nullptr || audio == nullptr) {
        g_free(uri);
        if (sink != nullptr)
            gst_object_unref(sink);
        if (audio != nullptr)
            gst_object_unref(audio);
        HALYARD_LOG(kc::Logger::Log::Error, Channel)
            << "The player's elements are missing (playbin, appsink)\n";
        return OpenResult::Failed;
    }
    // The factory's floating reference becomes the player's own. The sink gets an extra one, apart
    // from playbin's, and Release gives both back.
    gst_object_ref_sink(m_Pipeline);
    m_VideoSink = GST_ELEMENT(gst_object_ref(sink));
    // RGBA fixes four bytes a pixel, which TakeFrame counts on. One buffer with drop discards the
    // older picture instead of blocking the decoder, and sync delivers pictures at their time on
    // the clock.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", nullptr);
    g_object_set(sink, "caps", caps, "max-buffers", 1u, "drop", TRUE, "sync", TRUE,
                 "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    m_Slot = std::make_shared<Slot>();
    GstAppSinkCallbacks callbacks{};
    // Preroll supplies the picture for the paused state, after opening or a seek; new_sample
    // supplies those of running playback. The pulls return a reference that Put takes over.
    callbacks.new_preroll = [](GstAppSink* appsink, gpointer data) {
        static_cast<Slot*>(static_cast<SlotHolder*>(data)->keep.get())
            ->Put(gst_app_sink_pull_preroll(appsink));
        return GST_FLOW_OK;
    };
    callbacks.new_sample = [](GstAppSink* appsink, gpointer data) {
        static_cast<Slot*>(static_cast<SlotHolder*>(data)->keep.get())
            ->Put(gst_app_sink_pull_sample(appsink));
        return GST_FLOW_OK;
    };
    // The appsink owns the holder and deletes it through the given function when the callbacks go.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new SlotHolder{m_Slot},
                               [](gpointer data) { delete static_cast<SlotHolder*>(data); });
    g_object_set(m_Pipeline, "uri", uri, "video-sink", sink, "audio-sink", audio, nullptr);
    g_free(uri);

    GstBus* bus = gst_element_get_bus(m_Pipeline);
    bool missingPlugin = false;
    OpenResult result = OpenResult::Opened;
    // An immediate failure still enters the loop, because an error waiting on the bus can refine
    // Failed into NoCodec.
    if (gst_element_set_state(m_Pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        result = OpenResult::Failed;
    // One deadline covers all messages: if an element message arrives after 300 ms, the next wait
    // is 300 ms shorter, so a chatty pipeline cannot stretch the opening.
    const auto deadline = std::chrono::steady_clock::now() + OpenTimeout;
    bool prerolled = false;
    while (!prerolled) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        GstMessage* message =
            left.count() > 0
                ? gst_bus_timed_pop_filtered(bus, ToClock(left),
                                             static_cast<GstMessageType>(GST_MESSAGE_ERROR |
                                                                         GST_MESSAGE_ASYNC_DONE |
                                                                         GST_MESSAGE_ELEMENT))
                : nullptr;
        if (message == nullptr) {
            if (result == OpenResult::Opened) {
                HALYARD_LOG(kc::Logger::Log::Warning, Channel)
                    << "'" << path << "' shows no first picture within " << OpenTimeout.count()
                    << " ms\n";
                result = OpenResult::Failed;
            }
            break;
        }
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            // LogError comes first in the condition, so the error is logged even when
            // missingPlugin already decides the answer.
            result =
                LogError(message, path) || missingPlugin ? OpenResult::NoCodec : OpenResult::Failed;
            prerolled = true;
            break;
        case GST_MESSAGE_ASYNC_DONE:
            prerolled = result == OpenResult::Opened;
            break;
        default:
            missingPlugin = missingPlugin || IsMissingPlugin(message);
            break;
        }
        gst_message_unref(message);
        if (result != OpenResult::Opened)
            break;
    }
    gst_object_unref(bus);
    if (result != OpenResult::Opened)
        return result;

    gint64 duration = 0;
    // Whole seconds, cut off: 90.9 s gives 90. An unknown length gives 0.
    m_Duration = gst_element_query_duration(m_Pipeline, GST_FORMAT_TIME, &duration) && duration > 0
                     ? static_cast<uint32_t>(duration / GST_SECOND)
                     : 0;
    gint videos = 0;
    gint audios = 0;
    g_object_get(m_Pipeline, "n-video", &videos, "n-audio", &audios, nullptr);
    m_HasVideo = videos > 0;
    m_HasAudio = audios > 0;
    // The preroll callback ran before the pipeline reported itself ready, so the slot already
    // knows the size.
    if (m_HasVideo) {
        const std::lock_guard lock(m_Slot->mutex);
        m_VideoWidth = m_Slot->width;
        m_VideoHeight = m_Slot->height;
    }
    // The pipeline is paused, yet counts as stopped until Play or Pause is called. A volume set
    // before the pipeline existed takes effect now.
    m_Stopped = true;
    ApplyVolume();
    return OpenResult::Opened;
}

// Going to NULL ends the streaming threads and has to precede the last unref. This works on a
// closed or half-built player too; volume, looping and file name are left alone.
void VideoPlayer::Release()
{
    if (m_Pipeline != nullptr) {
        gst_element_set_state(m_Pipeline, GST_STATE_NULL);
        gst_object_unref(m_Pipeline);
        m_Pipeline = nullptr;
    }
    if (m_VideoSink != nullptr) {
        gst_object_unref(m_VideoSink);
        m_VideoSink = nullptr;
    }
    m_Slot.reset();
    m_Duration = 0;
    m_VideoWidth = 0;
    m_VideoHeight = 0;
    m_HasVideo = false;
    m_HasAudio = false;
    m_Stopped = false;
    m_AtEnd = false;
    m_VideoRect = {};
}

void VideoPlayer::Close()
{
    Release();
    m_FileName.clear();
}

// Paused and Stopped both pause the pipeline, and m_Stopped keeps them apart for GetState.
// Stopping does not rewind.
void VideoPlayer::SetTargetState(int state)
{
    if (m_Pipeline == nullptr)
        return;
    m_Stopped = state == Stopped;
    gst_element_set_state(m_Pipeline, state == Playing ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

void VideoPlayer::Play()
{
    SetTargetState(Playing);
}

void VideoPlayer::Pause()
{
    SetTargetState(Paused);
}

void VideoPlayer::Stop()
{
    SetTargetState(Stopped);
}

void VideoPlayer::TogglePause()
{
    if (GetState() == Playing)
        Pause();
    else
        Play();
}

// Waits up to StateTimeout for a change under way. If it is still unfinished, the state being
// headed for counts: current PAUSED with pending PLAYING reports Playing, so a toggle right after
// Play pauses.
int VideoPlayer::GetState() const
{
    if (m_Pipeline == nullptr)
        return NotOpen;
    if (m_Stopped)
        return Stopped;
    GstState current = GST_STATE_NULL;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_Pipeline, &current, &pending, ToClock(StateTimeout));
    const GstState state = pending != GST_STATE_VOID_PENDING ? pending : current;
    if (state == GST_STATE_PLAYING)
        return Playing;
    return state == GST_STATE_PAUSED ? Paused : Stopped;
}

VideoPlayer::MediaKind VideoPlayer::GetMediaKind() const
{
    if (m_Pipeline == nullptr)
        return NoMedia;
    if (m_HasVideo)
        return Video;
    return m_HasAudio ? AudioOnly : NoMedia;
}

uint32_t VideoPlayer::GetPosition() const
{
    gint64 position = 0;
    if (m_Pipeline == nullptr ||
        !gst_element_query_position(m_Pipeline, GST_FORMAT_TIME, &position) || position < 0)
        return 0;
    return static_cast<uint32_t>(position / GST_SECOND);
}

void VideoPlayer::SetPosition(uint32_t seconds)
{
    if (m_Pipeline == nullptr)
        return;
    m_AtEnd = false;
    // Flushing drops what is queued, so the jump takes effect at once; KEY_UNIT lands on a key
    // frame, which may lie off the second asked for. The casts come before the multiplication
    // because 5 s is already 5,000,000,000 ns, beyond 32 bits.
    gst_element_seek_simple(m_Pipeline, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                            static_cast<gint64>(seconds) * static_cast<gint64>(GST_SECOND));
    // Media without video start playing after a seek, even from Paused or Stopped; a paused video
    // stays paused and gets its new picture through preroll.
    if (!m_HasVideo)
        Play();
}

// Between the ends the gain is even in decibels: volume 60 gives 60 * 50 - 5000 = -2000, that is
// -20 dB, a factor of 0.1. Zero is handled apart, since the formula would still let -50 dB
// through.
double VideoPlayer::GainOf(uint32_t volume)
{
    if (volume == 0)
        return 0.0;
    if (volume >= 100)
        return 1.0;
    // Hundredths of a decibel below full volume.
    const double attenuation = static_cast<double>(volume) * 50.0 - 5000.0;
    return std::pow(10.0, attenuation / 2000.0);
}

void VideoPlayer::SetVolume(uint32_t volume)
{
    m_Volume = volume;
    ApplyVolume();
}

void VideoPlayer::ApplyVolume()
{
    if (m_Pipeline != nullptr)
        g_object_set(m_Pipeline, "volume", GainOf(m_Volume), "mute", m_Volume == 0, nullptr);
}

bool VideoPlayer::GetVideoSize(int& width, int& height) const
{
    if (m_Pipeline == nullptr || !m_HasVideo)
        return false;
    width = m_VideoWidth;
    height = m_VideoHeight;
    return width > 0 && height > 0;
}

// Keeps the proportions and centres the result. A 1920 by 1080 video in a 400 by 400 area has
// aspect 0.5625 below ratio 1, so it gets the full width, height 225 and an offset of 87 from the
// top. A taller video gets the full height instead. Without usable sizes the whole area is
// returned, negative sides as 0.
VideoPlayer::Rect VideoPlayer::Fit(int videoWidth, int videoHeight, int x, int y, int width,
                                   int height)
{
    if (videoWidth <= 0 || videoHeight <= 0 || width <= 0 || height <= 0)
        return {x, y, std::max(width, 0), std::max(height, 0)};
    const float aspect = static_cast<float>(videoHeight) / static_cast<float>(videoWidth);
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    if (aspect < ratio) {
        const int h = static_cast<int>(aspect * static_cast<float>(width));
        return {x, y + (height - h) / 2, width, h};
    }
    const int w = static_cast<int>(static_cast<float>(height) / aspect);
    return {x + (width - w) / 2, y, w, height};
}

void VideoPlayer::FitToRect(int x, int y, int width, int height)
{
    int w = 0;
    int h = 0;
    if (GetVideoSize(w, h))
        m_VideoRect = Fit(w, h, x, y, width, height);
}

// Drains the bus without waiting and returns the first error; later ones in the same call are
// discarded without a log entry.
VideoPlayer::Event VideoPlayer::HandleEvents()
{
    if (m_Pipeline == nullptr)
        return Event::None;
    GstBus* bus = gst_element_get_bus(m_Pipeline);
    Event event = Event::None;
    while (GstMessage* message = gst_bus_pop(bus)) {
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        bool stop = false;
        // Looping seeks back instead of setting m_AtEnd, and leaves the rest of the bus to the
        // next call.
        if (type == GST_MESSAGE_EOS && m_Loop) {
            SetPosition(0);
            stop = true;
        } else if (type == GST_MESSAGE_EOS) {
            m_AtEnd = true;
        } else if (type == GST_MESSAGE_ERROR && event == Event::None) {
            event = LogError(message, m_FileName) ? Event::NoCodec : Event::Error;
        }
        gst_message_unref(message);
        if (stop)
            break;
    }
    gst_object_unref(bus);
    return event;
}

// Copies the newest picture out, once. On false, whether nothing new came or the sample is
// unusable, frame is unchanged.
bool VideoPlayer::TakeFrame(CGUIImageData& frame)
{
    if (!m_Slot)
        return false;
    GstSample* sample = m_Slot->Take();
    if (sample == nullptr)
        return false;
    int width = 0;
    int height = 0;
    if (GstCaps* caps = gst_sample_get_caps(sample)) {
        const GstStructure* structure = gst_caps_get_structure(caps, 0);
        gst_structure_get_int(structure, "width", &width);
        gst_structure_get_int(structure, "height", &height);
    }
    bool taken = false;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && width > 0 && height > 0 &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // Rows are taken as packed: 640 by 480 needs 1,228,800 bytes. A shorter buffer is refused,
        // since the copy would run past its end.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        if (map.size >= bytes) {
            frame.width = static_cast<uint32_t>(width);
            frame.height = static_cast<uint32_t>(height);
            frame.pixels.assign(map.data, map.data + bytes);
            taken = true;
        }
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return taken;
}

// Includes preroll pictures and those replaced before anyone took them; a new slot at the next
// opening starts again from 0.
uint64_t VideoPlayer::GetDecodedFrames() const
{
    return m_Slot ? m_Slot->decoded.load() : 0;
}

// The duration picks the form for both texts, so they line up: position 75 of 4000 gives
// "00:01:15" and "01:06:40", while 75 of 200 gives "01:15" and "03:20".
std::pair<std::string, std::string> FormatMediaTimes(uint32_t position, uint32_t duration)
{
    // Room for the largest values: 4294967295 s prints as "1193046:28:15", 13 characters and the
    // terminator.
    char first[21];
    char second[21];
    if (duration < 3600) {
        std::snprintf(first, sizeof first, "%.2u:%.2u", position / 60, position % 60);
        std::snprintf(second, sizeof second, "%.2u:%.2u", duration / 60, duration % 60);
    } else {
        std::snprintf(first, sizeof first, "%.2u:%.2u:%.2u", position / 3600, position / 60 % 60,
                      position % 60);
        std::snprintf(second, sizeof second, "%.2u:%.2u:%.2u", duration / 3600, duration / 60 % 60,
                      duration % 60);
    }
    return {first, second};
}

} // namespace Controls
