// Threads that nobody joins: started, then left to end on their own.
#pragma once

// Runs run(context) on a new thread and lets it go. Returns false when no
// thread could be made (run is then never called).
bool Thread_startDetached(void (*run)(void* context), void* context);

// The cores this process may run on (its CPU affinity), at least 1; the
// machine's count when the system does not say.
int Thread_usableCores();
