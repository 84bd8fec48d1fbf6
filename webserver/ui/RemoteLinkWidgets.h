#pragma once

#include "platform/NotificationCenter.h"

#include <QString>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QObject;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The remote link panels' controls, named by their interface identifiers.
// A text label showing plain text; a selectable one can be copied from.
QLabel* remoteLinkLabel(QWidget* parent, const char* name, bool selectable = false);
// The panels' sentence on what the allow list trusts: a device's name is its own word.
QLabel* remoteLinkTrustNote(QWidget* parent);

// The status light, its text and the start/stop button in one row.
struct RemoteLinkStatusRow {
    QHBoxLayout* layout = nullptr;
    QLabel* image = nullptr;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
};
RemoteLinkStatusRow remoteLinkStatusRow(QWidget* parent, const QString& buttonTitle);

// Calls `refresh` on the main thread after every "QorlRemoteUpdateRemoteClients" while `receiver` lives, from
// whatever thread posted it.
ObserverToken observeRemoteClientUpdates(QObject* receiver, std::function<void()> refresh);
void postRemoteClientUpdates();

constexpr qint64 remoteLinkPublicAddressMaximumBytes = 4096;
// Asks the look-up named by the "QorlRemotePublicAddressURL" setting (an HTTPS address answering {"ip": "…"};
// empty, the default, asks nobody) for this machine's public address, and gives `found` a well-formed address on
// the main thread while `receiver` lives; nothing for any failure or an answer over 4 KiB. Plain HTTP only to
// this machine.
void lookUpPublicAddress(QObject* receiver, std::function<void(const QString& address)> found);

// Fills `info` with the port to connect to and `ips` with this computer's addresses, the public one added once it
// is looked up (`portComment` and `publicComment` are the texts' translator comments).
void remoteLinkShowAddresses(QObject* receiver, QLabel* info, QLabel* ips, int port, const char* portComment,
    const char* publicComment);

// The tables of the remote link's panels: whole rows selected, read only, columns named by their identifiers
// (kept as the header items' user data).
QTableWidget* remoteLinkTable(QWidget* parent, const char* name, const QStringList& identifiers, const QStringList& titles);
QTableWidgetItem* remoteLinkCell(const QString& text);
// Keeps the row's item, and with it the selection, when only its text changes.
void remoteLinkSetCell(QTableWidget* table, int row, int column, const QString& text);
