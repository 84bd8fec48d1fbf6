#include "platform/TerminationCleanup.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// A process ended by SIGTERM removes the half-written files it registered, keeps those it let go, and still ends by
// the signal.
TEST(TerminationCleanup, aTerminatedProcessLeavesNoHalfWrittenFile)
{
    QTemporaryDir folder;
    const QString unfinished = QDir(folder.path()).filePath(".clip.mp4.host-1-1.quorlane-export");
    const QString committed = QDir(folder.path()).filePath("clip.mp4");
    ASSERT_TRUE(writeTestFile(unfinished, "part"));
    ASSERT_TRUE(writeTestFile(committed, "whole"));

    // Registered here, so that the child, a copy of this threaded process, only installs and is signalled.
    TerminationCleanup::add(committed);
    TerminationCleanup::remove(committed);
    TerminationCleanup::add(unfinished);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminationCleanup::install();
        ::raise(SIGTERM);
        ::_exit(0); // not reached
    }
    TerminationCleanup::remove(unfinished);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_TRUE(QFileInfo::exists(committed));
}

// While the application saves first, a signal only wakes it; should it not end within the deadline (hung), the
// handler ends it by the signal all the same, its half-written files removed.
TEST(TerminationCleanup, aProcessThatDoesNotEndInTimeIsEndedWithoutItsHalfWrittenFiles)
{
    QTemporaryDir folder;
    const QString unfinished = QDir(folder.path()).filePath(".timeline.json.host-1-1.quorlane-save");
    ASSERT_TRUE(writeTestFile(unfinished, "part"));
    TerminationCleanup::add(unfinished);
    int woken[2];
    ASSERT_EQ(::pipe(woken), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminationCleanup::install();
        const int descriptor = TerminationCleanup::deferEnding(1);
        ::raise(SIGTERM);
        // The signal woke the main thread, which tells the test, and hangs.
        char byte = 0;
        if (descriptor < 0 || ::read(descriptor, &byte, 1) != 1 || TerminationCleanup::pendingSignal() != SIGTERM)
            ::_exit(2);
        (void)!::write(woken[1], &byte, 1);
        for (;;)
            ::pause();
    }
    TerminationCleanup::remove(unfinished);
    ::close(woken[1]);
    char byte = 0;
    EXPECT_EQ(::read(woken[0], &byte, 1), 1) << "the signal did not wake the process";
    ::close(woken[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_FALSE(QFileInfo::exists(unfinished));
}
