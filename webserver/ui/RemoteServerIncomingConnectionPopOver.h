#pragma once

#include "webserver/RemoteServerIncomingConnection.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class RemoteServer;
class WebHook;

// The question about one device waiting at a remote server: its name and the address it connects from, the rights to give it (the five levels by
// their titles) and the four answers. Yes accepts for this run of the server, Always also puts the device (or this
// address of a listed one) on the allow list, No declines once, Never also puts it on the deny list. The name is
// shown on one line, escaped; a listed name from a new address says so. A device that left before the answer changes no list. Every answer
// takes the device off the waiting list, announces the next waiting device and calls `answered`. A transient
// popup: it closes when the analyst clicks elsewhere. Made for a web hook, it asks about a waiting Mac: no rights,
// and the web hook's own answer and lists. Main thread.
class RemoteServerIncomingConnectionPopOver : public QFrame {
    Q_OBJECT
public:
    enum class Answer { yes, no, never, always };

    explicit RemoteServerIncomingConnectionPopOver(QWidget* parent = nullptr);
    // The question about a Mac waiting at `hook`.
    static RemoteServerIncomingConnectionPopOver* forWebHook(
        const std::shared_ptr<WebHook>& hook, QWidget* parent = nullptr);

    std::optional<RemoteServerIncomingConnection> client;
    std::weak_ptr<RemoteServer> remoteServer;
    std::weak_ptr<WebHook> webHook;
    // The project window's follow-up: stop flashing, close the popover, show the new status.
    std::function<void()> answered;

    // Fills the name label from `client`.
    void viewDidLoad();
    void answer(Answer answer);

    // The rights chosen in the pop-up; a title that names no level gives the fewest rights.
    RemoteConnectionSecurity chosenSecurity() const;
    QComboBox* connectionType() const { return m_connectionType; }
    QLabel* nameLabel() const { return m_nameLabel; }
    QLabel* addressLabel() const { return m_addressLabel; }
    QLabel* listedElsewhereLabel() const { return m_listedLabel; }

private:
    void answerWebHook(Answer answer, WebHook& hook);

    QLabel* m_title = nullptr;
    QLabel* m_rightsLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLabel* m_listedLabel = nullptr;
    QComboBox* m_connectionType = nullptr;
};
