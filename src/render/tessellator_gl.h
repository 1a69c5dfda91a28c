// Drawing tessellator batches with OpenGL client arrays.
#pragma once

#include "mesh/tessellator.h"

// The client-array draw and glNormal3f: installs both of the tessellator's hooks.
void Tessellator_installGl();

// The one batch for everything drawn immediately (the frame's extras, the sky
// and selection, screens, the HUD, the progress page). The chunk compiler
// keeps its own, so compiling never interrupts a batch being drawn.
Tessellator* Tessellator_shared();
