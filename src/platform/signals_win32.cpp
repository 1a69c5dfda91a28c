// Ctrl-C, Ctrl-Break and closing the console window through a console control
// handler: it only sets a flag that the main loop reads.
#include "platform/signals.h"

#include "platform/win32_support.h"

#include <atomic>

static std::atomic<bool> quitFlag{false};

static BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: quitFlag.store(true); return TRUE;
    case CTRL_CLOSE_EVENT:
        // The system ends the process as soon as this returns: give the main
        // loop the few seconds it is allowed to close and save (exit ends us sooner).
        quitFlag.store(true);
        Sleep(4500);
        return TRUE;
    default: return FALSE;
    }
}

void Platform_installQuitSignals()
{
    static std::atomic<bool> installed{false};
    if (!installed.exchange(true)) SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool Platform_quitRequested()
{
    return quitFlag.load();
}
