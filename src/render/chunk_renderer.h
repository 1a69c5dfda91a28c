// The chunk renderer: the level cut into 16x16x16 chunks compiled into two
// buffer objects each (opaque and translucent pass; display lists where
// OpenGL 1.5 is missing), rebuilt when the level reports changes. A list leaves out the face directions that cannot face the
// eye, and chunks found hidden behind others last frame are not drawn. What is
// around the level is in sky.h, the block under the crosshair in selection.h.
#pragma once
#include <cstdint>

#include "render/quad_cull.h"
#include "world/aabb.h"
#include "world/level.h"

struct ChunkGeometry;
struct ChunkWorkers;
struct QuadBox;
struct QuadCull;
struct Entity;
struct Frustum;
struct HitResult;
struct Tessellator;

struct Chunk {
    Level* level;
    AABB box;
    // What the quads of each pass span (both when empty: x0 > x1), and their
    // union over the passes drawn: frustum and hidden tests use that.
    AABB bounds[2];
    AABB content;
    int32_t x0, y0, z0, x1, y1, z1;
    uint32_t lists;       // pass 0 and pass 1, when drawn from display lists
    uint32_t buffers[2];  // ...or from buffer objects (made on the first upload)
    uint8_t inBuffers;
    uint8_t dirty;
    int64_t dirtiedTime;
    uint32_t generation;  // counts the times it was made dirty
    uint8_t building;     // on a worker thread
    uint8_t built;        // has had geometry made at least once
    // Dirty, but out of view or hidden behind other chunks when last looked
    // at: its rebuild waits until it may show, since it would change no pixel.
    uint8_t waiting;
    uint8_t visible;      // in the frustum this frame
    uint8_t skipPass[2];
    double originX, originY, originZ;
    // Back faces: per pass the lowest signed plane of each direction's quads
    // (mesh/face_groups.h); groups: which face groups the list holds.
    float groupPlane[2][6];
    uint8_t groups[2];
    int32_t quads[2];  // quads in each list
    // Hidden chunks: an occlusion query on the box, read a frame later.
    // Hidden chunks are asked together, in one box, through one of their
    // queries: answeredBy is the chunk whose query answers for this one.
    uint32_t query;
    uint8_t queryPending;  // this chunk's query is in flight
    uint8_t queryDone;     // ...and its answer came in this frame
    uint32_t querySamples;
    int32_t answeredBy;  // -1: nothing asked
    uint8_t occluded;    // the last query saw no sample: not drawn
    uint8_t wasVisible;  // in the frustum last frame
    uint8_t askNow;      // just come into the frustum: asked without waiting its turn
    uint8_t drawn;       // a list of it was called this frame
    // Per-quad visibility (render/quad_cull.h), buffer objects only: the
    // boxes of the opaque pass's quads, and this frame's indices of those
    // that may show (keptQuads -1: draw them all).
    const uint8_t* tileOpaque;  // the renderer's table of opaque atlas tiles
    QuadBox* quadBoxes;
    int32_t quadBoxCount;  // == quads[0] when they describe the list
    int32_t occluders;     // boxes that may be drawn into the image
    uint16_t* keptIndices;  // into one of runIndices
    int32_t keptQuads;
    // What each of the step's two latest runs found for it (runKept -1:
    // draw it whole), its place in that run's chunks (-1: not among them)
    // and its list's changes when the run began.
    uint16_t* runIndices[2];
    int32_t runCapacity[2];
    int32_t runKept[2];
    int32_t runIndex[2];
    uint32_t runStamp[2];
    uint32_t stamp;  // counts the changes of its lists
};

struct ChunkRenderer {
    Chunk* chunks;  // (cy * xChunks + cx) * zChunks + cz
    Chunk** sortedChunks;
    Chunk** dirtyChunks;
    int32_t dirtyCount;
    int32_t xChunks, yChunks, zChunks;
    int32_t chunkCount;  // xChunks * yChunks * zChunks; 0 for a level under 16 in some direction
    Level* level;
    int32_t terrainTexture;
    float lastSortX, lastSortY, lastSortZ;
    uint32_t lists;  // outside ground, outside sea
    // Chunk geometry in buffer objects drawn as indexed triangles (else
    // display lists); quadIndices is the index buffer they all share.
    bool useBuffers;
    uint32_t quadIndices;
    int32_t cloudTicks;
    int32_t cloudsTexture;
    LevelListener listener;  // how the level reaches this renderer
    // What is left out (both on unless switched off for comparison).
    bool cullBackFaces;
    bool cullHidden;
    bool cullQuads;          // quads hidden behind the opaque faces near the eye
    bool quadsOnlyWhenPaying;  // ...resting while waiting for it costs more than it saves
    int32_t quadSkipFrames;    // frames it still rests
    int32_t quadMisses;        // runs in a row that cost more than they saved
    QuadTrial quadTrial;       // ...and while the frame is faster without it
    // Each frame starts a run of the step with its own camera. A frame
    // whose camera is near the last one's draws from that run's results,
    // and its own run goes on beside the frame (ended when the next one
    // begins); any other frame waits for its own run chunk by chunk.
    bool quadsBesideFrame;     // (on; off: every frame waits for its own run)
    Chunk** quadRunChunks[2];  // the chunks of each slot's run, in order
    int32_t quadRunCapacity;
    int32_t quadSlot;          // of the latest run
    bool quadRunLive;          // the latest run is not ended yet
    bool quadRunWaited;        // ...and this frame draws from it
    bool quadRunUsable;        // ...and may serve the next frame
    float quadRunMv[16], quadRunProj[16], quadRunEye[3];
    int32_t quadRunWidth, quadRunHeight;
    // The latest run's camera was the one before it too (the player stands
    // still): it allowed for no other, and serves the next frame only if
    // that has the same camera again.
    bool quadRunStill;
    QuadCullCounts quadRunCounts;  // what the latest ended run found
    bool askHidden;          // this frame
    float eyeX, eyeY, eyeZ;  // the camera of this frame, in level coordinates
    uint32_t queryFrame;     // staggers the queries of chunks being drawn
    // Tessellation on worker threads (none: every rebuild on this thread),
    // started with the first batch.
    int32_t workerThreads;
    ChunkWorkers* workers;
    int32_t buildingCount;  // chunks on the workers
    // Counted per frame (reset by ChunkRenderer_beginFrame).
    int32_t quadsDrawn, chunksDrawn;
    int32_t quadsTested, occludersDrawn;  // by the per-quad step
    int64_t cullWorkNanos, cullWaitNanos;  // its threads' work, and this thread's wait for it
    // Atlas tiles opaque in every pixel (from the terrain texture's alpha),
    // and the pool that finds the hidden quads (started on first use).
    uint8_t tileOpaque[256];
    int32_t cullThreads;
    QuadCull* quadCull;
    int32_t depthBits;
    // The probe's one-off count: the next opaque pass is first drawn with
    // each quad in a colour of its own, and the colours left counted.
    bool oracleNext;
    int32_t quadsOwningPixels;  // -1 until counted
    // The batch chunks are tessellated into on this thread, and the sorts'
    // scratch list (chunkCount entries): made with the renderer, no allocation per frame.
    Tessellator* compiler;
    Chunk** sortScratch;
};

void ChunkRenderer_init(ChunkRenderer* r, Level* level, int terrainTexture);
// Display lists or buffer objects for the chunks (buffers only where OpenGL
// has them); every chunk is rebuilt.
void ChunkRenderer_setBuffers(ChunkRenderer* r, bool buffers);
void ChunkRenderer_destroy(ChunkRenderer* r);

// The level's change notifications.
void ChunkRenderer_tileChanged(ChunkRenderer* r, int x, int y, int z);
void ChunkRenderer_lightColumnChanged(ChunkRenderer* r, int x, int z, int y0, int y1);
void ChunkRenderer_allChanged(ChunkRenderer* r);
// Marks every chunk touching the block range (both corners inclusive) dirty.
void ChunkRenderer_setDirty(ChunkRenderer* r, int x0, int y0, int z0, int x1, int y1, int z1);

// Starts a frame seen from (x, y, z): resets the counters and takes the
// occlusion results of the last frame that have arrived. Without askHidden
// (the two eyes of anaglyph 3D see different things) every chunk in view is drawn.
void ChunkRenderer_beginFrame(ChunkRenderer* r, float x, float y, float z, bool askHidden);
void ChunkRenderer_cull(ChunkRenderer* r, const Frustum* frustum);
// Finds the opaque quads of the chunks about to be drawn that cannot own a
// pixel, from the current matrices and viewport (waits for the pool).
void ChunkRenderer_cullQuads(ChunkRenderer* r);
// Rebuilds now every visible chunk whose list lacks a face group that can
// face the eye, and queues those the eye is about to need. Returns how many
// were rebuilt.
int ChunkRenderer_updateFaceGroups(ChunkRenderer* r);
// Depth-tests the boxes of the chunks in the frustum against what the opaque
// pass drew; the answers decide next frame which chunks are drawn.
void ChunkRenderer_queryHidden(ChunkRenderer* r);
// Compiles every dirty chunk at once (start-up, behind the progress screen).
void ChunkRenderer_buildAll(ChunkRenderer* r, float eyeX, float eyeY, float eyeZ);
// Turns what the workers finished into lists (a few milliseconds at most),
// recompiles up to three dirty chunks here, the nearest visible ones first, so
// an edit shows in the next frame, and hands the next dirty ones to the
// workers. A chunk built before that is out of view or hidden stays dirty
// until it may show again (its rebuild would change no pixel). Returns the
// chunks that got new lists.
int ChunkRenderer_updateDirtyChunks(ChunkRenderer* r, const Entity* player);
// No chunk waits for a rebuild, but those that cannot show.
bool ChunkRenderer_allBuilt(const ChunkRenderer* r);
void ChunkRenderer_render(ChunkRenderer* r, const Entity* player, int pass);
void ChunkRenderer_tick(ChunkRenderer* r);
// 512, 128, 32 or 8 blocks for view distance 0 FAR .. 3 TINY: the far plane and the fog end.
float ChunkRenderer_viewDistanceBlocks(int32_t viewDistance);

void Chunk_init(Chunk* c, Level* level, int x0, int y0, int z0, int x1, int y1, int z1);
// Tessellates the chunk into compiler and compiles the face groups that can
// face a camera near (eyeX, eyeY, eyeZ) (every group when backFaces is false).
void Chunk_rebuild(Chunk* c, Tessellator* compiler, float eyeX, float eyeY, float eyeZ, bool backFaces);
// The face groups of a pass that can face the eye at (x, y, z) with `margin`
// blocks of slack.
unsigned Chunk_groupsFacing(const Chunk* c, int pass, float x, float y, float z, float margin);
// Compiles the lists from what a worker made.
void Chunk_upload(Chunk* c, const ChunkGeometry* g);
// Draws a pass. A chunk in buffers needs the arrays enabled and the quad
// indices bound (ChunkRenderer_render does that once for all).
void Chunk_render(const Chunk* c, int pass);
// A pass's quads in t sorted into direction groups: their planes and bounds
// measured, and only the groups that can face the eye kept (all without
// back-face culling), in their order. Returns the quads kept; groups gets the mask.
int Chunk_keepFacing(Tessellator* t, float planes[6], AABB* bounds, const float eye[3], bool backFaces,
                     unsigned* groups);
// The box the n vertices (x, y, z each) span; empty (x0 > x1) for none.
AABB Chunk_bounds(const float* positions, int vertices);
// The content box from the passes' bounds.
void Chunk_updateContent(Chunk* c);
// The box tested against the frustum and asked about: the content, or the
// whole chunk while it waits for a rebuild or has no quad.
const AABB* Chunk_cullBox(const Chunk* c);
void Chunk_setDirty(Chunk* c);
float Chunk_distanceSq(const Chunk* c, const Entity* player);

// > 0 when a sorts after b.
typedef int (*ChunkComparator)(const Chunk* a, const Chunk* b, const Entity* player);
int Chunk_compareDirtyOrder(const Chunk* a, const Chunk* b, const Entity* player);
int Chunk_compareDistance(const Chunk* a, const Chunk* b, const Entity* player);
// Stable merge sort of chunk pointers (insertion sort below 7 entries);
// scratch holds at least count entries.
void Sort_chunks(Chunk** array, int count, ChunkComparator cmp, const Entity* player, Chunk** scratch);
