// Small signal-processing pieces for the sound synthesis: biquad filters, a sine
// table oscillator and a stereo room reverb, all deterministic.
#pragma once
#include <vector>

constexpr int kSampleRate = 44100;

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
Biquad Biquad_lowpass(double freq, double q);
Biquad Biquad_highpass(double freq, double q);
Biquad Biquad_bandpass(double freq, double q);  // peak gain 1
double Biquad_run(Biquad& f, double x);

// sin(2 pi phase) from a table, phase in turns.
double Dsp_sine(double phase);
// The table behind it: kSineTableSize + 1 entries over one turn.
constexpr int kSineTableSize = 4096;
const double* Dsp_sineTable();

// A sine oscillator stepping its phase, for the inner loops.
struct Osc {
    double phase = 0, step = 0;
};
inline double Osc_next(Osc& o, const double* table)
{
    double p = o.phase * kSineTableSize;
    int i = (int)p;
    double f = p - i;
    o.phase += o.step;
    if (o.phase >= 1) o.phase -= 1;
    return table[i] + (table[i + 1] - table[i]) * f;
}
// Frequency of a MIDI note number (69 = 440 Hz).
double Dsp_noteFreq(double midi);

// A Schroeder-Moorer room: eight damped combs and four all-passes per channel,
// with slightly different lengths left and right for width.
struct Reverb {
    std::vector<float> comb[2][8];
    int combPos[2][8] = {};
    double combStore[2][8] = {};
    std::vector<float> allpass[2][4];
    int allpassPos[2][4] = {};
    double feedback = 0.84, damp = 0.25;
};
void Reverb_init(Reverb& r, double roomSize, double damp);
// Processes one stereo frame of input and returns the wet signal.
void Reverb_run(Reverb& r, double inL, double inR, double* outL, double* outR);
