#include "capture/SystemVitals.h"

SystemVitals& SystemVitals::shared()
{
    static SystemVitals vitals;
    return vitals;
}

QStringList SystemVitals::captureFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_captureFiles;
}

void SystemVitals::appendCaptureFile(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_captureFiles.append(path);
}

void SystemVitals::removeCaptureFile(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_captureFiles.removeAll(path);
}
