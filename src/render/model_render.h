// Drawing box models: each part compiled into a display list on its first
// draw, then placed at its pivot and turned by its pose; and the skins, loaded
// on first use.
#pragma once
#include <cstdint>

#include "mesh/models.h"

// Compiles the part on first use (the GL context must be current), then draws it.
void ModelPart_render(ModelPart* part);
// Every part of the model in order.
void Model_render(Model* model);

// A skin image loaded on its first bind. A missing or broken image is
// reported once (by the texture loader) and never tried again: the model is
// drawn untextured instead.
struct Skin {
    const char* path;
    uint32_t texture;
    uint8_t failed;
};

// Binds the skin's texture, or no texture when it cannot be loaded; false then.
bool Skin_bind(Skin* skin);
