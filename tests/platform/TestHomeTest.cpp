// The home folder each test run has of its own (prepareTestEnvironment): a second run of the same program at once
// gets another, so that the two never take each other's settings and data.
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

constexpr const char* homeBesideVariable = "QUORLANE_TEST_HOME_BESIDE";

} // namespace

// Run by the test below as the second run, with the first run's home named.
TEST(TestHome, IsNotTheHomeOfTheRunBeside)
{
    const QString beside = qEnvironmentVariable(homeBesideVariable);
    if (beside.isEmpty())
        GTEST_SKIP() << "only as the second run of ASecondRunAtOnceHasAHomeOfItsOwn";
    EXPECT_NE(qEnvironmentVariable("HOME").toStdString(), beside.toStdString());
}

TEST(TestHome, ASecondRunAtOnceHasAHomeOfItsOwn)
{
    QProcess second;
    QProcessEnvironment environment = childTestEnvironment();
    environment.insert(QString::fromLatin1(homeBesideVariable), qEnvironmentVariable("HOME"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=TestHome.IsNotTheHomeOfTheRunBeside"), QStringLiteral("--gtest_brief=1") });
    ASSERT_TRUE(second.waitForFinished(scaledMs(60000)));
    const QByteArray output = second.readAll();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
}
