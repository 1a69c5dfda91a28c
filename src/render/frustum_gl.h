// The view volume of what OpenGL is about to draw.
#pragma once

#include "mesh/frustum.h"

// Reads the projection and modelview matrices from OpenGL.
void Frustum_calculate(Frustum* f);
