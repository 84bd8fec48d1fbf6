/*
 * Keeps the list of report files, the tab bar and the canvas in step. A clicked tab or a menu
 * entry for one ends in tabSelected, which calls openReport; that loads through the subclass's
 * loadReport, then records the selection and refreshes the tabs. A file picked in the open panel
 * goes to the document's addReport and is not opened here. readReportFile turns a file into a new
 * report and keeps the parsed contents by path. Two notifications redraw the shown report or
 * reload it after a save. Changes to the list or the selection are followed by updateTabBar.
 */
#include "reports/ui/DefaultReportViewController.h"

#include "platform/Document.h"

#include "platform/ApplicationTermination.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportDocumentProtocol.h"
#include "reports/ReportFile.h"
#include "reports/ui/ReportAnalyserView.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/DocumentCommands.h"
#include "widgets/PanelFolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

DefaultReportViewController::DefaultReportViewController(QWidget* parent)
    : QorlViewController(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 2, 4, 2);
    m_tabBar = new ReportTabControl(this);
    m_tabBar->setDelegate(this);
    header->addWidget(m_tabBar, 1);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("reportsMenuButton"));
    m_menuButton->setText(localized("Reports", "report drop down menu"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menu = new QMenu(this);
    m_menuButton->setMenu(m_menu);
    // The entries depend on the tabs and the selection of the moment, so the menu is filled anew
    // each time it is about to show.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { reportsMenu(); });
    header->addWidget(m_menuButton);
    layout->addLayout(header);

    m_splashView = new QWidget(this);
    m_splashView->setObjectName(QStringLiteral("reportSplashView"));
    auto* splash = new QVBoxLayout(m_splashView);
    splash->addStretch(1);
    auto* hint = new QLabel(localized("No report is open.", "report splash"), m_splashView);
    hint->setAlignment(Qt::AlignCenter);
    splash->addWidget(hint);
    auto* open = new QPushButton(localized("Open Report...", "report splash"), m_splashView);
    open->setObjectName(QStringLiteral("splashOpenReport"));
    connect(open, &QPushButton::clicked, this, &DefaultReportViewController::showOpenPanel);
    splash->addWidget(open, 0, Qt::AlignHCenter);
    splash->addStretch(1);
    layout->addWidget(m_splashView, 1);

    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("reportScrollView"));
    // Made without a parent because setWidget hands it to the scroll area, which then owns it.
    m_reportView = new ReportAnalyserView;
    m_scrollView->setWidget(m_reportView);
    // The canvas gets a callback instead of the document: reportDocument is pure virtual and
    // cannot be called while this constructor runs.
    m_reportView->setReportDocument([this] { return reportDocument(); });
    layout->addWidget(m_scrollView, 1);

    // tabBarClicked also fires for the tab that is already current, so "+" can be clicked twice in
    // a row, and its index is -1 beside the tabs. The index is made current first because
    // tabSelected reads it from the tab bar.
    connect(m_tabBar, &QTabBar::tabBarClicked, this, [this](int index) {
        if (m_updatingTabs || index < 0)
            return;
        m_tabBar->setCurrentIndex(index);
        tabSelected();
    });

    QPointer<DefaultReportViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    // The callback holds a QPointer, so a notification delivered after the panel has gone finds
    // null. Reports are compared by address; a redraw of any report other than the shown one is
    // ignored here.
    m_redrawObserver = center.addObserver(QString::fromLatin1(NotificationName::reportNeedsRedraw), nullptr,
        NotificationCenter::Delivery::MainThread, [self](const Notification& notification) {
            if (!self || ApplicationTermination::isTerminating() || !self->m_reportView)
                return;
            if (notification.object && notification.object == self->m_reportView->report().get())
                self->m_reportView->scheduleRefresh();
        });
    // Saves may end on another thread: the reload waits for the main thread, which finds the document by identity.
    m_savedObserver = center.addObserver(QString::fromLatin1(NotificationName::savedReport), nullptr,
        NotificationCenter::Delivery::MainThread, [self](const Notification& notification) {
            if (self && !ApplicationTermination::isTerminating())
                self->reportSaved(notification.object);
        });
    // Starts with the "+" tab alone and the splash visible. In a constructor the virtual reports()
    // resolves to this class's own version, which is still empty.
    updateTabBar();
}

DefaultReportViewController::~DefaultReportViewController()
{
    NotificationCenter::defaultCenter().removeObserver(m_redrawObserver);
    NotificationCenter::defaultCenter().removeObserver(m_savedObserver);
    // The dialog is a child of the window, not of this panel, and would otherwise stay behind when
    // the panel goes first.
    if (m_openDialog)
        m_openDialog->deleteLater();
}

QFileDialog* DefaultReportViewController::openDialog() const
{
    return m_openDialog.data();
}

ReportAnalyserView* DefaultReportViewController::reportView() const
{
    return m_reportView.data();
}

// The pointer serves only as an identity to look up among the open documents and is not
// dereferenced, as the document may have closed before the notification arrived. The report is
// reloaded only when the match is a report document whose file is the selected one.
void DefaultReportViewController::reportSaved(const void* document)
{
    if (!document || !m_selectedReport)
        return;
    for (const auto& open : DocumentController::shared().documents()) {
        if (open.get() != document)
            continue;
        if (qobject_cast<ReportDocument*>(open.get()) && open->fileUrl() == *m_selectedReport)
            loadReport(*m_selectedReport);
        return;
    }
}

// Tears the report down while its canvas still exists, then deletes the canvas. That clears the
// QPointer, so the later checks of m_reportView in this class skip it.
void DefaultReportViewController::dropCanvas()
{
    if (m_reportView) {
        if (const auto report = m_reportView->report())
            report->tearDown();
        delete m_reportView.data();
    }
    m_tabBar->setDelegate(nullptr);
}

void DefaultReportViewController::replaceCanvas(ReportAnalyserView* canvas)
{
    // The scroll area deletes the canvas it held.
    m_reportView = canvas;
    m_scrollView->setWidget(canvas);
    // The callback was set on the former canvas, so the new one needs it as well.
    canvas->setReportDocument([this] { return reportDocument(); });
}

// Reads the bytes on every call but parses them only when they differ from those kept for the
// path. Each call makes a new Report from the parsed contents, so tearing one down leaves nothing
// stale for the next. Every failure goes through `fail`, which shows the message and returns null.
std::shared_ptr<Report> DefaultReportViewController::readReportFile(const QString& path)
{
    const QString failure = localized("Error loading the report", "issue loading report in analyser view");
    const auto fail = [this](const QString& message) {
        Functions::showMessage(message, AlertStyle::critical, window());
        return nullptr;
    };
    const auto bytes = ReportFile::readBytes(path);
    if (!bytes)
        return fail(failure + QStringLiteral(". ") + bytes.error().localizedDescription());
    if (bytes->isEmpty())
        return fail(localized("Empty document", "the document was empty..."));
    // The same bounded reader as the designer's: plain JSON, else the read-only form. A tab's file read again
    // with the same bytes (a switch back to it) parses as before: what it parsed to is kept while the tab is open.
    m_parsedReports.removeIf(
        [&](const auto& entry) { return entry.key() != path && !reports().contains(entry.key()); });
    auto kept = m_parsedReports.find(path);
    if (kept == m_parsedReports.end() || kept->bytes != *bytes) {
        auto parsed = ReportFile::parse(*bytes);
        if (!parsed) {
            // Drops what an earlier reading left, so that fileReadsAsParsed does not go on
            // comparing with contents the file no longer holds.
            m_parsedReports.remove(path);
            return fail(failure + QStringLiteral(". ") + parsed.error().localizedDescription());
        }
        kept = m_parsedReports.insert(path, ParsedReport { *bytes, std::move(*parsed) });
    }
    // Refers into m_parsedReports, so the hash must not change until the report has loaded.
    const ReportFile::Contents& contents = kept->contents;
    auto report = Report::create(nullptr);
    // The subclass's setup has to come before load, which may then build on it.
    prepareReport(*report);
    if (!contents.isDictionary || !report->load(contents.dictionary))
        return fail(failure);
    report->setReadOnly(contents.form == ReportFile::Form::readOnly);
    return report;
}

// False for a path without an entry and for a file that cannot be read. An entry says that the
// bytes were parsed, not that Report::load accepted them.
bool DefaultReportViewController::fileReadsAsParsed(const QString& path) const
{
    const auto kept = m_parsedReports.constFind(path);
    if (kept == m_parsedReports.constEnd())
        return false;
    const auto bytes = ReportFile::readBytes(path);
    return bytes && *bytes == kept->bytes;
}

// A path that is already selected counts as success without being read again; to reread it, call
// loadReport as reportSaved does.
bool DefaultReportViewController::openReport(const QString& path)
{
    if (selectedReport() && *selectedReport() == path)
        return true;
    if (!loadReport(path))
        return false;
    // Recorded only after a successful load, so a failure leaves the former selection and the
    // document's last report as they were.
    setSelectedReport(path);
    if (ReportDocumentProtocol* document = reportDocument())
        document->setLastReport(path);
    updateTabBar();
    return true;
}

// Adds the tab only: the file is neither read nor selected.
void DefaultReportViewController::appendReport(const QString& path)
{
    QStringList paths = reports();
    paths.append(path);
    setReports(paths);
    updateTabBar();
}

void DefaultReportViewController::closeReport(int index)
{
    QStringList paths = reports();
    // The "+" tab has the index paths.size(), so it is turned away here too.
    if (index < 0 || index >= paths.size()) {
        updateTabBar();
        return;
    }
    const QString removed = paths.takeAt(index);
    setReports(paths);
    m_parsedReports.remove(removed);
    if (ReportDocumentProtocol* document = reportDocument())
        document->removeReport(removed);
    if (selectedReport() && *selectedReport() == removed) {
        // Cleared before another report opens, since openReport compares with the selection.
        // Closing B while it is shown among [A, B, C] leaves [A, C] and opens A; with nothing left
        // the canvas stays empty.
        setSelectedReport(std::nullopt);
        if (m_reportView)
            m_reportView->setReport(nullptr);
        if (!paths.isEmpty())
            openReport(paths.front());
    }
    updateTabBar();
}

// The list, the parsed files, the document's record, the selection and the canvas are all emptied
// before updateTabBar, which then finds no paths and brings back the splash.
void DefaultReportViewController::closeAllReports()
{
    setReports({});
    m_parsedReports.clear();
    if (ReportDocumentProtocol* document = reportDocument())
        document->forgetReports();
    setSelectedReport(std::nullopt);
    if (m_reportView)
        m_reportView->setReport(nullptr);
    updateTabBar();
}

// Adjusts the existing tabs instead of rebuilding them: the count is brought to one per report
// plus one, then every text and width is written again. Three reports make four tabs, with "+" at
// index 3.
void DefaultReportViewController::updateTabBar()
{
    // Adding, removing or selecting tabs below must not be taken for a user's choice; the click
    // handler returns while this is set.
    m_updatingTabs = true;
    const QStringList& paths = reports();
    while (m_tabBar->count() > paths.size() + 1)
        m_tabBar->removeTab(m_tabBar->count() - 1);
    while (m_tabBar->count() < paths.size() + 1)
        m_tabBar->addTab(QString());
    for (int index = 0; index < paths.size(); ++index) {
        // Only the last extension goes: "a.b.Qorlreport" is shown as "a.b".
        m_tabBar->setTabText(index, QFileInfo(paths[index]).completeBaseName());
        // Tabs are reused, so this one may have been "+" with width 20. Going from one report to
        // two turns index 1 from "+" into a report tab.
        m_tabBar->setTabWidth(index, 0);
        if (selectedReport() && paths[index] == *selectedReport())
            m_tabBar->setCurrentIndex(index);
    }
    const int plus = int(paths.size());
    m_tabBar->setTabText(plus, QStringLiteral("+"));
    m_tabBar->setTabWidth(plus, paths.isEmpty() ? 0 : 20);
    m_splashView->setVisible(paths.isEmpty());
    m_scrollView->setVisible(!paths.isEmpty());
    m_updatingTabs = false;
}

void DefaultReportViewController::tabSelected()
{
    const int index = m_tabBar->currentIndex();
    // Both the position and the text are checked, so a report file named "+" in an earlier tab
    // still opens as a report.
    if (index == m_tabBar->count() - 1 && m_tabBar->tabText(index) == QLatin1String("+")) {
        showOpenPanel();
        return;
    }
    const QStringList& paths = reports();
    if (index >= 0 && index < paths.size() && (!selectedReport() || *selectedReport() != paths[index]))
        openReport(paths[index]);
    // Needed after a failed open as well: it moves the highlight back to the report that is still
    // selected, if there is one.
    updateTabBar();
}

QMenu* DefaultReportViewController::reportsMenu()
{
    m_menu->clear();
    const auto title = [](const char* text) { return localized(text, "report drop down menu"); };
    QAction* create = m_menu->addAction(title("New"), this, &DefaultReportViewController::newReport);
    create->setEnabled(DocumentCommands::shared() != nullptr);
    m_menu->addAction(title("Open..."), this, &DefaultReportViewController::showOpenPanel);
    // The "+" tab is always counted, so more than one tab means at least one report.
    if (m_tabBar->count() > 1) {
        const int selected = m_tabBar->currentIndex();
        // False while "+" is the current tab; "Edit" is then disabled and no entry is checked.
        const bool onReport = selected >= 0 && selected < m_tabBar->count() - 1;
        QAction* edit = m_menu->addAction(title("Edit"), this, [this, selected] { editReport(selected); });
        edit->setEnabled(onReport && DocumentCommands::shared() != nullptr);
        m_menu->addAction(title("Close all"), this, [this] { closeAllReports(); });
        m_menu->addSeparator();
        for (int index = 0; index < m_tabBar->count() - 1; ++index) {
            // Setting the current index in code does not emit tabBarClicked, so tabSelected is
            // called directly. The index is the tab's position when the menu was filled.
            QAction* tab = m_menu->addAction(m_tabBar->tabText(index), this, [this, index] {
                m_tabBar->setCurrentIndex(index);
                tabSelected();
            });
            tab->setCheckable(true);
            tab->setChecked(index == selected);
        }
    }
    return m_menu;
}

void DefaultReportViewController::newReport()
{
    // The cast crosses from the protocol to Document. Without a document, or with one that is not
    // a Document, the builder is opened with null.
    if (DocumentCommands* commands = DocumentCommands::shared())
        commands->openReportBuilder(dynamic_cast<Document*>(reportDocument()));
}

void DefaultReportViewController::editReport(int index)
{
    const QStringList& paths = reports();
    DocumentCommands* commands = DocumentCommands::shared();
    if (index < 0 || index >= paths.size() || !commands)
        return;
    commands->openDocumentsAndShow({ paths[index] });
}

// Called by the tab control; the index alone decides, and going through the virtual overload keeps
// a subclass's way of closing.
void DefaultReportViewController::closeReport(ReportTabControl&, const QString&, int index)
{
    closeReport(index);
}

void DefaultReportViewController::editReport(ReportTabControl&, const QString&, int index)
{
    editReport(index);
}

// Filled on first use and then unchanged for the life of the panel. The list in the open panel
// relies on this, as its row numbers are indexes into it.
const QStringList& DefaultReportViewController::lastLoadedReports()
{
    if (!m_lastLoadedReports) {
        QStringList kept;
        for (const QString& path : DocumentController::shared().recentDocumentUrls()) {
            if (QFileInfo(path).suffix() == QLatin1String(ReportDocument::fileExtension))
                kept << path;
        }
        m_lastLoadedReports = kept;
    }
    return *m_lastLoadedReports;
}

void DefaultReportViewController::showOpenPanel()
{
    // One panel at a time: a second request brings the open one forward.
    if (m_openDialog) {
        m_openDialog->raise();
        return;
    }
    auto* dialog = new QFileDialog(window(), localized("Choose a report file.", "load report file"));
    // The row of recent reports is added to the dialog's own layout, which a native dialog does
    // not offer.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    PanelFolder::follow(dialog, QString::fromLatin1(PanelFolderKeys::reports));
    dialog->setNameFilter(QStringLiteral("*.") + QLatin1String(ReportDocument::fileExtension));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList& recent = lastLoadedReports();
    if (!recent.isEmpty()) {
        auto* accessory = new QWidget(dialog);
        accessory->setObjectName(QStringLiteral("recentReports"));
        auto* row = new QHBoxLayout(accessory);
        row->setContentsMargins(4, 0, 4, 0);
        auto* list = new QComboBox(accessory);
        list->setObjectName(QStringLiteral("recentReportsList"));
        list->setMinimumWidth(300);
        for (const QString& path : recent)
            list->addItem(QFileInfo(path).completeBaseName());
        // Connected after the list was filled, so the first entry, selected by filling, is not
        // reported; m_lastSelectedReport is therefore set by hand below.
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            const QStringList& reports = lastLoadedReports();
            m_lastSelectedReport = index >= 0 && index < reports.size() && list->count() > 0
                ? std::optional<QString>(reports[index])
                : std::nullopt;
        });
        auto* button = new QPushButton(localized("Open recent...", "load report file"), accessory);
        button->setObjectName(QStringLiteral("openRecentReport"));
        connect(button, &QPushButton::clicked, this, [this] { loadSelectedReport(m_lastSelectedReport); });
        row->addWidget(list);
        row->addWidget(button);
        row->addStretch(1);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
        m_lastSelectedReport = recent.front();
    }
    m_openDialog = dialog;
    connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
        const QStringList chosen = dialog->selectedFiles();
        // Released even when the panel was cancelled, so that the next request makes a new one.
        m_openDialog.clear();
        ReportDocumentProtocol* document = reportDocument();
        if (result == QDialog::Accepted && !chosen.isEmpty() && document)
            document->addReport(chosen.front());
    });
    // Returns at once; the outcome arrives through the finished handler above.
    dialog->open();
}

void DefaultReportViewController::loadSelectedReport(const std::optional<QString>& path)
{
    if (m_openDialog) {
        QPointer<QFileDialog> dialog = m_openDialog;
        // Forgotten and disconnected before reject, as reject emits finished and would otherwise
        // run the handler of showOpenPanel too. Closing then deletes the dialog through
        // WA_DeleteOnClose.
        m_openDialog.clear();
        dialog->disconnect(this);
        dialog->reject();
    }
    if (!path) {
        Functions::runModalAlert(localized("Error: No report selected to load...", "load report"),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
        return;
    }
    if (ReportDocumentProtocol* document = reportDocument())
        document->addReport(*path);
}
