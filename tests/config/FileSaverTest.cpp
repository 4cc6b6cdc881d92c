// Saving on a thread of its own: what lands on disk, what is reported, and that nothing
// handed over is lost when the saver goes.
#include "platform/file/FileSaver.h"
#include "TempFolder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

using testsupport::ReadFile;
using testsupport::TempFolder;

namespace {

struct Reports {
    std::mutex lock;
    std::map<std::string, int> last; // path -> error of its last save
    int count = 0;
    CFileSaver::Report Hook() {
        return [this](const std::string& path, int error) {
            std::lock_guard<std::mutex> hold(lock);
            last[path] = error;
            ++count;
        };
    }
};

TEST(FileSaver, TheLastSaveOfEachFileLandsAndFinishWaitsForIt) {
    TempFolder dir;
    Reports reports;
    CFileSaver saver(reports.Hook());
    const std::string a = dir / "config.cfg", b = dir / "session.m3u8";
    for (int i = 0; i < 200; ++i) {
        saver.Save(a, "a" + std::to_string(i));
        saver.Save(b, std::string(size_t(i) * 100, 'b'));
    }
    saver.Finish();
    EXPECT_EQ(ReadFile(a), "a199");
    EXPECT_EQ(ReadFile(b), std::string(19900, 'b'));
    std::lock_guard<std::mutex> hold(reports.lock);
    EXPECT_EQ(reports.last[a], 0);
    EXPECT_EQ(reports.last[b], 0);
    // Saves still waiting were replaced, not all written one after another; at least the
    // last of each file was.
    EXPECT_GE(reports.count, 2);
    EXPECT_LE(reports.count, 400);
}

TEST(FileSaver, SavesHandedOverBeforeTheSaverGoesAreWritten) {
    TempFolder dir;
    {
        CFileSaver saver;
        for (int i = 0; i < 20; ++i)
            saver.Save(dir / ("f" + std::to_string(i)), "data " + std::to_string(i));
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ReadFile(dir / ("f" + std::to_string(i))), "data " + std::to_string(i)) << i;
}

TEST(FileSaver, AFailedSaveIsReportedWithItsErrorAndTheNextSaveStillLands) {
    TempFolder dir;
    Reports reports;
    const std::string missing = dir / "no/such/folder/config.cfg";
    const std::string folder = dir / "session.m3u8"; // a folder is never written over
    const std::string fine = dir / "config.cfg";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    {
        CFileSaver saver(reports.Hook());
        saver.Save(missing, "new");
        saver.Save(folder, "new");
        saver.Save(fine, "new");
    }
    EXPECT_EQ(reports.last[missing], ENOENT);
    EXPECT_NE(reports.last[folder], 0);
    struct stat st;
    EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_EQ(reports.last[fine], 0);
    EXPECT_EQ(ReadFile(fine), "new");
}

} // namespace
