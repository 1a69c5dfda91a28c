// Which opaque quads of the chunks being drawn can own a pixel: the nearest
// chunks' opaque faces drawn into a coarse occlusion image (mesh/
// occlusion_image.h) and every quad of every chunk drawn tested against it,
// on a pool of threads beside the chunk workers. Each chunk gets the indices
// of its quads that may show, in their order, so the frame draws the same
// pixels as with every quad. No OpenGL here: the caller hands the matrices.
#pragma once
#include <cstdint>

struct Chunk;
struct QuadCull;

// Starts `threads` helper threads (0: all the work on the caller's thread).
QuadCull* QuadCull_start(int threads);
void QuadCull_stop(QuadCull* q);

struct QuadCullView {
    float proj[16], mv[16];  // column-major, as OpenGL keeps them
    int32_t width, height;   // of the viewport
    float nearW;             // the near plane's distance
    int32_t depthBits;       // of the depth buffer
    float eye[3];            // in level coordinates
    bool backFacesCulled;    // the GPU drops the quads facing away
    // How far a later frame drawn from this run may have turned (in the
    // rotation's entries) and moved the eye (blocks on each axis); 0 when
    // none is.
    float lagTurn, lagMove;
};

// What one run found, for the probe.
struct QuadCullCounts {
    int32_t occluders;  // faces drawn into the image
    int32_t tested;     // quads tested
    int32_t kept;       // ...that may show
    int64_t workNanos;  // spent in the phases' work, summed over the threads
    int64_t waitNanos;  // the caller's time in the run, start to end
};

// Fills chunks[i]->run*[slot] for `count` chunks about to be drawn, nearest
// first (runKept -1: draw it whole). The occluders are drawn before it
// returns; the chunks are then tested on the pool while the caller draws:
// chunk i's indices are there once QuadCull_awaitChunk(i) returns, and
// QuadCull_end waits for the rest. In the background (with a pool) it
// returns at once and a thread of the pool's draws the occluders too; the
// chunks' lists must then stay as they are until QuadCull_end. Chunks
// without quad boxes for their whole list are left to be drawn whole.
void QuadCull_begin(QuadCull* q, const QuadCullView* view, Chunk* const* chunks, int count, int slot,
                    bool background);
// Waits for chunk i of a run not in the background (at once when there is
// none), testing chunks on this thread meanwhile.
void QuadCull_awaitChunk(QuadCull* q, int i);
// Waits for the whole run; what it found (zeros when none was under way).
QuadCullCounts QuadCull_end(QuadCull* q);

// Whether the step pays on the whole frame: its threads compete with the
// rest of the frame (a software renderer's rasteriser threads, other work on
// the machine), which the wait for it does not show. Every so often a few
// frames are drawn without it (after so many frames with it) and the
// frame times compared; when the frame
// was faster without it, it rests for longer and is then tried again the
// same way. While it keeps paying clearly the tries come ever more rarely,
// as each one makes a few slow frames. The time between frames is counted
// for the frame it follows.
enum { QUAD_TRIAL_FRAMES = 8, QUAD_TRIAL_OFF_FRAMES = 4 };
struct QuadTrial {
    int32_t state;      // on, trying off, resting, trying on
    int32_t frames;     // in this state
    int32_t ranFrames;  // ...in which the step ran
    int32_t every;      // frames with the step before the next try without
    bool lastRan;       // the step ran in the previous frame
    int64_t lastNanos;  // when the previous frame began (0: none yet)
    int64_t on[QUAD_TRIAL_FRAMES], off[QUAD_TRIAL_OFF_FRAMES];  // the latest frame times of each kind
    int32_t onCount, offCount;
};
void QuadTrial_init(QuadTrial* t);
// Called once a frame with the time it begins; true: run the step in it.
bool QuadTrial_frame(QuadTrial* t, int64_t nowNanos);
// Whether it did run in this frame after all (it also rests on its own).
void QuadTrial_ran(QuadTrial* t, bool ran);
