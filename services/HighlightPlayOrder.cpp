#include "services/HighlightPlayOrder.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

bool HighlightPlayOrder::fromPreference()
{
    const QString order = Preferences::getString(PreferenceIdentifier::Playback::Sub::subVideoOrderPlay, QString());
    return order == QLatin1String("Highlight start time");
}
