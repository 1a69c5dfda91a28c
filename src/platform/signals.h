// Turns SIGINT and SIGTERM into a polite request to quit, so the game closes
// through its normal shutdown (and saves) instead of dying on the spot.
#pragma once

// Installs the handlers; safe to call more than once.
void Platform_installQuitSignals();
// True once SIGINT or SIGTERM has arrived.
bool Platform_quitRequested();
