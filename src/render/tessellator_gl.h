// Drawing tessellator batches with OpenGL client arrays.
#pragma once

#include "mesh/tessellator.h"

// The client-array draw and glNormal3f: installs both of the tessellator's hooks.
void Tessellator_installGl();
