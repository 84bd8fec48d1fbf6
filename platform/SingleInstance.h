#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class InstanceBus;
class InstanceSocket;

// One running application per user session and instance key. The first process to start becomes the instance:
// it takes a name on the session bus where there is one, and listens on a local socket in the user's private
// runtime folder in every case (so that a start that sees no bus finds it too). A later start hands its documents
// to it and ends. The key keeps programs apart that must not meet (every test sets one of its own); the user's
// application has none. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `applicationId` is the reverse-domain name ("com.quorlane.Quorlane").
    SingleInstance(const QString& applicationId, const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Start {
        first, // this process is the instance now; documentsReceived brings the later starts' documents
        handedOver, // the running instance has `paths`: this process ends
        failed, // a running instance did not answer: `failure` says why
    };
    Start start(const QStringList& paths);
    // After a failed start the analyst chose to run beside the instance that does not answer: this process listens
    // for later starts in its place (the bus name stays the other's).
    void startAnyway();
    QString failure() const { return m_failure; }

    // The instance key of the environment (QUORLANE_INSTANCE_KEY), empty for the user's own application.
    static QString keyFromEnvironment();

signals:
    // Absolute paths of a later start; empty when it named none (it asks to be brought forward).
    void documentsReceived(const QStringList& paths);

private:
    QString m_applicationId;
    QString m_key;
    QString m_failure;
    InstanceBus* m_bus = nullptr;
    InstanceSocket* m_socket = nullptr;
};
