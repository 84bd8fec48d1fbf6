/*
 * Asks the user about one waiting device and carries out the answer. The caller sets `client` and
 * either `remoteServer` or, through forWebHook, `webHook`, then calls viewDidLoad to fill the
 * labels. Each button leads to answer(), which updates the lists, authenticates or closes the
 * connection, takes the client off the waiting list, calls `answered` and closes the popup. Client
 * connection and servers are held weakly, so any of them may be gone by the time of the answer.
 */
#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"

#include "webserver/RemoteServer.h"
#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/WebHook.h"
#include "platform/Localized.h"
#include "remote/RemoteConnection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

RemoteServerIncomingConnectionPopOver::RemoteServerIncomingConnectionPopOver(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setObjectName(QStringLiteral("RemoteServerIncomingConnectionPopOver"));
    // Closing destroys the popup, so callers must not keep a plain pointer to it beyond an answer
    // or a click elsewhere.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    m_title = new QLabel(localized("Incoming Qorl Remote connection", "title of the incoming-connection popover"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title, 0, 0, 1, 2);
    layout->addWidget(new QLabel(localized("Device:", "label of the incoming device's name")), 1, 0);
    m_nameLabel = new QLabel;
    // The device chooses its own name, so it is never interpreted as rich text.
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    layout->addWidget(m_nameLabel, 1, 1);
    // A name is what the device says; the address is what the server saw.
    layout->addWidget(new QLabel(localized("Address:", "label of the incoming device's network address")), 2, 0);
    m_addressLabel = new QLabel;
    m_addressLabel->setObjectName(QStringLiteral("addressLabel"));
    m_addressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_addressLabel, 2, 1);
    // A name any peer can copy: that it is listed from elsewhere says nothing of this address.
    m_listedLabel = new QLabel(localized("This name is on the allow list from other addresses.",
        "note of the incoming-connection popover for a listed name from a new address"));
    m_listedLabel->setObjectName(QStringLiteral("listedElsewhereLabel"));
    // Stays hidden until viewDidLoad finds a client that is listed from other addresses.
    m_listedLabel->hide();
    layout->addWidget(m_listedLabel, 4, 0, 1, 2);
    m_rightsLabel = new QLabel(localized("Rights:", "label of the incoming device's rights"));
    layout->addWidget(m_rightsLabel, 3, 0);
    m_connectionType = new QComboBox;
    m_connectionType->setObjectName(QStringLiteral("connectionType"));
    // The items carry no data: chosenSecurity turns the title back into a level, so the titles
    // have to differ from one another.
    for (const auto security : remoteConnectionSecurityLevels())
        m_connectionType->addItem(remoteConnectionSecurityTitle(security));
    layout->addWidget(m_connectionType, 3, 1);

    auto* buttons = new QHBoxLayout;
    // The order here is the order of the buttons from left to right.
    const struct {
        const char* name;
        const char* title;
        Answer answer;
    } answers[] = {
        { "neverButton", "Never", Answer::never },
        { "noButton", "No", Answer::no },
        { "alwaysButton", "Always", Answer::always },
        { "yesButton", "Yes", Answer::yes },
    };
    for (const auto& each : answers) {
        auto* button = new QPushButton(localized(each.title, "answer to an incoming remote connection"));
        button->setObjectName(QString::fromLatin1(each.name));
        // The answer is captured by value, as `each` ends with the loop. The captured name hides
        // the method, hence `this->`.
        connect(button, &QPushButton::clicked, this, [this, answer = each.answer] { this->answer(answer); });
        buttons->addWidget(button);
        // Return accepts the device once; it does not list it.
        if (each.answer == Answer::yes)
            button->setDefault(true);
    }
    layout->addLayout(buttons, 5, 0, 1, 2);
}

// Reuses the whole panel and hides the rights, which the web hook path does not read. Setting
// `webHook` is what makes answer() take that path.
RemoteServerIncomingConnectionPopOver* RemoteServerIncomingConnectionPopOver::forWebHook(
    const std::shared_ptr<WebHook>& hook, QWidget* parent)
{
    auto* popover = new RemoteServerIncomingConnectionPopOver(parent);
    popover->setObjectName(QStringLiteral("WebHookIncomingConnectionPopOver"));
    popover->webHook = hook;
    popover->m_title->setText(localized("Incoming web hook connection", "title of the incoming-connection popover"));
    popover->m_rightsLabel->hide();
    popover->m_connectionType->hide();
    return popover;
}

void RemoteServerIncomingConnectionPopOver::answerWebHook(Answer answer, WebHook& hook)
{
    // A missing client and a connection that no longer exists both give null here and skip the
    // decision.
    const auto connection = client ? client->connection.lock() : nullptr;
    // A device that has left is neither listed nor denied, since nobody is there for the answer to
    // apply to.
    if (connection && connection->status() != RemoteConnectionStatus::disconnected) {
        switch (answer) {
        case Answer::yes:
        case Answer::always:
            // Listed, or the address added to the entry, first: "Always" lets it in from here from now on.
            if (answer == Answer::always) {
                WebHookWhiteBlackList::add({ 0, client->displayName, client->deviceID, true });
                WebHookWhiteBlackList::bindAddress(client->deviceID, client->address);
            }
            // Yes and Always both end here; Always differs only in the list entries written just
            // before.
            hook.sendAuthentication(connection, client->displayName, client->deviceID);
            break;
        case Answer::never:
        case Answer::no:
            // No and Never both close the connection; Never also records the device, so the test
            // below singles it out.
            connection->close();
            if (answer == Answer::never)
                WebHookWhiteBlackList::add({ 0, client->displayName, client->deviceID, false });
            break;
        }
    }
    // Runs even when the connection is gone, so a departed device does not stay in the queue. The
    // update is posted only if an entry was really removed.
    if (client && hook.removeIncomingConnection(*client))
        hook.postIncomingClients();
}

// Shows `client` as it is at the moment of the call, so it has to run after `client` is set and
// again if it is replaced. Without a client, both name and address read "Unknown".
void RemoteServerIncomingConnectionPopOver::viewDidLoad()
{
    m_nameLabel->setText(client ? client->shownName() : localized("Unknown", "Unknown name for item"));
    m_listedLabel->setVisible(client && client->listedFromOtherAddresses);
    m_addressLabel->setText(client && !client->address.isEmpty() ? client->address
                                                                 : localized("Unknown", "Unknown name for item"));
}

// With nothing selected the index is -1, and the device gets viewing rights only.
RemoteConnectionSecurity RemoteServerIncomingConnectionPopOver::chosenSecurity() const
{
    return m_connectionType->currentIndex() < 0 ? RemoteConnectionSecurity::view
                                                 : remoteConnectionSecurityFromTitle(m_connectionType->currentText());
}

// A live web hook takes precedence over a server. If both are gone no decision is carried out, but
// `answered` still runs and the popup still closes.
void RemoteServerIncomingConnectionPopOver::answer(Answer answer)
{
    if (const auto hook = webHook.lock()) {
        answerWebHook(answer, *hook);
    } else if (const auto server = remoteServer.lock()) {
        const auto connection = client ? client->connection.lock() : nullptr;
        if (connection && connection->status() != RemoteConnectionStatus::disconnected) {
            const RemoteConnectionSecurity security = chosenSecurity();
            switch (answer) {
            // Listing comes first and then falls through, so Always does all that Yes does, with
            // the same rights.
            case Answer::always:
                // Listed, or the address added to the entry: from here it is let in unasked from now on.
                RemoteServerWhiteBlackList::add(client->displayName, client->deviceID, security, true);
                RemoteServerWhiteBlackList::bindAddress(client->deviceID, client->address);
                [[fallthrough]];
            case Answer::yes:
                server->authenticate(connection, client->displayName, client->deviceID, client->deviceType, security);
                break;
            case Answer::never:
                // Denies future connections and then falls through to close the present one, just
                // as No does.
                RemoteServerWhiteBlackList::add(
                    client->displayName, client->deviceID, RemoteConnectionSecurity::viewAndHighlight, false);
                [[fallthrough]];
            case Answer::no:
                connection->close();
                break;
            }
        }
        // Outside the status test, so that a device that disconnected while the question was open
        // also leaves the queue.
        if (client && server->removeIncomingConnection(*client))
            server->postIncomingClients();
    }
    // Called before close(), while the popup and its `client` are intact. If the callback closes
    // the popup itself, the object still lasts until the event loop runs, so the close() below has
    // a valid target. A click elsewhere does not come through here.
    if (answered)
        answered();
    close();
}
