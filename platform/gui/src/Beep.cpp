/*
 * Plays a short tone, either through a function set by SetBeepFunction or, while none is set, as a
 * square wave queued to an SDL audio device. The device is opened at the first audible beep and
 * shared by all later ones, so AudioBeep returns without waiting for the tone to end.
 */
#include <platform/gui/Beep.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Platform {

namespace {

BeepFunction& Installed()
{
    // Kept inside a function so that it exists before its first use, even from another static's
    // constructor.
    static BeepFunction beep;
    return beep;
}

constexpr int SampleRate = 22050;
constexpr int16_t Amplitude = 6000;

// The device stays open: closing it at once would cut the queued tone.
SDL_AudioDeviceID OpenDevice()
{
    static SDL_AudioDeviceID device = 0;
    static bool tried = false;
    if (tried)
        return device;
    // Set before the attempt, so a failure is remembered too: later beeps get 0 at once instead of
    // trying again.
    tried = true;
    if ((SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO) == 0 &&
        SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    // The callback stays null, which is what lets AudioBeep use SDL_QueueAudio.
    SDL_AudioSpec wanted{};
    wanted.freq = SampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 1024;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    return device;
}

void AudioBeep(unsigned frequencyHz, unsigned durationMs)
{
    if (frequencyHz == 0 || durationMs == 0)
        return;
    const SDL_AudioDeviceID device = OpenDevice();
    if (device == 0)
        return;
    // A square wave of the frequency.
    const size_t count = static_cast<size_t>(SampleRate) * durationMs / 1000;
    // Samples per half wave: 440 Hz gives 22050 / 880 = 25. Above 11025 Hz the quotient is 0, and
    // the minimum of 1 prevents a division by zero below.
    const unsigned half = std::max(1u, SampleRate / (2 * frequencyHz));
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = (i / half) % 2 == 0 ? Amplitude : static_cast<int16_t>(-Amplitude);
    SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
    // SDL opens devices paused; without this the queued samples would stay silent.
    SDL_PauseAudioDevice(device, 0);
}

} // namespace

void Beep(unsigned frequencyHz, unsigned durationMs)
{
    if (Installed())
        Installed()(frequencyHz, durationMs);
    else
        AudioBeep(frequencyHz, durationMs);
}

// Returns the function that was set before, so a caller can put it back; an empty one brings the
// SDL tone back.
BeepFunction SetBeepFunction(BeepFunction beep)
{
    return std::exchange(Installed(), std::move(beep));
}

} // namespace Platform
