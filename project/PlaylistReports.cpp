/*
 * Keeps the paths of a playlist's reports, and the last one chosen, in the document's settings and
 * opens them in the window's report pane. A new path is stored only after the pane has opened it.
 * Restoring empties the stored list and sends each path through addReport again, so it runs once,
 * after the settings are read and a window exists.
 */
#include "project/PlaylistDocument.h"

#include "project/PlaylistDocumentWindow.h"
#include "project/ReportPane.h"

#include <QFileInfo>

namespace {

const QString reportsKey = QStringLiteral("reports");
const QString lastReportKey = QStringLiteral("lastReport");

// Accepts both forms a list of strings can have in a QVariant. A single entry of another type
// rejects the whole list, while an empty QVariantList passes.
bool isStringList(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return true;
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    for (const QVariant& entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return false;
    }
    return true;
}

} // namespace

// The result is a reference, so the empty pointer has to outlive the call; hence the static.
const std::shared_ptr<Timeline>& PlaylistDocument::timeline() const
{
    static const std::shared_ptr<Timeline> none;
    return none;
}

// The pane is fetched from the window on first need and kept. During closing none is fetched, but
// one already held is still returned, so callers must expect null.
QObject* PlaylistDocument::reportPane()
{
    if (!m_reportViewController && m_window && !m_isClosing)
        m_reportViewController = m_window->reportPane();
    return m_reportViewController.data();
}

void PlaylistDocument::addReport(const QString& path)
{
    const QVariant stored = settings().value(reportsKey);
    QStringList reports = isStringList(stored) ? stored.toStringList() : QStringList();
    if (reports.contains(path))
        return;
    auto* pane = dynamic_cast<ReportPane*>(reportPane());
    if (!pane || !pane->openReport(path))
        return;
    pane->appendReport(path);
    reports.append(path);
    changeSettings([&](QVariantMap& settings) { settings.insert(reportsKey, reports); });
    saveDocument();
}

void PlaylistDocument::removeReport(const QString& path)
{
    const QVariant stored = settings().value(reportsKey);
    if (!isStringList(stored))
        return;
    QStringList reports = stored.toStringList();
    reports.removeOne(path);
    changeSettings([&](QVariantMap& settings) { settings.insert(reportsKey, reports); });
    saveDocument();
}

void PlaylistDocument::setLastReport(const QString& path)
{
    changeSettings([&](QVariantMap& settings) { settings.insert(lastReportKey, path); });
    saveDocument();
}

void PlaylistDocument::forgetReports()
{
    changeSettings([](QVariantMap& settings) {
        settings.remove(reportsKey);
        settings.remove(lastReportKey);
    });
    saveDocument();
}

void PlaylistDocument::refreshReport()
{
    // Reads the held pane directly instead of calling reportPane(), so a refresh does not bring up
    // a pane that was never needed.
    if (auto* pane = dynamic_cast<ReportPane*>(m_reportViewController.data()))
        pane->reloadResults();
}

void PlaylistDocument::restoreReports()
{
    if (m_reportsRestored || !m_settingsRead || !m_window)
        return;
    // Set before the stored values are examined, so an unusable list is not tried again either.
    m_reportsRestored = true;
    const QVariantMap stored = settings();
    const QVariant last = stored.value(lastReportKey);
    const QVariant listed = stored.value(reportsKey);
    if (!isStringList(listed))
        return;
    const QStringList paths = listed.toStringList();
    // addReport ignores a path that is already listed, so with the old list in place no report
    // would open.
    changeSettings([](QVariantMap& settings) { settings.insert(reportsKey, QStringList()); });
    // Each report that opens again is listed and saved again; the files that are gone drop out.
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile())
            addReport(path);
    }
    // The last report is opened again after the loop, since the loop may have opened others after
    // it. A path missing from the stored list is ignored.
    if (last.typeId() != QMetaType::QString || !paths.contains(last.toString()))
        return;
    if (auto* pane = dynamic_cast<ReportPane*>(reportPane()))
        pane->openReport(last.toString());
}
