#pragma once

#include "reports/ui/ReportAnalyserView.h"

#include <optional>

class QMimeData;

// The report canvas of a multi-project report: drawn and clicked as the plain one, it takes only report files
// ("Qorlreport", exactly: a drag that the drop would not take is refused already) and hands them to the document,
// which opens and lists them.
class MultiProjectReportView : public ReportAnalyserView {
    Q_OBJECT
public:
    explicit MultiProjectReportView(QWidget* parent = nullptr);

protected:
    std::optional<QString> droppedReportFile(const QMimeData* data) const override;
};
