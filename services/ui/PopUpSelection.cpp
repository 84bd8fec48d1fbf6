#include "services/ui/PopUpSelection.h"

#include "services/Preferences.h"

#include <QComboBox>

void storePopUpSelection(const QComboBox* popUp, const QString& key)
{
    if (!popUp || popUp->currentIndex() < 0)
        return;
    const QVariant customString = popUp->itemData(popUp->currentIndex(), popUpCustomStringRole);
    if (customString.typeId() != QMetaType::QString)
        return;
    Preferences::set(key, customString);
}
