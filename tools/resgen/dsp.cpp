// Signal-processing pieces for the sound synthesis.
#include "dsp.h"

#include <cstddef>

#include "synth_math.h"

// Designs and runs second-order filters, and supplies the table sine, note frequencies and reverb.
// Coefficients are divided by a0 here, so Biquad_run needs no a0 term. Filter history lives in the
// caller's Biquad, so each independent signal needs its own. Reverb_init must come before
// Reverb_run, since the delay lines start out as empty vectors.
static Biquad make(double b0, double b1, double b2, double a0, double a1, double a2)
{
    Biquad f;
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
    return f;
}

Biquad Biquad_lowpass(double freq, double q)
{
    double w = 2 * kPi * freq / kSampleRate, c = Sm_cos(w), alpha = Sm_sin(w) / (2 * q);
    return make((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad_highpass(double freq, double q)
{
    double w = 2 * kPi * freq / kSampleRate, c = Sm_cos(w), alpha = Sm_sin(w) / (2 * q);
    return make((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad_bandpass(double freq, double q)
{
    double w = 2 * kPi * freq / kSampleRate, c = Sm_cos(w), alpha = Sm_sin(w) / (2 * q);
    return make(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Biquad_run(Biquad& f, double x)
{
    double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
    // The older samples move first; in the opposite order x would land in both x1 and x2.
    f.x2 = f.x1;
    f.x1 = x;
    f.y2 = f.y1;
    f.y1 = y;
    return y;
}

namespace {

constexpr int kTableSize = kSineTableSize;

struct SineTable {
    // The extra entry closes the turn, so interpolation from the last step can read v[i + 1].
    double v[kTableSize + 1];
    SineTable()
    {
        for (int i = 0; i <= kTableSize; i++) v[i] = Sm_sin(2 * kPi * i / kTableSize);
    }
};

const SineTable& table()
{
    static const SineTable t;
    return t;
}

}  // namespace

const double* Dsp_sineTable()
{
    return table().v;
}

double Dsp_sine(double phase)
{
    // Wraps the phase into one turn, negative values included: -0.25 becomes 0.75, which is table
    // position 3072.
    phase -= Sm_floor(phase);
    double p = phase * kTableSize;
    int i = (int)p;
    // A tiny negative phase can round to exactly 1 after wrapping; i then drops to 4095 with f =
    // 1, which yields the closing entry.
    if (i >= kTableSize) i = kTableSize - 1;
    double f = p - i;
    const double* v = table().v;
    return v[i] + (v[i + 1] - v[i]) * f;
}

double Dsp_noteFreq(double midi)
{
    return 440.0 * Sm_pow(2.0, (midi - 69) / 12.0);
}

void Reverb_init(Reverb& r, double roomSize, double damp)
{
    const int combLen[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int apLen[4] = {556, 441, 341, 225};
    for (int c = 0; c < 2; c++) {
        int spread = c * 23;
        for (int i = 0; i < 8; i++) {
            // Assigning zeros also clears any old tail when a reverb is initialised again.
            r.comb[c][i].assign((std::size_t)(combLen[i] + spread), 0.0f);
            r.combPos[c][i] = 0;
            r.combStore[c][i] = 0;
        }
        for (int i = 0; i < 4; i++) {
            r.allpass[c][i].assign((std::size_t)(apLen[i] + spread), 0.0f);
            r.allpassPos[c][i] = 0;
        }
    }
    r.feedback = roomSize;
    r.damp = damp;
}

void Reverb_run(Reverb& r, double inL, double inR, double* outL, double* outR)
{
    double out[2];
    double input = (inL + inR) * 0.5 * 0.03;
    for (int c = 0; c < 2; c++) {
        double acc = 0;
        for (int i = 0; i < 8; i++) {
            std::vector<float>& buf = r.comb[c][i];
            int& pos = r.combPos[c][i];
            // Reads the slot before overwriting it, so the delay equals the buffer length.
            double y = buf[(std::size_t)pos];
            // Low-passes the echo inside the loop: a damp of 0 leaves it unchanged, and higher
            // values dull each repeat more.
            r.combStore[c][i] = y * (1 - r.damp) + r.combStore[c][i] * r.damp;
            buf[(std::size_t)pos] = (float)(input + r.combStore[c][i] * r.feedback);
            if (++pos >= (int)buf.size()) pos = 0;
            acc += y;
        }
        for (int i = 0; i < 4; i++) {
            std::vector<float>& buf = r.allpass[c][i];
            int& pos = r.allpassPos[c][i];
            double b = buf[(std::size_t)pos];
            double y = -acc + b;
            buf[(std::size_t)pos] = (float)(acc + b * 0.5);
            if (++pos >= (int)buf.size()) pos = 0;
            acc = y;
        }
        out[c] = acc;
    }
    *outL = out[0];
    *outR = out[1];
}
