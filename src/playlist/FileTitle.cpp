/*
 * Cuts off the folder before looking for the dot, so "a.b/c" gives "c".
 */
#include "playlist/FileTitle.h"

std::string FileTitle(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}
