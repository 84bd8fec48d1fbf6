#pragma once

#include "reports/ui/DefaultReportViewController.h"

#include "project/MultiProjectReportDocument.h"

#include <QPointer>

#include <memory>
#include <vector>

class MultiProjectReportDocument;
class QLabel;
class QProgressBar;
class ReportTimeline;

// The report panel of a multi-project report: the document's report files as tabs, the selected one read-only
// over the enabled, loaded projects, under a loading overlay while projects load. Main thread only.
class MultiProjectReportsMainViewController : public DefaultReportViewController {
    Q_OBJECT
public:
    explicit MultiProjectReportsMainViewController(MultiProjectReportDocument* document, QWidget* parent = nullptr);
    ~MultiProjectReportsMainViewController() override;

    MultiProjectReportDocument* document() const { return m_document.data(); }
    void setDocument(MultiProjectReportDocument* document);
    ReportDocumentProtocol* reportDocument() const override;

    // The document's list.
    const QStringList& reports() const override;
    bool loadReport(const QString& path) override;
    // The document lists the file itself: the tabs follow.
    void appendReport(const QString& path) override;
    // Removes that tab's entry only; when it was shown (and no other tab shows it) the first report left is shown.
    void closeReport(int index) override;
    void closeAllReports() override;
    // The selected report computed again over the projects as they are now.
    void reloadSelectedReport();
    // Every project has loaded: the shown report, read while they loaded, is computed over them in place (its file
    // is read and the report drawn anew only when the file changed since).
    void showLoadedProjects();
    // The data set over the document's projects, kept while the list holds the same projects: what it read of
    // their rows serves the next computation. A project counts in it once its rows were read in a turn of their
    // own (readLoadedProjects).
    std::shared_ptr<ReportTimeline> projectsSource();
    // Projects finished loading: their rows are read into the data set one project a turn, so that the loads
    // that end together never hold the main loop for all of them; the shown report is computed once all are in.
    void readLoadedProjects();
    // Whether loaded projects wait for their rows to be read.
    bool readingProjects() const;
    void reloadResults() override { reloadSelectedReport(); }
    void documentWillClose() override;
    void revealPanel() override { }

    // --- the loading overlay
    void showLoading();
    void hideLoading();
    bool isLoading() const { return m_isLoading; }
    QWidget* loadingView() const { return m_loadingView; }
    QString loadingMessage() const;
    void setLoadingMessage(const QString& message);

protected:
    void prepareReport(Report& report) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<MultiProjectReportDocument> m_document;
    QWidget* m_loadingView = nullptr;
    QProgressBar* m_loadingSpinner = nullptr;
    QLabel* m_loadingMessage = nullptr;
    bool m_isLoading = false;
    struct CountedProject;
    void readNextProject();
    void releaseShownReport();
    void computeShownReport();

    std::shared_ptr<ReportTimeline> m_source;
    std::vector<std::shared_ptr<CountedProject>> m_counted;
    bool m_readQueued = false;
    // What the shown report waits for while loaded projects are read: computed in place, or read again.
    enum class WhenRead { nothing, compute, reload };
    WhenRead m_whenRead = WhenRead::nothing;
};
