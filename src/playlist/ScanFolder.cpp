#include "playlist/PlayList.h"

#include "platform/file/Path.h"
#include "playlist/AsciiCase.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Names in the order a case-insensitive file system lists them: compared with letters upper-
// cased ("a.mp3" before "B.mp3", "_x" after "Z"), names that differ only in case by bytes.
bool NameBefore(const std::string& a, const std::string& b) {
    const auto folded = [](char x, char y) {
        return static_cast<unsigned char>(AsciiUpper(x)) <
               static_cast<unsigned char>(AsciiUpper(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded))
        return false;
    return a < b;
}

std::vector<std::string> SortedEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), NameBefore);
    return names;
}

} // namespace

void CPlayList::ScanFolder(const std::string& folder, const Hook& onFolderDone) {
    // Paths are built from the folder's absolute path: the process's working directory is
    // never changed, so a scanned removable disk is not kept busy. A folder that cannot be
    // read adds nothing.
    std::string base = AbsolutePath(folder, CurrentDirectory());
    if (!base.empty() && base.back() != '/')
        base += '/';
    for (const std::string& name : SortedEntries(base)) {
        std::string path = base + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            ScanFolder(path, onFolderDone);
            continue;
        }
        // Links to folders are not followed (a link to a parent would never end).
        if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        if (EndsWithIgnoringCase(path, "MP3"))
            AddTrack(path);
    }
    if (onFolderDone)
        onFolderDone();
}
