#pragma once

#include <QObject>
#include <QStringList>

class SingleInstance;

// What later starts of the application hand to this one: their documents open and show as files opened from the
// desktop do (one already open comes to the front), a start without documents brings the front window forward.
// What arrives while launching is still running waits for its end. Main thread only.
class DocumentReception : public QObject {
    Q_OBJECT
public:
    explicit DocumentReception(SingleInstance& instance, QObject* parent = nullptr);

    // Launching has ended: what arrived meanwhile is handled now, and later arrivals at once.
    void launchingFinished();

private:
    void receive(const QStringList& paths);
    void handle(const QStringList& paths);

    bool m_launched = false;
    bool m_activationPending = false;
    QStringList m_pending;
};
