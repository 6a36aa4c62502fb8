// Media files for the video tests, made by GStreamer pipelines of test sources: solid-colour
// MJPEG AVI clips and tone WAV files.
#pragma once

#include <gst/gst.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

// Runs the launch line to its end; throws with the pipeline's error.
inline void RunPipeline(const std::string& line)
{
    gst_init(nullptr, nullptr);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(line.c_str(), &error);
    if (pipeline == nullptr) {
        const std::string text = error != nullptr ? error->message : line;
        g_clear_error(&error);
        throw std::runtime_error("pipeline: " + text);
    }
    g_clear_error(&error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!ok)
        throw std::runtime_error("pipeline failed: " + line);
}

// An MJPEG AVI of frames x frames per second pictures of one colour (a videotestsrc pattern:
// "red", "green", "blue", "white", "black").
inline void WriteMjpegAvi(const std::string& path, int width, int height, int frames, int rate,
                          const std::string& pattern = "red")
{
    RunPipeline("videotestsrc num-buffers=" + std::to_string(frames) + " pattern=" + pattern +
                " ! video/x-raw,width=" + std::to_string(width) +
                ",height=" + std::to_string(height) + ",framerate=" + std::to_string(rate) +
                "/1 ! jpegenc ! avimux ! filesink location=\"" + path + "\"");
}

// A WAV file of a sine tone, seconds long (44.1 kHz, in buffers of 441 samples).
inline void WriteWav(const std::string& path, double seconds)
{
    const int buffers = static_cast<int>(seconds * 100.0);
    RunPipeline("audiotestsrc num-buffers=" + std::to_string(buffers) +
                " samplesperbuffer=441 ! audio/x-raw,rate=44100,channels=1 ! wavenc ! filesink "
                "location=\"" +
                path + "\"");
}

// While it lives, no MJPEG decoder is picked for a stream (their rank is none), as on a machine
// that lacks them.
class ScopedNoMjpegDecoder
{
public:
    ScopedNoMjpegDecoder()
    {
        gst_init(nullptr, nullptr);
        for (const char* name : {"jpegdec", "avdec_mjpeg", "avdec_jpegls"}) {
            if (GstPluginFeature* feature = gst_registry_lookup_feature(gst_registry_get(), name)) {
                m_Lowered.emplace_back(feature, gst_plugin_feature_get_rank(feature));
                gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
            }
        }
    }
    ~ScopedNoMjpegDecoder()
    {
        for (auto& [feature, rank] : m_Lowered) {
            gst_plugin_feature_set_rank(feature, rank);
            gst_object_unref(feature);
        }
    }
    ScopedNoMjpegDecoder(const ScopedNoMjpegDecoder&) = delete;
    ScopedNoMjpegDecoder& operator=(const ScopedNoMjpegDecoder&) = delete;

private:
    std::vector<std::pair<GstPluginFeature*, guint>> m_Lowered;
};

} // namespace Halyard::Test
