// Parts of a file's path, as every study file and sweep file names its folder. Pure; any thread.
#pragma once

#include <string>

// The folder part of a path: up to its last '/', "/" for a file at the root, "." when it has none.
std::string FolderOf(const std::string& strPath);
