#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// Tells when a folder is moved or renamed, and where it went. The desktop has no file coordination, so the folder is
// held open and the kernel's file notifications report moves of it; the new path is the one the open folder now
// resolves to. Main thread.
class PackageMoveWatcher : public QObject {
    Q_OBJECT
public:
    explicit PackageMoveWatcher(QObject* parent = nullptr);
    ~PackageMoveWatcher() override;

    // Watches `path` from now on; an empty path stops watching.
    void watch(const QString& path);
    QString watchedPath() const { return m_path; }
    // Reads the notifications the kernel has already sent, now: a move tells `moved` before this returns.
    void readEvents();

signals:
    void moved(const QString& newPath);

private:
    void stop();

    QString m_path;
    int m_notifications = -1;
    int m_folder = -1;
    QSocketNotifier* m_notifier = nullptr;
};
