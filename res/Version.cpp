// The version data: 0.9.1.0, Chinese (PRC), Unicode.
#include "platform/ui/Resources.h"

#include <iterator>

namespace {
const VersionString kStrings[] = {
    {"Comments", ""},
    {"CompanyName", ""},
    {"FileDescription", "Melodeck "},
    {"FileVersion", "0.9.1.0"},
    {"InternalName", "Melodeck"},
    {"LegalCopyright", "(C) 2009 Melodeck"},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Melodeck.EXE"},
    {"PrivateBuild", ""},
    {"ProductName", "Melodeck 应用程序"},
    {"ProductVersion", "0.9.1.0"},
    {"SpecialBuild", ""},
};
const VersionRes kVersion = {{0, 9, 1, 0}, {0, 9, 1, 0}, 0x0804,
                             0x04B0,       kStrings,     std::size(kStrings)};
} // namespace

const VersionRes& res::Version() {
    return kVersion;
}
