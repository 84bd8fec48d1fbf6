#pragma once

#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

// The titles of the alert's buttons, in order.
inline QStringList alertButtonTitles(const SkinnedAlert& alert)
{
    QStringList titles;
    for (const QPushButton* button : alert.alertButtons())
        titles << button->text();
    return titles;
}

// Whether an alert is on screen.
inline bool anAlertIsShown()
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* alert = qobject_cast<SkinnedAlert*>(widget); alert && alert->isVisible())
            return true;
    }
    return false;
}

// An alert that a test leaves open would block the run: five seconds (scaled as the tests' deadlines are) after it is
// shown it fails the test and is dismissed. Call it from a test responder.
inline void failIfLeftOpen(SkinnedAlert& alert)
{
    QTimer::singleShot(scaledMs(5000), &alert, [&alert] {
        if (alert.isVisible()) {
            ADD_FAILURE() << "alert left open: " << alert.text().toStdString();
            alert.dismiss();
        }
    });
}
