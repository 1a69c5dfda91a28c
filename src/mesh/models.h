// The box models of mobs and players: each model's boxes, and its pose for a
// moment of the walk cycle. Parts are kept in the order they are drawn.
#pragma once
#include <cstdint>

#include "mesh/model_part.h"

// What the mob renderer hands a model for one draw.
struct ModelPose {
    float time;       // walk-cycle phase
    float run;        // 0..1 walking amount
    float bob;        // ticks lived, for the idle sway
    float headYaw;    // degrees, relative to the body
    float headPitch;  // degrees
    float attack;     // arm swing 0..1 (zombie and skeleton)
};

enum { MODEL_MAX_PARTS = 11 };

struct Model;
typedef void (*ModelPoseFn)(Model* model, const ModelPose* pose);

struct Model {
    ModelPart parts[MODEL_MAX_PARTS];  // in drawing order
    int32_t partCount;
    ModelPoseFn pose;  // sets every part's angles for one draw
};

// Part indices. Humanoid layouts (players, zombies, skeletons, the armour).
enum { HUMANOID_HEAD, HUMANOID_BODY, HUMANOID_RIGHT_ARM, HUMANOID_LEFT_ARM, HUMANOID_RIGHT_LEG, HUMANOID_LEFT_LEG };
// The creeper draws its back legs first.
enum { CREEPER_HEAD, CREEPER_BODY, CREEPER_LEG2, CREEPER_LEG3, CREEPER_LEG0, CREEPER_LEG1 };
// Pigs and sheep (and the wool).
enum { QUADRUPED_HEAD, QUADRUPED_BODY, QUADRUPED_LEG0, QUADRUPED_LEG1, QUADRUPED_LEG2, QUADRUPED_LEG3 };
enum { SPIDER_HEAD, SPIDER_NECK, SPIDER_BODY, SPIDER_LEG0 };  // legs 0..7 follow in order

// Builders; each sets the model's pose hook.
void Model_buildHumanoid(Model* m);  // network players
void Model_buildZombie(Model* m);    // humanoid boxes, arms held forward
void Model_buildSkeleton(Model* m);
void Model_buildCreeper(Model* m);
void Model_buildQuadruped(Model* m, int32_t legHeight);  // the pig: 6
void Model_buildSheep(Model* m);
void Model_buildSheepWool(Model* m);
void Model_buildSpider(Model* m);
// Head, body and arms of the humanoid grown by 1; posed by copying from the
// mob's model (ArmourModel_copyPose), not by a hook of its own.
void Model_buildArmour(Model* m);
// The first-person arm: one mirrored arm box.
void Model_buildHand(ModelPart* part);

void Model_pose(Model* m, const ModelPose* pose);

void HumanoidModel_pose(Model* m, const ModelPose* p);
void ZombieModel_pose(Model* m, const ModelPose* p);
void CreeperModel_pose(Model* m, const ModelPose* p);
void QuadrupedModel_pose(Model* m, const ModelPose* p);
void SpiderModel_pose(Model* m, const ModelPose* p);

// The armour follows the mob's head and arms; only the worn pieces are visible.
void ArmourModel_copyPose(Model* armour, const Model* mob, bool helmet, bool body);
// The wool follows the sheep's head, body and legs.
void SheepWoolModel_copyPose(Model* wool, const Model* sheep);
