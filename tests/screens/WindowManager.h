#pragma once

#include "tests/common/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// openbox for the whole run: frames (title bars, borders) and activation only exist with a window manager.
class WindowManager : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return;
        m_openbox.setProgram(QStringLiteral("openbox"));
        m_openbox.setArguments({ QStringLiteral("--sm-disable") });
        m_openbox.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_openbox.start();
        m_openbox.waitForStarted(5000);
        // Windows come once it owns the screen, when it answers the window manager's check (the desktops it keeps):
        // one mapped while it takes the screen is left unmapped.
        waitUntil([] {
            QProcess check;
            check.setStandardOutputFile(QProcess::nullDevice());
            check.setStandardErrorFile(QProcess::nullDevice());
            check.start(QStringLiteral("xdotool"), { QStringLiteral("get_num_desktops") });
            return check.waitForFinished(5000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0;
        });
    }
    void TearDown() override
    {
        if (m_openbox.state() == QProcess::NotRunning)
            return;
        m_openbox.terminate();
        m_openbox.waitForFinished(5000);
    }
    bool running() const { return m_openbox.state() == QProcess::Running; }

private:
    QProcess m_openbox;
};
