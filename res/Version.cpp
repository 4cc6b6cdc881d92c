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

// The application manifest, kept with the other resources although no Linux loader reads
// it: the program's assembly asks for the themed common controls.
const char* res::Manifest() {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <assemblyIdentity type="win32" name="Melodeck.Player" version="1.0.0.0" processorArchitecture="*"/>
  <dependency>
    <dependentAssembly>
      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls" version="6.0.0.0"
                        processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*"/>
    </dependentAssembly>
  </dependency>
</assembly>
)";
}
