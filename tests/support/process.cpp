// The paths every test shares, the same on both builds.
#include "support/process.h"

std::string Test_binPath(const std::string& name)
{
#ifdef _WIN32
    return std::string(STONEWICK_BIN_DIR) + "/" + name + ".exe";
#else
    return std::string(STONEWICK_BIN_DIR) + "/" + name;
#endif
}

std::string Test_sourceDir()
{
    return STONEWICK_SOURCE_DIR;
}
