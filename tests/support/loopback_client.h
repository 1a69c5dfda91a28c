// What a headless network client's game would have shown, written down by
// the hooks the client calls: errors, chat lines, level installs and the
// progress screen. Shared by the client's and the server's tests.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "entity/world_sim.h"
#include "net/network_client.h"
#include "world/level.h"

struct Shown {
    std::vector<std::pair<std::string, std::string>> errors;  // title, text
    int clientErrors = 0;
    int levelTicksEnabled = 0;
    std::vector<std::string> chat;
    int installs = 0;
    int blockSets = 0;  // set-block packets from the server
    std::string title, text;
    std::vector<int> percents;
};

// Hooks that write into shown.
inline NetworkHooks Loopback_hooks(Shown* shown)
{
    NetworkHooks h{};
    h.context = shown;
    h.showError = [](void* c, const char* title, const char* text) { ((Shown*)c)->errors.push_back({title, text}); };
    h.showClientError = [](void* c) { ((Shown*)c)->clientErrors++; };
    h.enableLevelTicks = [](void* c) { ((Shown*)c)->levelTicksEnabled++; };
    h.addChatLine = [](void* c, const char* text) { ((Shown*)c)->chat.push_back(text); };
    h.levelInstalled = [](void* c) { ((Shown*)c)->installs++; };
    h.blockSet = [](void* c, int, int, int, int) { ((Shown*)c)->blockSets++; };
    h.progress.context = shown;
    h.progress.setTitle = [](void* c, const char* t) { ((Shown*)c)->title = t; };
    h.progress.setText = [](void* c, const char* t) { ((Shown*)c)->text = t; };
    h.progress.setPercent = [](void* c, int p) { ((Shown*)c)->percents.push_back(p); };
    return h;
}

// A client attached to its world but connected to nothing: the test hands
// packets to it directly.
inline void Loopback_attachOnly(NetworkClient* client, WorldSim* world, Shown* shown)
{
    NetworkHooks h = Loopback_hooks(shown);
    NetworkClient_attach(client, world, &h);
    PlayerTable_clear(&client->table);
}
