// The three calm pieces.
#include "resgen.h"
#include "synth_math.h"

std::vector<float> Music_compose(int piece)
{
    return std::vector<float>(44100 * 2, 0.0f);
}
