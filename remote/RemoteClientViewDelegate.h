#pragma once

#include "remote/RemoteHighlight.h"

#include <QColor>
#include <QString>

#include <vector>

class QObject;
class RemoteClient;

// The project that follows another Mac's web hook: the client hands it every change in the sender's order, with
// the sender's times (counted from the start of the sender's current capture run). Main thread.
class RemoteClientViewDelegate {
public:
    virtual ~RemoteClientViewDelegate() = default;
    // The delegate's object: the client holds it weakly through it.
    virtual QObject* hostObject() = 0;
    virtual void startRemoteCapture() = 0;
    virtual void pauseRemoteCapture(RemoteClient& client) = 0;
    virtual void addRemoteHighlight(RemoteHighlight highlight) = 0;
    virtual void editRemoteHighlight(RemoteHighlight before, RemoteHighlight after) = 0;
    virtual void deleteRemoteHighlight(RemoteHighlight highlight) = 0;
    virtual void applyRemoteRowEdit(const QString& oldName, const QString& newName, const QColor& color) = 0;
    virtual void deleteRemoteRow(const QString& name) = 0;
    // The snapshot of the sender's current run, latest end first.
    virtual void addRemoteHighlights(std::vector<RemoteHighlight> highlights) = 0;
};
