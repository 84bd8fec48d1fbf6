#pragma once

#include "app/ui/GeneralConditionsViewController.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"

#include <memory>

// Settings for a test that starts the application delegate: the test's own defaults, the general conditions
// accepted and no update check at launch.
inline void useApplicationDefaults(const std::shared_ptr<UserDefaults>& defaults)
{
    endSharedDocumentController();
    UserDefaults::setStandardForTesting(defaults);
    Preferences::registerDefaults();
    Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion,
        qint64(GeneralConditionsViewController::currentVersion));
    Preferences::set(PreferenceIdentifier::General::autoUpdates, false);
}
