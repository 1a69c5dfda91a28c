// Finding resources/ from the working directory or from the executable's own
// folder (/proc/self/exe, so a copied or linked binary still finds its own).
#include "platform/resource_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static std::string folder = "resources";
static bool located;
static bool found;
static std::string tried;

static bool isFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static std::string executableFolder()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    buf[n] = '\0';
    char* slash = strrchr(buf, '/');
    if (!slash) return "";
    *slash = '\0';
    return buf[0] ? buf : "/";
}

static std::string workingFolder()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// "a/b/../c" as "a/c", so the folders are named as a player would write them.
static std::string tidy(const std::string& path)
{
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (!part.empty() && part != ".") {
            out += "/" + part;
        }
        i = j + 1;
    }
    return out.empty() ? "/" : out;
}

// Each folder is tried (and listed) once.
static bool tryFolder(const std::string& path, std::string* tidied)
{
    *tidied = tidy(path);
    if (("\n" + tried).find("\n" + *tidied + "\n") != std::string::npos) return false;
    tried += *tidied + "\n";
    return isFolder(*tidied);
}

bool Resources_locate(char* looked, size_t lookedSize)
{
    if (!located) {
        located = true;
        std::string here;
        found = tryFolder(workingFolder() + "/resources", &here);
        std::string exe = executableFolder();
        if (!found && !exe.empty()) {
            // bin/ or lib/stonewick/ of an install, a build's bin/ in the repository, or beside the program.
            const char* const beside[] = {"/../share/stonewick/resources", "/../../share/stonewick/resources",
                                          "/../../resources", "/resources"};
            for (const char* rel : beside) {
                std::string candidate;
                if (!tryFolder(exe + rel, &candidate)) continue;
                folder = candidate;
                found = true;
                break;
            }
        }
    }
    if (looked && lookedSize) snprintf(looked, lookedSize, "%s", tried.c_str());
    return found;
}

const char* Resources_folder()
{
    return folder.c_str();
}

const char* Resources_path(const char* path, char* buf, size_t size)
{
    static const char kPrefix[] = "resources/";
    if (folder == "resources" || strncmp(path, kPrefix, sizeof kPrefix - 1) != 0) return path;
    snprintf(buf, size, "%s/%s", folder.c_str(), path + sizeof kPrefix - 1);
    return buf;
}
