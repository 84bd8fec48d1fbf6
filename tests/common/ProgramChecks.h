#pragma once

#include "app/ui/GeneralConditionsViewController.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QString>

#include <cstdio>
#include <memory>

// For test programs with a main of their own (an application's kind of start): checks counted into the exit code,
// and the settings of a user who has launched before.
inline int& programFailures()
{
    static int failures = 0;
    return failures;
}

inline void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++programFailures();
    }
}

// Settings in `path` with the general conditions accepted and no update check leaving the machine.
inline void useReturningUserDefaults(const QString& path)
{
    UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(path));
    Preferences::registerDefaults();
    Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
    Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion,
        qint64(GeneralConditionsViewController::currentVersion));
}
