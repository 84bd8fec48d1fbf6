#pragma once

#include "platform/NotificationCenter.h"
#include "project/ReportPane.h"
#include "reports/ReportFile.h"
#include "reports/ui/ReportTabControl.h"
#include "widgets/QorlViewController.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class QComboBox;
class QFileDialog;
class QMenu;
class QScrollArea;
class QToolButton;
class Report;
class ReportAnalyserView;
class ReportDocumentProtocol;

// What every report panel shares: one tab per report file and "+" last, the selected report drawn read-only on
// the canvas, a splash with an open button while there are none, the reports menu and the open panel with the
// recent reports. The document keeps the list of files; panels of a data source load reports their own way. Main
// thread only.
class DefaultReportViewController : public QorlViewController, public ReportTabControlDelegate, public ReportPane {
    Q_OBJECT
public:
    explicit DefaultReportViewController(QWidget* parent = nullptr);
    ~DefaultReportViewController() override;

    // The document whose data the reports show, or none.
    virtual ReportDocumentProtocol* reportDocument() const = 0;

    // The panel's report files in tab order.
    virtual const QStringList& reports() const { return m_reports; }
    void setReports(QStringList reports) { m_reports = std::move(reports); }
    virtual const std::optional<QString>& selectedReport() const { return m_selectedReport; }
    virtual void setSelectedReport(std::optional<QString> path) { m_selectedReport = std::move(path); }

    // Reads the report file onto the canvas; false (after saying why) when it could not.
    virtual bool loadReport(const QString& path) = 0;
    // Makes the report file the shown one and records it in the document.
    bool openReport(const QString& path) override;
    void appendReport(const QString& path) override;
    // Closes the report of the tab; when it was shown, the first one left is shown.
    virtual void closeReport(int index);
    // Forgets every report and empties the canvas.
    virtual void closeAllReports();

    // "New", "Open...", and with reports "Edit", "Close all" and one checked entry per tab.
    QMenu* reportsMenu();
    // The open panel, with the recent reports when there are some; its choice goes to the document.
    void showOpenPanel();
    QFileDialog* openDialog() const;
    // The chosen recent report (none: an alert says so) goes to the document.
    virtual void loadSelectedReport(const std::optional<QString>& path);
    const std::optional<QString>& lastSelectedReport() const { return m_lastSelectedReport; }
    // Report files among the recent documents (extension exactly "Qorlreport"), read once.
    const QStringList& lastLoadedReports();

    // A tab was chosen: "+" shows the open panel, another report opens.
    void tabSelected();
    void updateTabBar();
    void editReport(int index);
    void newReport();

    ReportTabControl* tabBar() const { return m_tabBar; }
    ReportAnalyserView* reportView() const;
    QScrollArea* scrollView() const { return m_scrollView; }
    QWidget* splashView() const { return m_splashView; }

    // The tab control's menu entries.
    void closeReport(ReportTabControl& control, const QString& label, int index) override;
    void editReport(ReportTabControl& control, const QString& label, int index) override;

protected:
    // The canvas leaves: the project closes.
    void dropCanvas();
    // A canvas of another kind in place of the plain one (before any report is shown).
    void replaceCanvas(ReportAnalyserView* canvas);
    // The report about to load from its file; the panel of a data source may set it up first.
    virtual void prepareReport(Report& report) { (void)report; }
    // The report in the file, plain or in the read-only form; null once an alert over the panel's window said why
    // it could not be read.
    std::shared_ptr<Report> readReportFile(const QString& path);
    // Whether the file holds what readReportFile last parsed of it.
    bool fileReadsAsParsed(const QString& path) const;

private:
    void reportSaved(const void* document);

    QStringList m_reports;
    // The files of the open tabs as last read, with what they parsed to.
    struct ParsedReport {
        QByteArray bytes;
        ReportFile::Contents contents;
    };
    QHash<QString, ParsedReport> m_parsedReports;
    std::optional<QString> m_selectedReport;
    std::optional<QString> m_lastSelectedReport;
    std::optional<QStringList> m_lastLoadedReports;
    QPointer<QFileDialog> m_openDialog;
    ReportTabControl* m_tabBar = nullptr;
    QToolButton* m_menuButton = nullptr;
    QWidget* m_splashView = nullptr;
    QScrollArea* m_scrollView = nullptr;
    QPointer<ReportAnalyserView> m_reportView;
    QMenu* m_menu = nullptr;
    ObserverToken m_redrawObserver;
    ObserverToken m_savedObserver;
    bool m_updatingTabs = false;
};
