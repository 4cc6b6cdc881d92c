// The single-instance lock: one holder at a time, released with its holder, placed in the
// runtime folder or /tmp, and never a file someone else planted.
#include "app/SingleInstance.h"

#include "TempFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempFolder;

namespace {

class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_old = old ? old : "";
        m_had = old != nullptr;
        setenv("XDG_RUNTIME_DIR", m_dir.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_had)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    TempFolder m_dir;
    std::string m_old;
    bool m_had = false;
};

TEST_F(SingleInstanceTest, OneHolderAtATimeUntilItGoes) {
    {
        CSingleInstance first;
        EXPECT_EQ(first.Acquire("Melodeck"), CSingleInstance::kFirst);
        EXPECT_EQ(first.Path(), m_dir / "Melodeck");
        CSingleInstance second;
        EXPECT_EQ(second.Acquire("Melodeck"), CSingleInstance::kAlreadyRunning);
        CSingleInstance other;
        EXPECT_EQ(other.Acquire("Other"), CSingleInstance::kFirst);
    }
    CSingleInstance again;
    EXPECT_EQ(again.Acquire("Melodeck"), CSingleInstance::kFirst);
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderTheLockIsInTmpWithTheUserId) {
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(CSingleInstance::LockPath("Melodeck"), "/tmp/Melodeck-" + std::to_string(getuid()));
    setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_EQ(CSingleInstance::LockPath("Melodeck"), "/tmp/Melodeck-" + std::to_string(getuid()));
}

TEST_F(SingleInstanceTest, APlantedLinkOrForeignFileIsNotUsedButDoesNotStopTheProgram) {
    ASSERT_EQ(symlink((m_dir / "target").c_str(), (m_dir / "Melodeck").c_str()), 0);
    CSingleInstance linked;
    EXPECT_EQ(linked.Acquire("Melodeck"), CSingleInstance::kNoLock);
    struct stat st;
    EXPECT_NE(lstat((m_dir / "target").c_str(), &st), 0) << "the link was followed";

    if (getuid() == 0) {
        testsupport::WriteFile(m_dir / "Foreign", "");
        ASSERT_EQ(chown((m_dir / "Foreign").c_str(), 4242, 4242), 0);
        CSingleInstance foreign;
        EXPECT_EQ(foreign.Acquire("Foreign"), CSingleInstance::kNoLock);
    }
}

} // namespace
