// Where the resource files are. The game and the tools name them
// "resources/...", relative to the working directory; when that has no
// resources/ folder, the first one found beside the executable is used
// instead: the install's share/stonewick/resources, or the repository's
// resources/ seen from a build's bin/.
#pragma once
#include <cstddef>

// Looks for the folder once (later calls only report). True when one is
// found; otherwise `looked` lists, one per line, every folder tried.
bool Resources_locate(char* looked, size_t lookedSize);
// The folder in use ("resources" in the working directory, or a full path).
const char* Resources_folder();
// path itself, or, when it begins with "resources/" and the folder is
// elsewhere, the same file in that folder (written into buf).
const char* Resources_path(const char* path, char* buf, size_t size);
