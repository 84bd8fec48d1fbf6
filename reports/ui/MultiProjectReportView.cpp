/*
 * Decides which drags the canvas takes: only the first URL counts, and it must be a local file
 * with a report's extension.
 */
#include "reports/ui/MultiProjectReportView.h"

#include "reports/ReportDocument.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

MultiProjectReportView::MultiProjectReportView(QWidget* parent)
    : ReportAnalyserView(parent)
{
    setObjectName(QStringLiteral("MultiProjectReportView"));
}

std::optional<QString> MultiProjectReportView::droppedReportFile(const QMimeData* data) const
{
    if (!data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().front().isLocalFile())
        return std::nullopt;
    const QString path = data->urls().front().toLocalFile();
    // Case matters, and only the last extension is compared: "a.b.Qorlreport" passes,
    // "a.qorlreport" does not.
    if (QFileInfo(path).suffix() != QLatin1String(ReportDocument::fileExtension))
        return std::nullopt;
    return path;
}
