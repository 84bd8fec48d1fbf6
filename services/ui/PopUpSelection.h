#pragma once

#include <QString>
#include <QVariant>

#include <Qt>

class QComboBox;

// The item-data role under which a pop-up item carries the value its selection stores: a text, or an integer.
inline constexpr int popUpCustomStringRole = Qt::UserRole;

// Stores the custom string of the pop-up's selected item under key; without a selection or without a custom
// string on the item nothing changes.
void storePopUpSelection(const QComboBox* popUp, const QString& key);
// The same for an item carrying an integer.
void storePopUpIntegerSelection(const QComboBox* popUp, const QString& key);

// Appends an item titled `title` that carries `value`.
void addPopUpItem(QComboBox* popUp, const QString& title, const QVariant& value);
// Selects the item whose value is `value`, same kind and same content; selects nothing when none is.
void selectPopUpItem(QComboBox* popUp, const QVariant& value);
