// Where long operations (level generation) report their progress: the game
// wires it to the progress screen, a tool to a terminal bar, tests to nothing.
#pragma once

struct ProgressSink {
    void* context;
    void (*setTitle)(void* context, const char* title);
    void (*setText)(void* context, const char* text);
    void (*setPercent)(void* context, int percent);  // negative: no bar
};

// Each call does nothing when the sink or the hook is null.
void ProgressSink_setTitle(const ProgressSink* sink, const char* title);
void ProgressSink_setText(const ProgressSink* sink, const char* text);
void ProgressSink_setPercent(const ProgressSink* sink, int percent);
