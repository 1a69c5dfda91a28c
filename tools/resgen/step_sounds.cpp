// Footsteps, synthesized: grass rustles (soft, high crackles), gravel crunches
// (dense grains lower down), stone clicks (a hard tick and a short ring) and wood
// knocks (hollow damped modes). Each variant has its own seed and small shifts.
#include "dsp.h"
#include "resgen.h"
#include "synth_math.h"

namespace {

struct Buffer {
    std::vector<double> s;
};

// A short noise grain shaped by a bandpass, added at time t.
void grain(Buffer& b, Rng& r, double t, double length, double freq, double q, double amp)
{
    Biquad f = Biquad_bandpass(freq, q);
    int start = (int)(t * kSampleRate), n = (int)(length * kSampleRate);
    double decay = Sm_exp(-5.0 / n);
    double env = 1;
    for (int i = 0; i < n + 400 && start + i < (int)b.s.size(); i++) {
        double x = i < n ? (Rng_unit(r) * 2 - 1) * env : 0;
        if (i < 12) x *= i / 12.0;
        env *= decay;
        b.s[(size_t)(start + i)] += Biquad_run(f, x) * amp;
    }
}

// A damped sine mode.
void mode(Buffer& b, double t, double freq, double decaySeconds, double amp)
{
    int start = (int)(t * kSampleRate);
    double k = Sm_exp(-1.0 / (decaySeconds * kSampleRate));
    double env = amp;
    for (int i = 0; start + i < (int)b.s.size() && env > 1e-5; i++) {
        double attack = i < 40 ? i / 40.0 : 1;
        b.s[(size_t)(start + i)] += Dsp_sine(freq * i / kSampleRate) * env * attack;
        env *= k;
    }
}

// Lowpassed noise thump for the weight of the foot.
void thump(Buffer& b, Rng& r, double t, double length, double freq, double amp)
{
    Biquad f = Biquad_lowpass(freq, 0.7);
    int start = (int)(t * kSampleRate), n = (int)(length * kSampleRate);
    for (int i = 0; i < n && start + i < (int)b.s.size(); i++) {
        double x = (double)i / n;
        double env = Sm_clamp(x * 8, 0, 1) * (1 - x) * (1 - x);
        b.s[(size_t)(start + i)] += Biquad_run(f, (Rng_unit(r) * 2 - 1)) * env * amp;
    }
}

std::vector<float> finish(Buffer& b, double lowpass, double peak)
{
    Biquad lp = Biquad_lowpass(lowpass, 0.7), hp = Biquad_highpass(60, 0.7);
    double maxAbs = 1e-9;
    for (double& v : b.s) {
        v = Biquad_run(hp, Biquad_run(lp, v));
        if (v > maxAbs) maxAbs = v;
        if (-v > maxAbs) maxAbs = -v;
    }
    // A short fade at the end so nothing clicks off.
    size_t n = b.s.size(), fade = 600;
    std::vector<float> out(n);
    for (size_t i = 0; i < n; i++) {
        double g = peak / maxAbs;
        if (i + fade > n) g *= (double)(n - i) / fade;
        out[i] = (float)(b.s[i] * g);
    }
    return out;
}

std::vector<float> grass(int v)
{
    Rng r = Rng_make(700 + v);
    Buffer b{std::vector<double>((size_t)(0.32 * kSampleRate), 0.0)};
    thump(b, r, 0.0, 0.06, 260 + v * 20, 0.35);
    int grains = 34 + Rng_int(r, 12);
    for (int i = 0; i < grains; i++) {
        double t = 0.004 + Sm_pow(Rng_unit(r), 1.6) * 0.2;
        double amp = (1 - t / 0.24) * Rng_range(r, 0.4, 1.0);
        grain(b, r, t, Rng_range(r, 0.002, 0.007), Rng_range(r, 2600, 5200) * (0.94 + 0.03 * v), 1.3, amp);
    }
    return finish(b, 7000, 0.55);
}

std::vector<float> gravel(int v)
{
    Rng r = Rng_make(710 + v);
    Buffer b{std::vector<double>((size_t)(0.36 * kSampleRate), 0.0)};
    thump(b, r, 0.0, 0.07, 340, 0.6);
    int grains = 80 + Rng_int(r, 30);
    for (int i = 0; i < grains; i++) {
        double t = 0.003 + Sm_pow(Rng_unit(r), 1.4) * 0.24;
        double amp = (1 - t / 0.28) * Rng_range(r, 0.3, 1.0);
        // Stones of different sizes: small ones ring higher.
        double f = Rng_range(r, 700, 3400) * (0.95 + 0.025 * v);
        grain(b, r, t, Rng_range(r, 0.0015, 0.005), f, 2.5, amp);
    }
    return finish(b, 6000, 0.62);
}

std::vector<float> stone(int v)
{
    Rng r = Rng_make(720 + v);
    Buffer b{std::vector<double>((size_t)(0.2 * kSampleRate), 0.0)};
    double shift = 0.92 + 0.05 * v;
    // The hard tick of the sole, then the short ring of the rock.
    grain(b, r, 0.0, 0.004, 3200 * shift, 0.8, 1.4);
    grain(b, r, 0.002, 0.018, 1500 * shift, 1.6, 0.8);
    thump(b, r, 0.0, 0.035, 420, 0.5);
    mode(b, 0.001, 820 * shift, 0.022, 0.25);
    mode(b, 0.001, 1930 * shift, 0.015, 0.18);
    mode(b, 0.001, 3050 * shift, 0.01, 0.1);
    // A second, smaller touch of the heel.
    double t2 = Rng_range(r, 0.035, 0.06);
    grain(b, r, t2, 0.003, 2800 * shift, 0.9, 0.45);
    mode(b, t2, 1100 * shift, 0.015, 0.08);
    return finish(b, 9000, 0.7);
}

std::vector<float> wood(int v)
{
    Rng r = Rng_make(730 + v);
    Buffer b{std::vector<double>((size_t)(0.26 * kSampleRate), 0.0)};
    double f0 = Rng_range(r, 190, 240) * (0.95 + 0.03 * v);
    // A hollow board: a low body mode and a few partials, with a soft tap on top.
    grain(b, r, 0.0, 0.006, 1700, 1.2, 0.5);
    mode(b, 0.0, f0, 0.06, 0.9);
    mode(b, 0.0, f0 * 2.31, 0.035, 0.45);
    mode(b, 0.0, f0 * 3.93, 0.02, 0.2);
    mode(b, 0.0, f0 * 5.4, 0.012, 0.1);
    thump(b, r, 0.0, 0.04, 300, 0.4);
    double t2 = Rng_range(r, 0.04, 0.07);
    mode(b, t2, f0 * 1.04, 0.04, 0.3);
    mode(b, t2, f0 * 2.4, 0.025, 0.15);
    return finish(b, 5000, 0.72);
}

}  // namespace

std::vector<float> StepSound_make(const std::string& material, int variant)
{
    if (material == "grass") return grass(variant);
    if (material == "gravel") return gravel(variant);
    if (material == "stone") return stone(variant);
    return wood(variant);
}
