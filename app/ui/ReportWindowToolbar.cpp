// The report designer window's toolbar: the data set, snapping, the inspector and the plain label (the other item
// tools are in ReportWindowItemTools.cpp).
#include "app/ui/ReportWindowController.h"

#include "app/ui/NSToolbarItemToggle.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "reports/Report.h"
#include "reports/ReportSearchReplace.h"
#include "reports/ReportTimeline.h"
#include "reports/ui/ReportInspectorLabelGeneral.h"
#include "reports/ui/ReportInspectorVariableSelectorGeneral.h"
#include "reports/ui/ReportSearchReplaceController.h"
#include "reports/ui/ReportView.h"
#include "reports/ui/ReportViewController.h"
#include "scheme/HighlightVariable.h"
#include "scheme/ui/VariableTextField.h"
#include "services/Logging.h"
#include "services/PanelFolderKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/ui/TimelineSearchReplaceController.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/PanelFolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

// Rows of the data set box, in the order rebuildDataSetMenu adds them. Both fixed entries come
// first, so any row from 2 on is the name of an open document, and selectTimeline and
// selectDataSet rely on that.
constexpr int reportToolbarSelectEntry = 0;
constexpr int openEntry = 1;

// Decides both which open documents the box lists and which opened file openedDataSet accepts, so
// the two cannot drift apart.
bool isDataSetType(const Document& document)
{
    const QString type = document.fileType();
    return type == QLatin1String(ProjectDocument::typeName) || type == QLatin1String(PlaylistDocument::typeName);
}

// The first open document of the type with that display name.
std::shared_ptr<Document> openDocumentNamed(const char* typeName, const QString& title)
{
    // Names need not be unique. When two documents of one type share a name, the one earlier in
    // the controller's list is returned.
    for (const auto& document : DocumentController::shared().documents()) {
        if (document->fileType() == QLatin1String(typeName) && document->displayName() == title)
            return document;
    }
    return nullptr;
}

// The package folder (a project) that holds the path, or empty.
QString enclosingPackage(const QString& path)
{
    // The walk starts at the path itself, so a package that is entered directly is found as well
    // as one entered at a folder inside it. The innermost package wins.
    QString current = QFileInfo(path).absoluteFilePath();
    while (!current.isEmpty() && current != QLatin1String("/")) {
        const QFileInfo info(current);
        // Only folders are asked for their type, because a package is a folder here. Plain files
        // on the way up are passed over.
        if (info.isDir()) {
            const auto type = DocumentController::shared().typeForContentsOfUrl(current);
            if (type && DocumentController::storageOfType(*type) == DocumentController::Storage::package)
                return current;
        }
        // For any path below a root this is the folder above it. A drive's root is its own parent,
        // and the test for an unchanged path ends the loop there, where the test for a lone slash
        // would not.
        const QString parent = info.absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    return {};
}

} // namespace

// Creates the widgets and actions that the other methods use without a null check, so it has to
// run before windowDidLoad. The order of the calls is the order on the bar.
void ReportWindowController::buildToolbar(QMainWindow& window)
{
    using Item = InterfaceIdentifier::TouchBarItem;
    m_toolbar = window.addToolBar(localized("Report", "report window toolbar"));
    m_toolbar->setObjectName(QStringLiteral("reportToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    // With this policy a right click is not passed on to the main window, whose standard menu
    // would let the user hide the toolbar.
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);

    m_selectTimeline = new QComboBox;
    m_selectTimeline->setObjectName(QStringLiteral("selectTimeline"));
    m_selectTimeline->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_selectTimeline->setMinimumContentsLength(18);
    m_toolbar->addWidget(m_selectTimeline)->setObjectName(QStringLiteral("dataSetToolbarItem"));
    // The activated signal comes only from a choice by the user, also when the same row is chosen
    // again. A change of row made in code does not reach selectTimeline this way.
    connect(m_selectTimeline, &QComboBox::activated, this, [this] { selectTimeline(); });

    m_addLabelAction = m_toolbar->addAction(localized("Add a label", "touchbar label report editor"));
    m_addLabelAction->setObjectName(QString::fromLatin1(Item::reportsAddLabel));
    connect(m_addLabelAction, &QAction::triggered, this, [this] { addDefaultLabel(); });
    buildItemTools();

    m_variablesAction = m_toolbar->addAction(localized("Variables", "report window toolbar"));
    m_variablesAction->setObjectName(QStringLiteral("reportVariables"));
    connect(m_variablesAction, &QAction::triggered, this, [this] { popUp(makeVariablesMenu()); });

    // An empty widget that takes all spare width, which pushes the snap switch, the inspector and
    // the search to the right end.
    auto* space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(space);

    m_snapButton = new NSToolbarItemToggle(localized("Enable/Disable snap", "touchbar label report editor"), m_toolbar);
    m_snapButton->setObjectName(QString::fromLatin1(Item::reportsSnap));
    // The toolbar makes the button for an action as the action is added, so widgetForAction finds
    // one only after this.
    m_toolbar->addAction(m_snapButton);
    // The switch alone says nothing of what it switches: its words go beside it.
    if (auto* snap = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(m_snapButton)))
        snap->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_snapButton, &QAction::triggered, this, [this] { toggleSnap(); });

    m_inspectorAction = m_toolbar->addAction(localized("Show/hide inspector", "touchbar label report editor"));
    m_inspectorAction->setObjectName(QString::fromLatin1(Item::reportsHideInspector));
    connect(m_inspectorAction, &QAction::triggered, this, [this] { toggleInspector(); });
    buildSearchButton();
}

void ReportWindowController::buildSearchButton()
{
    m_searchReplaceBtn = m_toolbar->addAction(localized("Find and replace", "report window toolbar"));
    m_searchReplaceBtn->setObjectName(QStringLiteral("searchReplace"));
    connect(m_searchReplaceBtn, &QAction::triggered, this, [this] { searchReplace(); });
    // The report redraws whenever its search starts or ends, the end of a replace-all included.
    m_searchRedrawObserver
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::reportNeedsRedraw),
            nullptr, NotificationCenter::Delivery::PostingThread, [self = QPointer(this)](const Notification& note) {
                // The notification reaches the observers of any report, so its object is compared
                // by address with this window's own. The test for null keeps a notification
                // without an object from matching a document without a report.
                if (self && self->m_document && note.object && note.object == self->m_document->report().get())
                    self->updateSearchButton();
            });
    updateSearchButton();
}

ReportSearchReplaceController* ReportWindowController::searchReplaceHover() const
{
    return m_searchReplaceHover.data();
}

void ReportWindowController::searchReplace()
{
    // Without a report, or without its search object, the click does nothing, and the popup can
    // count on having both.
    if (!m_document || !m_document->report() || !m_document->report()->searchReplace())
        return;
    // At most one search popup stays: one still around from an earlier click is scheduled for
    // deletion before the next is made.
    if (m_searchReplaceHover)
        m_searchReplaceHover->deleteLater();
    // A popup: it closes when the analyst clicks elsewhere; the search goes on in the report.
    auto* panel = new ReportSearchReplaceController(m_document, window());
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The popup reports changes of the search itself, besides the redraw notification that
    // buildSearchButton listens to. Running updateSearchButton twice does no harm, as it reads the
    // state afresh.
    connect(
        panel, &ReportSearchReplaceController::searchStateChanged, this, &ReportWindowController::updateSearchButton);
    m_searchReplaceHover = panel;
    // The popup has not been laid out yet. Its width is needed below to place it, so it takes its
    // final size first.
    panel->adjustSize();
    QWidget* anchor = m_toolbar->widgetForAction(m_searchReplaceBtn);
    if (!anchor)
        anchor = window();
    // Below the button, moved left as far as it takes to stay on the screen (the button sits at the right end).
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // The right edge of a QRect is its last pixel, hence the 1. On a screen from 0 to 1919
        // with a popup 400 wide, a button at 1700 gives min(1700, 1520), so the popup starts at
        // 1520. The outer max keeps the left edge in view when the popup is wider than the screen.
        at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - panel->width())));
    }
    panel->move(at);
    panel->show();
    panel->searchField()->setFocus();
}

void ReportWindowController::updateSearchButton()
{
    // A missing document, report or search object counts as not searching, so the button always
    // gets an icon.
    const auto report = m_document ? m_document->report() : nullptr;
    const bool searching = report && report->searchReplace() && report->searchReplace()->searching();
    m_searchReplaceBtn->setIcon(
        TimelineSearchReplaceController::searchIcon(searching, m_toolbar->palette().color(QPalette::ButtonText)));
    m_searchReplaceBtn->setProperty("searching", searching);
}

// Built afresh for each click, so it lists the variables the report has at that moment.
QMenu* ReportWindowController::makeVariablesMenu()
{
    auto* menu = new QMenu(mainWindow());
    QAction* show = menu->addAction(localized("Show all used variables", ""));
    show->setObjectName(QStringLiteral("variablesShow"));
    connect(show, &QAction::triggered, this, [this] {
        // Tested when the entry is chosen and not when the menu is built, as the menu can outlast
        // the state it was built from.
        if (m_document)
            m_document->variablesShow(mainWindow());
    });
    // Without variables the menu is just its first entry, with no separator hanging below it.
    const auto report = m_document ? m_document->report() : nullptr;
    if (!report || report->variables().empty())
        return menu;
    menu->addSeparator();
    QStringList names;
    for (const auto& variable : report->variables())
        names << variable->name();
    // Compares by the rules of the user's language, so accented names stand where a reader expects
    // them and not after z.
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    for (const QString& name : names) {
        QAction* use = menu->addAction(name);
        use->setData(name);
        // The name is captured by value because the list ends with this method, long before an
        // entry is chosen.
        connect(use, &QAction::triggered, this, [this, name] { variablesUse(name); });
    }
    return menu;
}

void ReportWindowController::variablesUse(const QString& name)
{
    // Nothing is inserted unless the matching field of the visible inspector has the keyboard
    // focus. For a variable called Team, a label's text gets [Team] and a selector's name field
    // gets Team.
    ReportInspector* inspector = m_content ? m_content->currentVisibleInspector() : nullptr;
    // Labels and images take the variable's token into their text; a selector's name field takes the bare name.
    if (auto* label = qobject_cast<ReportInspectorLabelGeneral*>(inspector)) {
        if (label->text()->hasFocus())
            label->text()->insert(QLatin1Char('[') + name + QLatin1Char(']'));
    } else if (auto* selector = qobject_cast<ReportInspectorVariableSelectorGeneral*>(inspector)) {
        if (selector->variableName()->hasFocus())
            selector->variableName()->insert(name);
    }
}

ReportView* ReportWindowController::canvas() const
{
    return m_content ? m_content->reportView() : nullptr;
}

void ReportWindowController::windowDidLoad()
{
    if (ReportView* view = canvas()) {
        // Snapping is on until the user has stored a choice. A stored value that is not a bool
        // counts as off.
        const QVariant stored = Preferences::get(PreferenceIdentifier::Report::ReportSnap, true);
        view->setSnap(stored.typeId() == QMetaType::Bool && stored.toBool());
        view->refreshCanvas();
        // The button copies what the view reports, here and in toggleSnap, so the view stays the
        // one holder of the state.
        m_snapButton->setState(view->snap());
        m_snapButton->updateImage();
    }
    // The observer can be called after the controller has gone, so it holds a guarded pointer
    // instead of this.
    const QPointer<ReportWindowController> self(this);
    m_openDocumentsObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::openDocumentsChanges), nullptr, [self](const Notification&) {
            if (self)
                self->rebuildDataSetMenu();
        });
    rebuildDataSetMenu();
    DocumentWindowController::windowDidLoad();
}

void ReportWindowController::rebuildDataSetMenu()
{
    // Clearing and refilling moves the current row several times. The blocker keeps these steps
    // from being signalled as changes.
    const QSignalBlocker quiet(m_selectTimeline);
    m_selectTimeline->clear();
    m_selectTimeline->addItem(localized("Select a dataset...", "report window"));
    m_selectTimeline->addItem(localized("Open a dataset...", "report window"));
    for (const auto& document : DocumentController::shared().documents()) {
        // A row holds only the display name. selectTimeline turns it back into a document by
        // searching the open ones.
        if (isDataSetType(*document))
            m_selectTimeline->addItem(document->displayName());
    }
}

std::shared_ptr<ReportTimeline> ReportWindowController::dataSetFor(Document* document)
{
    // A project made but not yet given a timeline has nothing to report on: its timeline object stands empty.
    if (auto* project = dynamic_cast<ProjectDocument*>(document))
        return project->currentTimeline() ? ReportTimeline::withTimeline(project->timeline()) : nullptr;
    // Projects and playlists both end up as a ReportTimeline, so the report needs no knowledge of
    // which kind was chosen.
    if (auto* playlist = dynamic_cast<PlaylistDocument*>(document))
        return ReportTimeline::withPlaylist(playlist->playlist());
    return nullptr;
}

void ReportWindowController::applyDataSet(std::shared_ptr<ReportTimeline> dataSet)
{
    // Also reached with a null data set, which is how the first row of the box takes the data away
    // from the report.
    if (!m_content || !canvas())
        return;
    // applyTimeline takes no argument, so the data set has to be handed over before it.
    m_content->setTimeline(std::move(dataSet));
    m_content->applyTimeline();
}

void ReportWindowController::selectTimeline()
{
    const int index = m_selectTimeline->currentIndex();
    // The report keeps its data set while the panel is open. It changes in openedDataSet, once a
    // file has really been opened.
    if (index == openEntry) {
        showOpenPanel();
        return;
    }
    // The comparison also covers -1, the index of a box without a current row.
    if (index <= reportToolbarSelectEntry) {
        applyDataSet(nullptr);
        return;
    }
    // A document that was closed since the box was filled is not found by its name, and the report
    // then gets no data set.
    const QString title = m_selectTimeline->itemText(index);
    // A project wins over a playlist of the same name.
    auto document = openDocumentNamed(ProjectDocument::typeName, title);
    if (!document)
        document = openDocumentNamed(PlaylistDocument::typeName, title);
    applyDataSet(document ? dataSetFor(document.get()) : nullptr);
}

// The same choice made from code. A title that is not listed gives -1 and is ignored, and so is
// one equal to a fixed entry, so this cannot bring up the open panel.
void ReportWindowController::selectDataSet(const QString& title)
{
    const int index = m_selectTimeline->findText(title, Qt::MatchExactly);
    if (index < openEntry + 1)
        return;
    // Setting the row in code does not emit activated, so selectTimeline has to be called by hand.
    m_selectTimeline->setCurrentIndex(index);
    selectTimeline();
}

void ReportWindowController::showOpenPanel()
{
    auto* panel = new QFileDialog(window(), localized("Open a dataset...", "report window"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The desktop's own dialogs cannot take a project package as one document.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::documents));
    panel->setNameFilter(localized("Projects and playlists (%@)", "report window open panel file type",
        QStringLiteral("*.%1 *.%2")
            .arg(QString::fromLatin1(ProjectDocument::packageExtension),
                QString::fromLatin1(PlaylistDocument::packageExtension))));
    const QPointer<ReportWindowController> self(this);
    // Shared by both ways to choose: a file picked in the panel and a package entered as a folder.
    const auto open = [self](const QString& path) {
        if (!self || path.isEmpty())
            return;
        DocumentController::shared().openDocument(path, true,
            [self](std::shared_ptr<Document> document, bool alreadyOpen, const std::optional<Error>& error) {
                // Checked again because the answer can come after the window has closed. A failed
                // opening leaves the data set and the box as they are.
                if (self && document && !error)
                    self->openedDataSet(document, alreadyOpen);
            });
    };
    QPointer<QFileDialog> guard(panel);
    connect(panel, &QFileDialog::fileSelected, this, open);
    // Entering a project package chooses it instead of browsing into it.
    connect(panel, &QFileDialog::directoryEntered, this, [guard, open](const QString& directory) {
        // The signal comes for any folder the user enters. An ordinary one lies in no package and
        // gives an empty path, so browsing goes on.
        const QString package = enclosingPackage(directory);
        if (package.isEmpty() || !guard)
            return;
        // Steps back out to the folder that holds the package, since the package can only be
        // selected from there. After entering /games/final, the panel stands in /games with final
        // selected.
        guard->setDirectory(QFileInfo(package).absolutePath());
        // Chosen as much as one selected and opened: the next panel starts beside it.
        guard->selectFile(package);
        // QFileDialog makes done protected, and the cast reaches the public one of QDialog. It
        // closes the panel without emitting fileSelected, so the package is opened by an explicit
        // call afterwards.
        static_cast<QDialog*>(guard.data())->done(QDialog::Accepted);
        open(package);
    });
    // Returns at once. The rest happens in the two handlers above.
    panel->open();
}

void ReportWindowController::openedDataSet(const std::shared_ptr<Document>& document, bool alreadyOpen)
{
    if (!isDataSetType(*document))
        return;
    // Goes by the document itself and not by its title, so another document of the same name
    // cannot take its place.
    applyDataSet(dataSetFor(document.get()));
    const QString title = document->displayName();
    // The notification about open documents may have rebuilt the box already, so the title is
    // added only when it is still absent.
    if (!alreadyOpen && m_selectTimeline->findText(title, Qt::MatchExactly) < 0)
        m_selectTimeline->addItem(title);
    const QSignalBlocker quiet(m_selectTimeline);
    m_selectTimeline->setCurrentIndex(m_selectTimeline->findText(title, Qt::MatchExactly));
    if (QWidget* shown = window()) {
        shown->raise();
        shown->activateWindow();
    }
}

void ReportWindowController::toggleSnap()
{
    ReportView* view = canvas();
    if (!view)
        return;
    // The new value goes to the view first, and the button and the preference are then set from
    // the view. It is stored as a bool, the one type windowDidLoad accepts.
    view->setSnap(!view->snap());
    view->refreshCanvas();
    m_snapButton->setState(view->snap());
    m_snapButton->updateImage();
    Preferences::set(PreferenceIdentifier::Report::ReportSnap, view->snap());
}

// Shows a hidden inspector and hides one that has some width. One that is shown but dragged down
// to nothing is widened instead, since hiding it would look as if the click had done nothing.
void ReportWindowController::toggleInspector()
{
    QSplitter* split = m_content ? m_content->splitView() : nullptr;
    QWidget* inspector = m_content ? m_content->inspector() : nullptr;
    if (!split || !inspector)
        return;
    // The splitter's own sizes: a pane's widget keeps a stale width until the splitter lays it out.
    const int index = split->indexOf(inspector);
    // Read anew at each call, as showing or hiding changes the sizes. The value function gives 0
    // for an index outside the list.
    const auto paneWidth = [split, index] { return split->sizes().value(index); };
    if (inspector->isHidden())
        inspector->show();
    else if (paneWidth() != 0)
        inspector->hide();
    // A pane of at least 100 keeps the width the user gave it. A narrower one is set to 350 below.
    if (inspector->isHidden() || paneWidth() >= 100)
        return;
    const int total = split->width();
    // The list sets the pane before the inspector first. With a splitter 1200 wide and a handle of
    // 5, the report gets 845 and the inspector 350. In one narrower than that, max stops the
    // report's share at 0 instead of going negative.
    split->setSizes({ std::max(0, total - 350 - split->handleWidth()), 350 });
}

void ReportWindowController::addDefaultLabel()
{
    if (!m_document || !m_document->report()) {
        logInternal(QStringLiteral("ReportWindowController"), QStringLiteral("Document not found."));
        return;
    }
    m_document->addDefaultLabel();
}
