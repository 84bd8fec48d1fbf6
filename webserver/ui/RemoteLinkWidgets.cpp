/*
 * Supplies the building blocks that remote link panels share: labels, the status row, read-only
 * tables, the client-update notification and the address display. The widget helpers create
 * children of the given parent and leave placing them to the caller. Client updates may be posted
 * from any thread and are moved to the main thread before a panel refreshes.
 * remoteLinkShowAddresses writes the local addresses at once and lets lookUpPublicAddress add the
 * public one later, provided the label has not changed meanwhile.
 */
#include "webserver/ui/RemoteLinkWidgets.h"

#include "webserver/PublicAddressAnswer.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

QLabel* remoteLinkLabel(QWidget* parent, const char* name, bool selectable)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Names sent by other devices can end up in such labels; as plain text, any markup in them is
    // shown literally.
    label->setTextFormat(Qt::PlainText);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel* remoteLinkTrustNote(QWidget* parent)
{
    QLabel* label = remoteLinkLabel(parent, "allowListTrustNote");
    label->setWordWrap(true);
    label->setText(localized("The allow list trusts the name a device gives, which another device can copy: a listed "
                             "device is let in unasked only from a network address it was let in from before, and "
                             "you are asked about it from any other.",
        "note of the remote link panels on the allow list"));
    return label;
}

// The widgets belong to `parent`, but the layout has no owner until the caller adds it to another
// layout. The text takes the spare width, which keeps the button at the far end.
RemoteLinkStatusRow remoteLinkStatusRow(QWidget* parent, const QString& buttonTitle)
{
    RemoteLinkStatusRow row;
    row.layout = new QHBoxLayout;
    row.image = remoteLinkLabel(parent, "statusImage");
    row.layout->addWidget(row.image);
    row.label = remoteLinkLabel(parent, "statusLabel");
    row.layout->addWidget(row.label, 1);
    row.button = new QPushButton(buttonTitle, parent);
    row.button->setObjectName(QStringLiteral("startStopButton"));
    row.layout->addWidget(row.button);
    return row;
}

// The guard only silences the callback once `receiver` is gone. The registration is a separate
// matter: RemoteServerView gives its token back in its destructor.
ObserverToken observeRemoteClientUpdates(QObject* receiver, std::function<void()> refresh)
{
    QPointer<QObject> guard(receiver);
    return NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients),
        nullptr, NotificationCenter::Delivery::PostingThread, [guard, refresh = std::move(refresh)](const Notification&) {
            // The guard is tested inside the main-thread call, not on the posting thread, because
            // the receiver can be destroyed between the two.
            runOnMain([guard, refresh] {
                if (guard)
                    refresh();
            });
        });
}

void postRemoteClientUpdates()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
}

// `identifiers` and `titles` pair up by position and must be equally long: setting the titles
// creates the header items that the loop then writes the identifiers into.
QTableWidget* remoteLinkTable(QWidget* parent, const char* name, const QStringList& identifiers,
    const QStringList& titles)
{
    auto* table = new QTableWidget(0, int(identifiers.size()), parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setHorizontalHeaderLabels(titles);
    for (int column = 0; column < identifiers.size(); ++column)
        table->horizontalHeaderItem(column)->setData(Qt::UserRole, identifiers[column]);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setVisible(false);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QTableWidgetItem* remoteLinkCell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// Keeps the row's item, and with it the selection, when only its text changes.
void remoteLinkSetCell(QTableWidget* table, int row, int column, const QString& text)
{
    // Rows just added by setRowCount have no items yet, so the first write to a cell creates one.
    if (auto* item = table->item(row, column))
        item->setText(text);
    else
        table->setItem(row, column, remoteLinkCell(text));
}

void lookUpPublicAddress(QObject* receiver, std::function<void(const QString& address)> found)
{
    const QVariant setting = Preferences::get(
        QString::fromLatin1(PreferenceIdentifier::QorlRemote::QorlRemotePublicAddressURL), QString());
    // A setting of another type than text counts as empty and ends at the test below.
    const QUrl url(setting.typeId() == QMetaType::QString ? setting.toString() : QString());
    // QHostAddress parses numeric addresses and resolves no names, so plain HTTP needs a loopback
    // address written as a number; a host name there is refused.
    const bool local = QHostAddress(url.host()).isLoopback();
    if (!url.isValid() || url.host().isEmpty() || !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && local)))
        return;
    // The manager is a child of `receiver` and the reply a child of the manager. Destroying the
    // receiver therefore ends the request, and `found` is not called afterwards.
    auto* manager = new QNetworkAccessManager(receiver);
    QNetworkRequest request(url);
    request.setTransferTimeout(60000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = manager->get(request);
    // Shared by both handlers below, which each append to it.
    auto body = std::make_shared<QByteArray>();
    // Reads at most one byte beyond the limit, enough to tell "too long" from "exactly full". With
    // 4000 bytes held it asks for up to 97 more; reaching 4097 exceeds 4096 and aborts, which ends
    // in the finished handler with an error.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] {
        *body += reply->read(remoteLinkPublicAddressMaximumBytes + 1 - body->size());
        if (body->size() > remoteLinkPublicAddressMaximumBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, manager, [manager, reply, body, found = std::move(found)] {
        *body += reply->read(remoteLinkPublicAddressMaximumBytes + 1 - body->size());
        const bool answered = reply->error() == QNetworkReply::NoError
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
            && body->size() <= remoteLinkPublicAddressMaximumBytes;
        // Placed before the early return so that the manager goes after a failure as well.
        // Deletion waits for the event loop, so using the reply in this handler is still valid.
        manager->deleteLater();
        if (!answered)
            return;
        // Only an address is shown, in its own spelling, whatever else the answer holds.
        if (const auto address = publicAddressFromAnswer(*body))
            found(*address);
    });
}

void remoteLinkShowAddresses(QObject* receiver, QLabel* info, QLabel* ips, int port, const char* portComment,
    const char* publicComment)
{
    info->setText(localized("You can manually connect to one of the following IP's on port %1:", portComment)
                      .arg(QString::number(port)));
    // Only addresses a device can reach: the servers listen on IPv4.
    const QString addresses = localIPAddresses(true).join(QLatin1Char('\n'));
    ips->setText(addresses);
    QPointer<QLabel> label(ips);
    const QString publicTitle = localized("WAN", publicComment);
    // The label's text doubles as the mark of which start the answer belongs to. Once the public
    // line is appended the text no longer equals `addresses`, so a second answer adds nothing; a
    // label cleared by a stop does not match either.
    lookUpPublicAddress(receiver, [label, addresses, publicTitle](const QString& address) {
        // A late answer to an earlier start stays out.
        if (label && label->text() == addresses)
            label->setText(addresses + QLatin1Char('\n') + publicTitle + QStringLiteral(": ") + address);
    });
}
