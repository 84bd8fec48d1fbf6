#pragma once

#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// What the answered panel showed: the folder it opened in and the file types it listed.
struct SavePanelShown {
    QString folder;
    QStringList nameFilters;
};

// Answers the next save panel with `path` (a whole path, or a bare name the panel places in its folder), typed
// into its name field as the analyst would; `shown`, where given, gets what the panel showed. The name is typed once
// the panel has the keyboard: only then does the panel let go of the file it proposed and selected in its list,
// which would otherwise be what it returns. A panel of a later test is left alone.
inline void answerSavePanel(const QString& path, SavePanelShown* shown = nullptr)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    auto ticksWithoutKeyboard = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, path, shown, test, ticksWithoutKeyboard] {
        if (::testing::UnitTest::GetInstance()->current_test_info() != test) {
            timer->deleteLater();
            return;
        }
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!field)
                continue;
            // A window the system never activates is typed into after two seconds all the same.
            if (!dialog->isActiveWindow() && ++*ticksWithoutKeyboard < 40) {
                dialog->activateWindow();
                return;
            }
            field->setFocus(Qt::MouseFocusReason);
            if (shown)
                *shown = SavePanelShown { dialog->directory().absolutePath(), dialog->nameFilters() };
            field->setText(path);
            QTest::keyClick(field, Qt::Key_Return);
            timer->deleteLater();
            return;
        }
    });
    timer->start();
}

// Types `path` into the open panel on screen, as the analyst would, once it shows; false when none showed.
inline bool answerOpenPanel(const QString& path)
{
    QPointer<QFileDialog> dialog;
    waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget);
                found && found->isVisible() && found->acceptMode() == QFileDialog::AcceptOpen)
                dialog = found;
        return dialog != nullptr;
    });
    auto* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!field)
        return false;
    field->setFocus();
    field->setText(path);
    QTest::keyClick(field, Qt::Key_Return);
    return true;
}
