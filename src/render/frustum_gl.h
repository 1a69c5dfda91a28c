// The view volume of what OpenGL is about to draw, and the eye it is seen from.
#pragma once

#include "mesh/frustum.h"

// Reads the projection and modelview matrices from OpenGL.
void Frustum_calculate(Frustum* f);
// The camera of the current model-view matrix, in the coordinates it maps
// from (so the walking bob and the hurt tilt are in it).
void Frustum_eyeFromModelView(float eye[3]);
