#pragma once

#include "app/ui/SkinnedAlert.h"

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

// An alert that a test leaves open would block the run: five seconds after it is shown it fails the test and is
// dismissed. Call it from a test responder.
inline void failIfLeftOpen(SkinnedAlert& alert)
{
    QTimer::singleShot(5000, &alert, [&alert] {
        if (alert.isVisible()) {
            ADD_FAILURE() << "alert left open: " << alert.text().toStdString();
            alert.dismiss();
        }
    });
}
