// The three calm pieces: a slow chord progression on soft pads and a bass, a
// melody built from a repeated two-bar motif that bends to each chord, arpeggios in
// the middle section, an echo on the melody and a room reverb over everything.
#include <algorithm>
#include <cmath>
#include <utility>

#include "dsp.h"
#include "resgen.h"
#include "synth_math.h"

namespace {

// Builds each piece as a list of timed notes and then renders that list to interleaved stereo
// samples. styleOf supplies the fixed data, and compose works out bar length and scale before the
// pad, bass, melody and arpeggio passes append to the shared notes. Music_compose sums the notes
// into two buses so that the echo reaches the melody alone, then adds reverb, filtering, level and
// fades. One generator seeded from the style serves the whole composition, so adding, removing or
// reordering a random draw changes the choices after it.
enum Instrument { kPad, kBass, kPiano, kBell, kPluck };

// length is how long the note is held. renderNote lets it ring on past that, so neighbouring notes
// overlap.
struct Note {
    double start, length;  // seconds
    double midi;
    double velocity;
    Instrument instrument;
    double pan;  // -1 left .. 1 right
};

// Intervals are semitones above the root and may pass the octave: root 2 with {0, 4, 7, 11, 14} is
// D, F sharp, A, C sharp and E. The optional bass puts another note underneath, such as 6, F
// sharp, below a D chord.
struct Chord {
    int root;  // pitch class, 0 = C
    std::vector<int> intervals;
    int bass = -1;  // pitch class of the bass when not the root
};

// bpm counts quarter notes, two eighths each, whatever the bar length. The number of bars need not
// be a multiple of the progression's length.
struct Style {
    double bpm;
    int eighthsPerBar;
    int key;
    bool minor;
    std::vector<Chord> progression;  // one chord a bar, repeated
    int bars;
    Instrument melody;
    double padLevel, bassLevel, melodyLevel, arpLevel;
    uint64_t seed;
    double room;
};

Style styleOf(int piece)
{
    if (piece == 1)
        return Style{70,
                     8,
                     2,
                     false,
                     {{2, {0, 4, 7, 11, 14}},
                      {11, {0, 3, 7, 10}},
                      {7, {0, 4, 7, 11}},
                      {9, {0, 4, 7, 14}},
                      {2, {0, 4, 7, 11}, 6},
                      {4, {0, 3, 7, 10}},
                      {7, {0, 4, 7, 11, 14}},
                      {9, {0, 5, 7, 10}}},
                     32,
                     kPiano,
                     0.9,
                     0.55,
                     0.8,
                     0.32,
                     9001,
                     0.86};
    if (piece == 2)
        return Style{64,
                     8,
                     9,
                     true,
                     {{9, {0, 3, 7, 10, 14}},
                      {5, {0, 4, 7, 11}},
                      {0, {0, 4, 7, 14}},
                      {7, {0, 4, 7, 9}},
                      {9, {0, 3, 7, 10}},
                      {4, {0, 3, 7, 10}},
                      {5, {0, 4, 7, 11, 14}},
                      {7, {0, 2, 7}}},
                     30,
                     kBell,
                     0.85,
                     0.5,
                     0.7,
                     0.3,
                     9002,
                     0.88};
    // Any number other than 1 and 2 gets this piece, the one with six eighths to the bar.
    return Style{84,
                 6,
                 5,
                 false,
                 {{5, {0, 4, 7, 11}},
                  {2, {0, 3, 7, 10, 14}},
                  {10, {0, 4, 7, 11}},
                  {0, {0, 5, 7}},
                  {9, {0, 3, 7, 10}},
                  {2, {0, 3, 7, 10}},
                  {7, {0, 3, 7, 10}},
                  {0, {0, 5, 7, 10, 14}}},
                 48,
                 kPiano,
                 0.85,
                 0.5,
                 0.75,
                 0.3,
                 9003,
                 0.85};
}

// ---- Composition -------------------------------------------------------------------

bool inChord(const Chord& c, int midi)
{
    // The second remainder brings negative numbers into 0..11 as well: -1 gives 11.
    int pc = ((midi % 12) + 12) % 12;
    for (int i : c.intervals)
        if ((c.root + i) % 12 == pc) return true;
    return false;
}

struct Rhythm {
    int onset, length;  // in eighths
};

// Onset plus length stays within the bar in each pattern. A pattern that starts after 0 opens with
// a rest.
std::vector<std::vector<Rhythm>> barPatterns(int eighths)
{
    if (eighths == 6) return {{{0, 4}, {4, 2}}, {{0, 2}, {2, 2}, {4, 2}}, {{0, 6}}, {{2, 4}}, {{0, 3}, {3, 3}}};
    return {{{0, 3}, {3, 1}, {4, 4}},
            {{0, 2}, {2, 2}, {4, 4}},
            {{0, 6}, {6, 2}},
            {{2, 2}, {4, 2}, {6, 2}},
            {{0, 8}},
            {{0, 3}, {3, 3}, {6, 2}},
            {{4, 4}}};
}

// The steps count positions in the scale, not semitones, so a motif stays in key wherever it
// starts.
struct Motif {
    std::vector<Rhythm> bars[2];
    std::vector<int> steps;  // scale steps from note to note
};

Motif makeMotif(Rng& r, int eighths, bool busy)
{
    std::vector<std::vector<Rhythm>> pats = barPatterns(eighths);
    Motif m;
    for (int b = 0; b < 2; b++) {
        // The redraw for a busy motif ends because both tables hold patterns of two or more notes.
        int pick = Rng_int(r, (int)pats.size());
        // Busy motifs avoid the one-note bars; the second bar of a calm one rests more.
        if (busy)
            while (pats[(size_t)pick].size() < 2) pick = Rng_int(r, (int)pats.size());
        m.bars[b] = pats[(size_t)pick];
    }
    // Moves of one step are listed twice to make them likelier, and the entries sum to zero so
    // that the line has no built-in drift.
    const int steps[] = {-2, -1, -1, 1, 1, 2, 0, 3, -3};
    // Twelve steps are enough for one phrase: four bars of at most three notes.
    for (int i = 0; i < 12; i++) m.steps.push_back(steps[Rng_int(r, 9)]);
    return m;
}

// The scale and both durations must be filled in before the functions that add notes run, as these
// read them without checking.
struct Composer {
    Style st;
    Rng rng;
    std::vector<Note> notes;
    std::vector<int> scale;  // melody register, ascending midi numbers
    double barSeconds, eighthSeconds;
};

void buildScale(Composer& c)
{
    const int major[7] = {0, 2, 4, 5, 7, 9, 11}, minor[7] = {0, 2, 3, 5, 7, 8, 10};
    for (int m = 60; m <= 88; m++) {
        // This is the distance above the key note. In key 2 major, note 66 gives 4, which is in
        // the table, so it is kept.
        int pc = ((m - c.st.key) % 12 + 12) % 12;
        for (int d = 0; d < 7; d++)
            if ((c.st.minor ? minor : major)[d] == pc) c.scale.push_back(m);
    }
}

int nearestChordIndex(const Composer& c, int index, const Chord& chord)
{
    // Looks up to three scale steps away, nearest first and the lower one on a tie. If no chord
    // tone is found the index comes back unchanged.
    for (int d = 0; d < 4; d++)
        for (int s : {index - d, index + d})
            if (s >= 0 && s < (int)c.scale.size() && inChord(chord, c.scale[(size_t)s])) return s;
    return index;
}

const Chord& chordAt(const Composer& c, int bar)
{
    // The last two bars take the first chord wherever the progression happens to stand.
    if (bar >= c.st.bars - 2) return c.st.progression[0];  // end at home
    return c.st.progression[(size_t)(bar % c.st.progression.size())];
}

void addPadAndBass(Composer& c)
{
    for (int bar = 0; bar < c.st.bars; bar++) {
        const Chord& ch = chordAt(c, bar);
        double t = bar * c.barSeconds;
        bool last = bar == c.st.bars - 1;
        double len = last ? c.barSeconds * 2.2 : c.barSeconds;
        // Close voicing between 53 and 65, a root an octave under it.
        for (size_t i = 0; i < ch.intervals.size(); i++) {
            // Octave shifts bring the tone into 53..64: root 11 with interval 10 is 21, which
            // rises to 57.
            int m = ch.root + ch.intervals[i];
            while (m < 53) m += 12;
            while (m >= 65) m -= 12;
            // Chord tones alternate between left and right and move further out with their
            // position in the chord.
            double pan = (i % 2 == 0 ? -0.35 : 0.35) * (0.5 + 0.5 * (double)i / ch.intervals.size());
            c.notes.push_back({t, len, (double)m, c.st.padLevel * (i == 0 ? 0.9 : 0.7), kPad, pan});
        }
        // The bass stays out for the first two bars.
        if (bar >= 2) {
            int b = ch.bass >= 0 ? ch.bass : ch.root;
            // Places the bass in 32..43: pitch class 7 becomes 43, while 9 becomes 45 and drops to
            // 33.
            int m = 36 + ((b - 36) % 12 + 12) % 12;
            if (m > 43) m -= 12;
            c.notes.push_back({t, len, (double)m, c.st.bassLevel, kBass, 0});
            // A soft fifth on the second half of the bar now and then.
            if (!last && bar % 2 == 1)
                c.notes.push_back(
                    {t + c.barSeconds * 0.5, c.barSeconds * 0.5, (double)(m + 7), c.st.bassLevel * 0.5, kBass, 0});
        }
    }
}

void addMelody(Composer& c, int fromBar, int toBar, const Motif& motif, double level, int startIndex)
{
    int index = startIndex;
    size_t stepAt = 0;
    for (int bar = fromBar; bar < toBar; bar++) {
        const Chord& ch = chordAt(c, bar);
        // Phrases are four bars counted from fromBar and play the two motif bars twice. The steps
        // restart with each phrase but index does not, so a phrase continues from the pitch where
        // the last one ended.
        int phraseBar = (bar - fromBar) % 4;
        const std::vector<Rhythm>& pattern = motif.bars[phraseBar % 2];
        if (phraseBar == 0) stepAt = 0;
        for (size_t n = 0; n < pattern.size(); n++) {
            const Rhythm& rh = pattern[n];
            int step = motif.steps[stepAt++ % motif.steps.size()];
            // The second half of a phrase answers the first: steps mirrored.
            if (phraseBar >= 2) step = -step;
            index += step;
            // Low notes are reflected at 4, so 2 becomes 6, and high ones are moved down by 3. As
            // no step exceeds 3, an index that was inside the scale is inside again afterwards.
            if (index < 4) index = 4 + (4 - index);
            if (index > (int)c.scale.size() - 5) index -= 3;
            bool strong = rh.onset % 4 == 0 || (c.st.eighthsPerBar == 6 && rh.onset == 0);
            // Notes on eighths 0 and 4 are drawn to a chord tone, while the others may pass
            // between chord tones. The moved index is kept and the next step starts from it.
            if (strong) index = nearestChordIndex(c, index, ch);
            bool phraseEnd = phraseBar == 3 && n + 1 == pattern.size();
            if (phraseEnd) index = nearestChordIndex(c, index, ch);
            double t = bar * c.barSeconds + rh.onset * c.eighthSeconds + (Rng_unit(c.rng) - 0.5) * 0.012;
            // The last note of a phrase is held longer to mark the pause.
            double len = rh.length * c.eighthSeconds * (phraseEnd ? 1.8 : 1.0);
            double vel = level * (strong ? 0.85 : 0.68) * Rng_range(c.rng, 0.9, 1.05);
            c.notes.push_back({t, len, (double)c.scale[(size_t)index], vel, c.st.melody, 0.12});
        }
    }
}

void addArpeggio(Composer& c, int fromBar, int toBar, double level)
{
    for (int bar = fromBar; bar < toBar; bar++) {
        const Chord& ch = chordAt(c, bar);
        std::vector<int> tones;
        for (int i : ch.intervals) {
            // Folds the chord into 62..73. This can upset the order, as 62, 66, 69, 73, 64 shows,
            // hence the sort below.
            int m = ch.root + i;
            while (m < 62) m += 12;
            while (m >= 74) m -= 12;
            tones.push_back(m);
        }
        for (size_t i = 1; i < tones.size(); i++)
            for (size_t j = i; j > 0 && tones[j - 1] > tones[j]; j--) std::swap(tones[j - 1], tones[j]);
        int steps = c.st.eighthsPerBar;
        for (int e = 0; e < steps; e++) {
            // Up and back down through the chord, one tone an eighth.
            int n = (int)tones.size();
            // Neither end is repeated at the turn: four tones give a cycle of 6 and, over eight
            // eighths, the indices 0 1 2 3 2 1 0 1. A single tone needs a cycle of 1 to avoid a
            // remainder by zero.
            int cycle = 2 * n - 2 > 0 ? 2 * n - 2 : 1;
            int k = e % cycle;
            int idx = k < n ? k : cycle - k;
            double t = bar * c.barSeconds + e * c.eighthSeconds + (Rng_unit(c.rng) - 0.5) * 0.01;
            double vel = level * (e % 2 == 0 ? 1.0 : 0.75);
            c.notes.push_back(
                {t, c.eighthSeconds * 1.5, (double)tones[(size_t)idx], vel, kPluck, -0.4 + 0.8 * idx / n});
        }
    }
}

void compose(Composer& c)
{
    // At 70 bpm and eight eighths a bar lasts about 3.43 seconds. At 84 bpm and six eighths it
    // lasts about 2.14.
    c.barSeconds = 60.0 / c.st.bpm * (c.st.eighthsPerBar / 2.0);
    c.eighthSeconds = c.barSeconds / c.st.eighthsPerBar;
    buildScale(c);
    addPadAndBass(c);
    int bars = c.st.bars;
    int intro = 4, outro = 4;
    int middle = bars - intro - outro;
    // The last section takes what integer division leaves over: 30 bars have a middle of 22, split
    // into 7, 7 and 8.
    int a = middle / 3;
    int b = middle / 3;
    // Both motifs are drawn before any melody is placed, and the calm one returns in the final
    // section.
    Motif calm = makeMotif(c.rng, c.st.eighthsPerBar, false);
    Motif busy = makeMotif(c.rng, c.st.eighthsPerBar, true);
    int home = 7;  // the scale's second tonic, a comfortable middle
    addMelody(c, intro, intro + a, calm, c.st.melodyLevel, home);
    addMelody(c, intro + a, intro + a + b, busy, c.st.melodyLevel * 0.95, home + 2);
    addArpeggio(c, intro + a, intro + a + b, c.st.arpLevel);
    addMelody(c, intro + a + b, bars - outro, calm, c.st.melodyLevel * 0.9, home);
    addArpeggio(c, intro + a + b, bars - outro, c.st.arpLevel * 0.55);
    // A last tonic note over the closing chord.
    int tonic = nearestChordIndex(c, home, c.st.progression[0]);
    // This note starts where the last melody section stops and is held for two bars of the outro.
    c.notes.push_back({(bars - outro) * c.barSeconds, c.barSeconds * 2, (double)c.scale[(size_t)tonic],
                       c.st.melodyLevel * 0.7, c.st.melody, 0.12});
}

// ---- Synthesis ---------------------------------------------------------------------

struct Bus {
    // The channels have equal length, and notes are added into them, so overlapping notes sum.
    std::vector<double> l, r;
};

void renderNote(const Note& n, Bus& bus)
{
    double f = Dsp_noteFreq(n.midi);
    long start = (long)(n.start * kSampleRate);
    // Equal-power panning: the squares of the two gains add up to 1, so loudness holds across the
    // field. Centre gives 0.707 on both sides.
    double gl = std::sqrt(1 - (n.pan + 1) / 2), gr = std::sqrt((n.pan + 1) / 2);
    // A negative start would put the output pointers before the buffer, so such a note is left out
    // whole.
    if (start < 0) return;
    long room = (long)bus.l.size() - start;  // samples left in the piece
    double* outL = bus.l.data() + start;
    double* outR = bus.r.data() + start;
    auto put = [&](long i, double v) {
        outL[i] += v * gl;
        outR[i] += v * gr;
    };
    double sr = kSampleRate;
    const double* table = Dsp_sineTable();
    // The step is the fraction of a cycle passed in one sample.
    auto osc = [&](double freq, double phase) { return Osc{phase, freq / sr}; };
    if (n.instrument == kPad) {
        // Two slightly detuned voices with soft harmonics, slow swell and fade.
        double attack = 1.6, release = 2.2;
        long total = std::min(room, (long)((n.length + release) * sr));
        const double harm[3] = {1.0, 0.22, 0.07};
        Osc up[3], down[3];
        for (int h = 0; h < 3; h++) {
            // The two voices differ by 0.42 percent and beat slowly against each other, a little
            // under once a second at 220 Hz.
            up[h] = osc(f * (h + 1) * 1.0021, 0);
            down[h] = osc(f * (h + 1) * 0.9979, 0.3);
        }
        // The starting phase comes from the note number, 57 giving 0.7, so the tones of a chord do
        // not swell in step.
        Osc trem = osc(0.21, n.midi * 0.1 - Sm_floor(n.midi * 0.1));
        for (long i = 0; i < total; i++) {
            double t = i / sr;
            double env = t < attack ? Sm_smooth(t / attack) : 1.0;
            // The release goes on for 2.2 seconds past the held length, which blends one chord
            // into the swell of the next.
            if (t > n.length) env *= 1 - Sm_smooth((t - n.length) / release);
            double v = 0;
            for (int h = 0; h < 3; h++) v += harm[h] * (Osc_next(up[h], table) + Osc_next(down[h], table));
            put(i, v * env * (1 + 0.07 * Osc_next(trem, table)) * n.velocity * 0.05);
        }
    } else if (n.instrument == kBass) {
        double attack = 0.12, release = 0.9;
        long total = std::min(room, (long)((n.length + release) * sr));
        Osc o1 = osc(f, 0), o2 = osc(2 * f, 0), o3 = osc(3 * f, 0);
        for (long i = 0; i < total; i++) {
            double t = i / sr;
            // After a short linear rise the level sinks to three quarters over two seconds.
            double env = t < attack ? t / attack : 1.0 - 0.25 * Sm_clamp((t - attack) / 2.0, 0, 1);
            if (t > n.length) env *= 1 - Sm_smooth((t - n.length) / release);
            double v = Osc_next(o1, table) + 0.18 * Osc_next(o2, table) + 0.05 * Osc_next(o3, table);
            put(i, v * env * n.velocity * 0.16);
        }
    } else {
        // Struck tones: partials decaying at their own rates; the piano's harmonic,
        // the bell's a little stretched, the pluck short.
        const double pianoRatio[6] = {1, 2, 3, 4, 5, 6}, pianoAmp[6] = {1, 0.42, 0.2, 0.1, 0.05, 0.025};
        const double bellRatio[6] = {1, 2.0, 3.01, 4.17, 5.43, 6.8}, bellAmp[6] = {1, 0.3, 0.16, 0.07, 0.035, 0.015};
        // The pluck shares the piano's partials and differs in its decay, damping and gain.
        const double* ratio = n.instrument == kBell ? bellRatio : pianoRatio;
        const double* amp = n.instrument == kBell ? bellAmp : pianoAmp;
        double decay = n.instrument == kBell ? 3.2 : (n.instrument == kPluck ? 1.1 : 2.4);
        // Higher notes die away sooner: 220 Hz multiplies the decay by 1.5, while 660 Hz gets the
        // lower limit of 0.6.
        decay *= Sm_clamp(330.0 / f, 0.6, 1.6);
        double damp = n.instrument == kPluck ? 0.6 : 0.35;  // fade once the key lets go
        long total = std::min(room, (long)((n.length + 1.2) * sr));
        double k[6], env[6];
        Osc partial[6];
        int partials = 0;
        // Stops at the first partial at or above 12 kHz. Entries past that point are never set, so
        // the loop below runs to partials and not to 6.
        for (int p = 0; p < 6 && ratio[p] * f < 12000; p++, partials++) {
            // A per-sample factor that brings partial p down to 1/e in decay / (1 + 0.8p) seconds,
            // so the sixth fades five times as fast as the first and the tone mellows as it rings.
            k[p] = Sm_exp(-(1 + 0.8 * p) / (decay * sr));
            env[p] = amp[p];
            partial[p] = osc(ratio[p] * f, 0);
        }
        double releaseK = Sm_exp(-1 / (damp * sr));
        double rel = 1;
        double gain = (n.instrument == kPluck ? 0.07 : 0.11) * n.velocity;
        for (long i = 0; i < total; i++) {
            double t = i / sr;
            // A ramp over 200 samples keeps the start of the note from clicking.
            double attack = i < 200 ? i / 200.0 : 1.0;
            if (t > n.length) rel *= releaseK;
            double v = 0;
            for (int p = 0; p < partials; p++) {
                v += Osc_next(partial[p], table) * env[p];
                env[p] *= k[p];
            }
            put(i, v * attack * rel * gain);
            if (rel < 1e-4) break;
        }
    }
}

}  // namespace

std::vector<float> Music_compose(int piece)
{
    Composer c{styleOf(piece), Rng_make(styleOf(piece).seed), {}, {}, 0, 0};
    compose(c);
    // The extra 6.5 seconds leave space for the last notes and the reverb to die away.
    double seconds = c.st.bars * c.barSeconds + 6.5;
    size_t frames = (size_t)(seconds * kSampleRate);
    Bus pads{std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
    Bus lead{std::vector<double>(frames, 0.0), std::vector<double>(frames, 0.0)};
    // Arpeggio, pad and bass share the bus that has no echo.
    for (const Note& n : c.notes) renderNote(n, (n.instrument == kPiano || n.instrument == kBell) ? lead : pads);

    // Echo on the melody: three eighths, bouncing left and right.
    size_t delay = (size_t)(c.eighthSeconds * 3 * kSampleRate);
    // Running forwards in place makes the echo feed itself: each repeat reads a sample that
    // already holds earlier ones, crosses to the other side and drops to 0.3 of its level.
    for (size_t i = delay; i < frames; i++) {
        lead.l[i] += lead.r[i - delay] * 0.3;
        lead.r[i] += lead.l[i - delay] * 0.3;
    }
    Reverb rev;
    Reverb_init(rev, c.st.room, 0.3);
    std::vector<float> out(frames * 2);
    // Each channel has its own filter, because a filter carries state from one sample to the next.
    Biquad lowL = Biquad_lowpass(9000, 0.7), lowR = Biquad_lowpass(9000, 0.7);
    // The small starting value avoids a division by zero if the mix is silent.
    double peak = 1e-9;
    // The mix is kept whole because the gain depends on the peak of the entire piece.
    std::vector<double> mix(frames * 2);
    for (size_t i = 0; i < frames; i++) {
        double dl = pads.l[i] + lead.l[i], dr = pads.r[i] + lead.r[i];
        double wl, wr;
        Reverb_run(rev, pads.l[i] * 0.8 + lead.l[i], pads.r[i] * 0.8 + lead.r[i], &wl, &wr);
        double l = Biquad_run(lowL, dl * 0.8 + wl * 0.55), r = Biquad_run(lowR, dr * 0.8 + wr * 0.55);
        mix[i * 2] = l;
        mix[i * 2 + 1] = r;
        peak = std::fmax(peak, std::fmax(std::fabs(l), std::fabs(r)));
    }
    // Level to a calm peak, fade in and out.
    double gain = 0.72 / peak;
    for (size_t i = 0; i < frames; i++) {
        double t = (double)i / kSampleRate;
        // Fades in over 1.5 seconds and out over the last 4. The peak was taken before this, so
        // the output stays within 0.72.
        double fade = Sm_clamp(t / 1.5, 0, 1) * Sm_clamp((seconds - t) / 4.0, 0, 1);
        out[i * 2] = (float)(mix[i * 2] * gain * fade);
        out[i * 2 + 1] = (float)(mix[i * 2 + 1] * gain * fade);
    }
    return out;
}
