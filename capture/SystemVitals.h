#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// The shared system-vitals record: the files being recorded right now, which the capture disk's watch looks at.
class SystemVitals {
public:
    static SystemVitals& shared();

    QStringList captureFiles() const;
    void appendCaptureFile(const QString& path);
    // Removes every entry equal to `path`.
    void removeCaptureFile(const QString& path);

private:
    mutable std::mutex m_mutex;
    QStringList m_captureFiles;
};
