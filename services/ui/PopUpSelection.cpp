/*
 * Keeps a value on each pop-up item and moves it between the selection and the preferences. The
 * store functions write only a value of their own kind, and selectPopUpItem() finds an item again
 * by the same distinction.
 */
#include "services/ui/PopUpSelection.h"

#include "services/Preferences.h"

#include <QComboBox>

namespace {
bool isIntegerPayload(const QVariant& value)
{
    const int kind = value.typeId();
    return kind == QMetaType::Int || kind == QMetaType::LongLong || kind == QMetaType::UInt
        || kind == QMetaType::ULongLong;
}
} // namespace

void storePopUpSelection(const QComboBox* popUp, const QString& key)
{
    if (!popUp || popUp->currentIndex() < 0)
        return;
    const QVariant customString = popUp->itemData(popUp->currentIndex(), popUpCustomStringRole);
    if (customString.typeId() != QMetaType::QString)
        return;
    Preferences::set(key, customString);
}

void storePopUpIntegerSelection(const QComboBox* popUp, const QString& key)
{
    if (!popUp || popUp->currentIndex() < 0)
        return;
    const QVariant customInt = popUp->itemData(popUp->currentIndex(), popUpCustomStringRole);
    if (!isIntegerPayload(customInt))
        return;
    // Whichever integer type the item carries, the preference is written as a qlonglong.
    Preferences::set(key, qlonglong(customInt.toLongLong()));
}

void addPopUpItem(QComboBox* popUp, const QString& title, const QVariant& value)
{
    popUp->addItem(title);
    // Adding the first item can make it current and signal the change before this line runs; a
    // store function called from that signal finds no value and writes nothing.
    popUp->setItemData(popUp->count() - 1, value, popUpCustomStringRole);
}

void selectPopUpItem(QComboBox* popUp, const QVariant& value)
{
    for (int index = 0; index < popUp->count(); ++index) {
        const QVariant item = popUp->itemData(index, popUpCustomStringRole);
        // Integers match across their types, so an int 5 equals a qlonglong 5, but 5 never matches
        // "5". The first match wins.
        const bool same = isIntegerPayload(item)
            ? isIntegerPayload(value) && item.toLongLong() == value.toLongLong()
            : item.typeId() == QMetaType::QString && value.typeId() == QMetaType::QString && item == value;
        if (same) {
            popUp->setCurrentIndex(index);
            return;
        }
    }
    popUp->setCurrentIndex(-1);
}
