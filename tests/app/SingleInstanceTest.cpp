// The single-instance lock: one holder at a time, released with its holder, placed in the
// runtime folder or /tmp, never a file someone else planted, and handed across an exec
// only as the descriptor of that very lock.
#include "app/SingleInstance.h"

#include "TempFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempFolder;

namespace {

// Locks are taken and let go through CSingleInstance objects within one process, with
// XDG_RUNTIME_DIR pointing at a folder of the test's own. Scope decides who holds what: a lock
// ends with its object, so the inner blocks mark the moment of release. The last two tests cover
// the handover, in which PassOnExec puts a descriptor number into MELODECK_LOCK_FD and TakePassed
// reads it; no exec takes place, both ends are played here.
class SingleInstanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Copied, since the pointer from getenv may not survive the setenv below. m_had tells an
        // empty variable from one that was not set, so TearDown can restore either.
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
        // Both objects are in one process, so a lock that belongs to the process, such as fcntl's
        // F_SETLK, would not be refused here.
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
    // A relative folder is treated like none at all: it would name a different lock for each
    // working directory.
    setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    EXPECT_EQ(CSingleInstance::LockPath("Melodeck"), "/tmp/Melodeck-" + std::to_string(getuid()));
}

TEST_F(SingleInstanceTest, APlantedLinkOrForeignFileIsNotUsedButDoesNotStopTheProgram) {
    // The target does not exist, so opening through the link with O_CREAT would create it; its
    // absence afterwards is the proof.
    ASSERT_EQ(symlink((m_dir / "target").c_str(), (m_dir / "Melodeck").c_str()), 0);
    CSingleInstance linked;
    EXPECT_EQ(linked.Acquire("Melodeck"), CSingleInstance::kNoLock);
    struct stat st;
    EXPECT_NE(lstat((m_dir / "target").c_str(), &st), 0) << "the link was followed";

    // Only root can give a file to another user, so this part is skipped for anyone else.
    if (getuid() == 0) {
        testsupport::WriteFile(m_dir / "Foreign", "");
        ASSERT_EQ(chown((m_dir / "Foreign").c_str(), 4242, 4242), 0);
        CSingleInstance foreign;
        EXPECT_EQ(foreign.Acquire("Foreign"), CSingleInstance::kNoLock);
    }
}

TEST_F(SingleInstanceTest, APassedLockIsHeldThroughoutAndTakenOnce) {
    CSingleInstance command;
    ASSERT_EQ(command.Acquire("Melodeck"), CSingleInstance::kFirst);
    command.PassOnExec();
    const char* passed = std::getenv("MELODECK_LOCK_FD");
    ASSERT_NE(passed, nullptr);
    const int fd = std::atoi(passed);
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "the exec would drop the lock";
    {
        CSingleInstance player;
        ASSERT_TRUE(player.TakePassed("Melodeck"));
        EXPECT_EQ(std::getenv("MELODECK_LOCK_FD"), nullptr)
            << "programs it starts would inherit the variable";
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0)
            << "programs it starts would inherit the lock";
        CSingleInstance second;
        EXPECT_EQ(second.Acquire("Melodeck"), CSingleInstance::kAlreadyRunning);
        CSingleInstance again;
        EXPECT_FALSE(again.TakePassed("Melodeck"));
    }
    // The command object is still in scope, so kFirst here shows that the player's end alone
    // released the lock.
    CSingleInstance after;
    EXPECT_EQ(after.Acquire("Melodeck"), CSingleInstance::kFirst) << "the player let it go";
}

TEST_F(SingleInstanceTest, OnlyTheLockItselfIsTakenFromTheVariable) {
    const int other = open((m_dir / "other").c_str(), O_RDWR | O_CREAT, 0600);
    // Above the standard streams, so this descriptor is refused for the file it refers to and not
    // for its number.
    ASSERT_GE(other, 3);
    struct Case {
        std::string value;
        const char* why;
    } cases[] = {
        {std::to_string(other), "a descriptor of another file"},
        {"2", "a standard stream"},
        {"12x", "not a number"},
        {"", "empty"},
        {"99999", "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        setenv("MELODECK_LOCK_FD", c.value.c_str(), 1);
        CSingleInstance player;
        EXPECT_FALSE(player.TakePassed("Melodeck"));
        // The variable is removed even when its value is refused, and a normal Acquire still works
        // afterwards.
        EXPECT_EQ(std::getenv("MELODECK_LOCK_FD"), nullptr);
        EXPECT_EQ(player.Acquire("Melodeck"), CSingleInstance::kFirst);
    }
    // F_GETFD gives -1 for a closed descriptor.
    EXPECT_NE(fcntl(other, F_GETFD), -1) << "a descriptor not ours to close was closed";
    close(other);
}

} // namespace
