// Finding resources/ from the working directory or from the executable's own
// folder; the same on both builds (the folders come from platform/file.h).
#include "platform/resource_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"

static std::string folder = "resources";
static bool located;
static bool found;
static std::string tried;

static std::string executableFolder()
{
    char buf[4096];
    return Platform_executableFolder(buf, sizeof buf) ? std::string(buf) : std::string();
}

static std::string workingFolder()
{
    char buf[4096];
    return Platform_workingFolder(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// "a/b/../c" as "a/c", so the folders are named as a player would write them.
static std::string tidy(const std::string& path)
{
    // A Windows drive ("C:") stays in front; the names after it are tidied.
    std::string drive;
    if (path.size() >= 2 && path[1] == ':') drive = path.substr(0, 2);
    std::string out;
    size_t i = drive.size();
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
    return drive + (out.empty() ? "/" : out);
}

// Each folder is tried (and listed) once.
static bool tryFolder(const std::string& path, std::string* tidied)
{
    *tidied = tidy(path);
    if (("\n" + tried).find("\n" + *tidied + "\n") != std::string::npos) return false;
    tried += *tidied + "\n";
    return File_isFolder(tidied->c_str());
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
