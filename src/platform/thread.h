// Threads that nobody joins: started, then left to end on their own.
#pragma once

// Runs run(context) on a new thread and lets it go. Returns false when no
// thread could be made (run is then never called).
bool Thread_startDetached(void (*run)(void* context), void* context);
