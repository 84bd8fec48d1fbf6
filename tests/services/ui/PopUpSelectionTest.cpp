/*
 * Checks that a combo box choice is stored as the item's attached data, not its visible label, and
 * that an item without data or no selection leaves the setting alone.
 */
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/ui/PopUpSelection.h"
#include "tests/services/PreferencesTestSupport.h"

#include <QComboBox>

namespace {
using PopUpSelectionTest = PreferencesFixture;
}

TEST_F(PopUpSelectionTest, storesTheSelectedItemsCustomStringOnly)
{
    const QString key = PreferenceIdentifier::General::skin;
    QComboBox popUp;
    popUp.addItem(QStringLiteral("Hell"), QStringLiteral("Light"));
    popUp.addItem(QStringLiteral("Separator"));

    popUp.setCurrentIndex(0);
    storePopUpSelection(&popUp, key);
    EXPECT_EQ(Preferences::getString(key, QString()), QStringLiteral("Light"));

    // Neither item holds this value, so a write by either call below would show.
    Preferences::set(key, QStringLiteral("Dark"));
    popUp.setCurrentIndex(1);
    storePopUpSelection(&popUp, key);
    popUp.setCurrentIndex(-1);
    storePopUpSelection(&popUp, key);
    EXPECT_EQ(Preferences::getString(key, QString()), QStringLiteral("Dark"));
}
