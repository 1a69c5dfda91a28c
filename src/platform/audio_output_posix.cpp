// Audio output over ALSA: the "default" device, S16_LE stereo at 44100 Hz with
// about four periods of 1024 frames, refilled by one thread.
#include "platform/audio_output_common.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <vector>

namespace {

struct AlsaOutput {
    snd_pcm_t* pcm;
    snd_pcm_uframes_t periodFrames;
    std::vector<int16_t> buffer;        // one period, interleaved
    AudioFeed feed;
};

AlsaOutput output;

// Waits on the device in slices this long, so a stop is seen promptly even if
// the device stops taking data.
const int WAIT_MILLIS = 100;

// The library prints its own errors to standard error by default; a machine
// without a sound card must stay quiet.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

bool configure(snd_pcm_t* pcm, snd_pcm_uframes_t* periodOut)
{
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
    snd_pcm_hw_params_set_rate_resample(pcm, hw, 1);
    if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
    if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0) return false;
    if (snd_pcm_hw_params_set_channels(pcm, hw, AUDIO_OUTPUT_CHANNELS) < 0) return false;
    if (snd_pcm_hw_params_set_rate(pcm, hw, AUDIO_OUTPUT_RATE, 0) < 0) return false;
    snd_pcm_uframes_t period = 1024;
    int dir = 0;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
    unsigned int periods = 4;
    dir = 0;
    snd_pcm_hw_params_set_periods_near(pcm, hw, &periods, &dir);
    if (snd_pcm_hw_params(pcm, hw) < 0) return false;

    // Take whatever period and buffer the device granted.
    snd_pcm_uframes_t bufferFrames = 0;
    dir = 0;
    if (snd_pcm_hw_params_get_period_size(hw, &period, &dir) < 0 || period == 0) return false;
    if (snd_pcm_hw_params_get_buffer_size(hw, &bufferFrames) < 0 || bufferFrames == 0) return false;

    // Start playing once the whole buffer is queued; wake when a period is free.
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) < 0) return false;
    snd_pcm_sw_params_set_start_threshold(pcm, sw, bufferFrames);
    snd_pcm_sw_params_set_avail_min(pcm, sw, period);
    if (snd_pcm_sw_params(pcm, sw) < 0) return false;
    *periodOut = period;
    return true;
}

// Writes one period, recovering from underruns. False when the device is gone.
bool writePeriod(AlsaOutput* o)
{
    const int16_t* data = o->buffer.data();
    snd_pcm_uframes_t left = o->periodFrames;
    while (left > 0 && !AudioFeed_stopping(&o->feed)) {
        snd_pcm_sframes_t n = snd_pcm_writei(o->pcm, data, left);
        if (n == -EAGAIN) {
            snd_pcm_wait(o->pcm, WAIT_MILLIS);
            continue;
        }
        if (n < 0) {
            if (snd_pcm_recover(o->pcm, (int)n, 1) < 0) return false;
            continue;
        }
        data += (size_t)n * AUDIO_OUTPUT_CHANNELS;
        left -= (snd_pcm_uframes_t)n;
    }
    return true;
}

// Mixes a period (the fill takes the mixer's lock itself), then writes it with
// no lock held.
void run(void* context)
{
    AlsaOutput* o = (AlsaOutput*)context;
    while (!AudioFeed_stopping(&o->feed)) {
        int ready = snd_pcm_wait(o->pcm, WAIT_MILLIS);
        if (ready == 0) continue;
        if (ready < 0 && snd_pcm_recover(o->pcm, ready, 1) < 0) break;
        if (ready < 0) continue;
        o->feed.fill(o->buffer.data(), (int32_t)o->periodFrames);
        if (!writePeriod(o)) break;
    }
    AudioFeed_finish(&o->feed);
}

}  // namespace

bool AudioOutput_open(AudioFillFn fill, AudioFailFn failed)
{
    if (output.pcm) return false;
    snd_lib_error_set_handler(quietErrors);
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so a device another program holds cannot hang start-up.
    if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_uframes_t period = 0;
    if (snd_pcm_nonblock(pcm, 0) < 0 || !configure(pcm, &period) || snd_pcm_prepare(pcm) < 0) {
        snd_pcm_close(pcm);
        return false;
    }
    output.pcm = pcm;
    output.periodFrames = period;
    output.buffer.assign((size_t)period * AUDIO_OUTPUT_CHANNELS, 0);
    AudioFeed_start(&output.feed, fill, failed, run, &output);
    return true;
}

void AudioOutput_close()
{
    if (!output.pcm) return;
    AudioFeed_stop(&output.feed);
    snd_pcm_drop(output.pcm);
    snd_pcm_close(output.pcm);
    output.pcm = nullptr;
    output.periodFrames = 0;
    output.buffer = std::vector<int16_t>();
}

int32_t AudioOutput_periodFrames()
{
    return (int32_t)output.periodFrames;
}
