// SIGINT/SIGTERM handling: the handler only sets a flag that the main loop reads.
#include "platform/signals.h"

#include <atomic>
#include <csignal>

static volatile std::sig_atomic_t quitFlag = 0;

static void onQuitSignal(int)
{
    quitFlag = 1;
}

void Platform_installQuitSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool Platform_quitRequested()
{
    return quitFlag != 0;
}
