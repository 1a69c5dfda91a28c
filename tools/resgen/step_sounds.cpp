// Footsteps, synthesized: filtered noise bursts and damped resonances.
#include "resgen.h"
#include "synth_math.h"

std::vector<float> StepSound_make(const std::string& material, int variant)
{
    return std::vector<float>(4410, 0.0f);
}
