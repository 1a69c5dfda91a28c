// Audio output over the multimedia wave output: WAVE_MAPPER, 44100 Hz stereo
// 16-bit, four buffers of 1024 frames. The device's callback only signals an
// event; our own thread refills each finished buffer, in the order they play,
// and queues it again (the callback may not call the wave functions itself).
#include "platform/audio_output_common.h"

#include "platform/win32_support.h"

#include <mmsystem.h>

#include <vector>

namespace {

enum { BUFFERS = 4, BUFFER_FRAMES = 1024 };

struct WaveOutput {
    HWAVEOUT device = nullptr;
    HANDLE wake = nullptr;  // auto-reset: set by the callback on WOM_DONE
    WAVEHDR headers[BUFFERS];
    std::vector<int16_t> samples[BUFFERS];
    int next = 0;  // the buffer that finishes playing next
    AudioFeed feed;
};

WaveOutput output;

// Wakes the refill thread at most this long apart, so a stop is seen promptly.
const DWORD WAIT_MILLIS = 100;

void wakeFeed()
{
    SetEvent(output.wake);
}

void CALLBACK onDevice(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    if (message == WOM_DONE) SetEvent(((WaveOutput*)instance)->wake);
}

bool isDone(const WAVEHDR& h)
{
    // The driver sets the flag on its own thread.
    return (*(volatile const DWORD*)&h.dwFlags & WHDR_DONE) != 0;
}

// Mixes buffer i and hands it to the device; false when the device refuses it.
bool queue(WaveOutput* o, int i)
{
    o->feed.fill(o->samples[i].data(), BUFFER_FRAMES);
    return waveOutWrite(o->device, &o->headers[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
}

void run(void* context)
{
    WaveOutput* o = (WaveOutput*)context;
    bool ok = true;
    for (int i = 0; i < BUFFERS && ok; i++) ok = queue(o, i);
    while (ok && !AudioFeed_stopping(&o->feed)) {
        WaitForSingleObject(o->wake, WAIT_MILLIS);
        while (ok && !AudioFeed_stopping(&o->feed) && isDone(o->headers[o->next])) {
            ok = queue(o, o->next);
            o->next = (o->next + 1) % BUFFERS;
        }
    }
    if (!ok) AudioFeed_finish(&o->feed);
}

}  // namespace

bool AudioOutput_open(AudioFillFn fill, AudioFailFn failed)
{
    if (output.device) return false;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = AUDIO_OUTPUT_CHANNELS;
    format.nSamplesPerSec = AUDIO_OUTPUT_RATE;
    format.wBitsPerSample = 16;
    format.nBlockAlign = (WORD)(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    output.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!output.wake) return false;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, (DWORD_PTR)onDevice, (DWORD_PTR)&output, CALLBACK_FUNCTION) !=
        MMSYSERR_NOERROR) {
        CloseHandle(output.wake);
        output.wake = nullptr;
        return false;
    }
    output.device = device;
    for (int i = 0; i < BUFFERS; i++) {
        output.samples[i].assign((size_t)BUFFER_FRAMES * AUDIO_OUTPUT_CHANNELS, 0);
        WAVEHDR& h = output.headers[i];
        h = WAVEHDR{};
        h.lpData = (LPSTR)output.samples[i].data();
        h.dwBufferLength = (DWORD)(output.samples[i].size() * sizeof(int16_t));
        if (waveOutPrepareHeader(device, &h, sizeof h) != MMSYSERR_NOERROR) {
            for (int k = 0; k < i; k++) waveOutUnprepareHeader(device, &output.headers[k], sizeof(WAVEHDR));
            waveOutClose(device);
            CloseHandle(output.wake);
            output.device = nullptr;
            output.wake = nullptr;
            return false;
        }
    }
    output.next = 0;
    AudioFeed_start(&output.feed, fill, failed, run, &output);
    return true;
}

void AudioOutput_close()
{
    if (!output.device) return;
    AudioFeed_stop(&output.feed, wakeFeed);
    waveOutReset(output.device);  // hands every queued buffer back
    for (WAVEHDR& h : output.headers) waveOutUnprepareHeader(output.device, &h, sizeof h);
    waveOutClose(output.device);
    CloseHandle(output.wake);
    output.device = nullptr;
    output.wake = nullptr;
    for (std::vector<int16_t>& s : output.samples) s = std::vector<int16_t>();
}

int32_t AudioOutput_periodFrames()
{
    return output.device ? BUFFER_FRAMES : 0;
}
