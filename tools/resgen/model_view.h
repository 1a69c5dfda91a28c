// A small software renderer of the game's box models, for the contact sheet: shows
// each skin on its model as the game's model layout maps it.
#pragma once
#include "image.h"

enum ModelKind {
    kModelHumanoid,
    kModelZombie,
    kModelSkeleton,
    kModelCreeper,
    kModelPig,
    kModelSheep,
    kModelSpider,
    kModelArmouredZombie
};

// Draws the model in a three-quarter view (yaw in degrees, 0 = facing the viewer)
// into a size x size image. skin2 is the second layer (wool, armour) or null.
Image ModelView_draw(ModelKind kind, const Image& skin, const Image* skin2, double yawDegrees, int size);
