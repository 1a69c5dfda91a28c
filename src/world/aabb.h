// Axis-aligned boxes: block collision boxes, entity boxes, selection boxes.
#pragma once

struct AABB {
    float x0, y0, z0;   // minimum corner
    float x1, y1, z1;   // maximum corner
};
