#pragma once

#include <QString>

#include <Qt>

class QComboBox;

// The item-data role under which a pop-up item carries the text its selection stores.
inline constexpr int popUpCustomStringRole = Qt::UserRole;

// Stores the custom string of the pop-up's selected item under key; without a selection or without a custom
// string on the item nothing changes.
void storePopUpSelection(const QComboBox* popUp, const QString& key);
