/*
 * Searches a folder's projects through a GlobalSearchEngine and lets the user play, drag out or
 * save what was found. The engine's signals fill the outline; each row stores the indexes of its
 * result, and hitsOf turns a row back into highlights grouped by project path. Playing and saving
 * go through withProject, which finds or reads the project, remembers it in m_projects and runs
 * the given action, at once or after loading. A new search, clearing, closing and destruction call
 * releaseProjects, which closes the projects read here; one still exporting waits in
 * releasedExports until its export ends.
 */
#include "timeline/ui/GlobalSearchWindow.h"
#include "services/PanelFolderKeys.h"
#include "timeline/ui/GlobalSearchHighlightDelegate.h"

#include "services/AnalyticsManager.h"

#include "platform/AlertStyle.h"
#include "platform/DocumentController.h"
#include "platform/DragType.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ExternalProjectLoader.h"
#include "project/GlobalSearchEngine.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/SubVideo.h"
#include "project/SubVideoWindow.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/ui/TimelineFonts.h"
#include "timeline/ui/TimelineView.h"
#include "widgets/CustomCells.h"
#include "widgets/DigitalTimeText.h"
#include "widgets/HelpButton.h"
#include "widgets/PanelFolder.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Global = PreferenceIdentifier::SearchReplace::Global;
using Shared = PreferenceIdentifier::SearchReplace;

// The 12 pixel square leaves one clear pixel on each side of the 14, so its smoothed edges are not
// cut. The painter has to end before the pixmap is handed to the icon.
QIcon statusIcon(const QColor& color)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(1, 1, 12, 12), 3, 3);
    painter.end();
    return QIcon(pixmap);
}

// Where an outline row stands in the results: project, timeline and hit indexes (-1 where none) and its kind.
constexpr int resultPlaceRole = Qt::UserRole + 40;
// Stored as a number in each row; hitsOf casts it back to decide how much the row stands for.
enum class ResultKind { project, timeline, marker, highlight };

// The third highlight of the first timeline in the project at index 2 stores { 3, 2, 0, 2 }: the
// kind, then the indexes counted from 0. They point into the engine's current results, so rows and
// results have to be replaced together.
void setResultPlace(QTreeWidgetItem& item, ResultKind kind, int project, int timeline = -1, int hit = -1)
{
    item.setData(0, resultPlaceRole, QVariantList { int(kind), project, timeline, hit });
}

// Orange marks a project not finished yet, green one with results, red one finished without;
// timelines use only the last two.
const QColor orange(240, 150, 30);
const QColor green(40, 170, 70);
const QColor red(210, 50, 50);

QString projectText(const GlobalSearchProject& project)
{
    const QString name = project.name();
    switch (project.state) {
    case GlobalSearchProject::State::loading:
        return name + QStringLiteral(" (") + localized("Loading...", "Loading message for global search") + ')';
    case GlobalSearchProject::State::searching:
        return name + QStringLiteral(" (") + localized("Searching...", "Loading message for global search") + ')';
    case GlobalSearchProject::State::finished:
        break;
    }
    // An error is shown in place of the result message, whether or not there are results.
    if (project.error)
        return name + QStringLiteral(" (") + *project.error + ')';
    if (project.hasResults())
        return name;
    return name + QStringLiteral(" (") + localized("No results", "Message no results for global search") + ')';
}

QColor projectColour(const GlobalSearchProject& project)
{
    if (project.state != GlobalSearchProject::State::finished)
        return orange;
    return project.hasResults() ? green : red;
}

QString timelineText(const GlobalSearchTimeline& timeline)
{
    const auto markers = qlonglong(timeline.markers.size());
    const auto highlights = qlonglong(timeline.highlights.size());
    QString status;
    // The error comes first, then the wording that fits the counts: 2 markers and 3 highlights use
    // the combined text with the marker count first, 0 and 3 the text for highlights alone.
    if (timeline.error)
        status = *timeline.error;
    else if (markers && highlights)
        status = localized("%@ global markers and %@ highlights found",
            "results in timeline found, args = global marker count, highlight count", QString::number(markers),
            QString::number(highlights));
    else if (highlights)
        status = localized("%@ highlights found", "results in timeline found", QString::number(highlights));
    else if (markers)
        status = localized("%@ global markers found", "results in timeline found", QString::number(markers));
    else
        status = localized("No results", "No results in timeline global search");
    return timeline.name + QStringLiteral(" (") + status + ')';
}

// The outline, dragging out what its first dragged row stands for.
class ResultOutline : public QTreeWidget {
public:
    explicit ResultOutline(std::function<QMimeData*(const QList<QTreeWidgetItem*>&)> drag)
        : m_drag(std::move(drag))
    {
    }

protected:
    QStringList mimeTypes() const override { return { QString::fromLatin1(DragType::timelineHighlight) }; }
    // The data made by the callback passes to Qt, which deletes it; a null result starts no drag.
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override { return m_drag(items); }

private:
    std::function<QMimeData*(const QList<QTreeWidgetItem*>&)> m_drag;
};

} // namespace

// The engine is a child of the window, so it is deleted with it, after the destructor's own body
// has run.
GlobalSearchWindow::GlobalSearchWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_engine(new GlobalSearchEngine(this))
{
    setObjectName(QStringLiteral("GlobalSearchWindowController"));
    AnalyticsManager::shared().track(AnalyticsManager::Event::buttonClicked(
        AnalyticsManager::Action::globalSearch, AnalyticsManager::ButtonLocation::unspecified));
    setWindowTitle(localized("Search in projects", "global search window title"));
    HelpButton::placeInCorner(this, QStringLiteral("Search in all projects"));

    auto* layout = new QVBoxLayout(this);
    auto* folderLine = new QHBoxLayout;
    folderLine->addWidget(new QLabel(localized("Folder:", "global search folder label")));
    m_folder = new QLineEdit;
    m_folder->setObjectName(QStringLiteral("searchFolder"));
    folderLine->addWidget(m_folder, 1);
    auto* choose = new QPushButton(localized("Choose...", "global search choose folder"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    connect(choose, &QPushButton::clicked, this, &GlobalSearchWindow::chooseFolder);
    folderLine->addWidget(choose);
    m_subFolders = new QCheckBox(localized("Include subfolders", "global search option"));
    m_subFolders->setObjectName(QStringLiteral("includeSubSolders"));
    // Unlike the option boxes below, this one is not written when clicked: search() hands its
    // state to the engine directly and storeSettings saves it.
    m_subFolders->setChecked(Preferences::getBool(Global::GlobalSearchReplaceIncludeSubFolders, false));
    folderLine->addWidget(m_subFolders);
    layout->addLayout(folderLine);

    auto* queryLine = new QHBoxLayout;
    m_query = new QLineEdit;
    m_query->setObjectName(QStringLiteral("searchText"));
    m_query->setPlaceholderText(localized("Search", "global search field placeholder"));
    m_query->setClearButtonEnabled(true);
    connect(m_query, &QLineEdit::returnPressed, this, &GlobalSearchWindow::search);
    queryLine->addWidget(m_query, 1);
    m_searchButton = new QPushButton(localized("Search", "Search button"));
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    connect(m_searchButton, &QPushButton::clicked, this, &GlobalSearchWindow::search);
    queryLine->addWidget(m_searchButton);
    auto* play = new QPushButton(localized("Play", "global search play button"));
    play->setObjectName(QStringLiteral("playVideo"));
    connect(play, &QPushButton::clicked, this, &GlobalSearchWindow::playVideo);
    queryLine->addWidget(play);
    auto* save = new QPushButton(localized("Save as Playlist…", "global search create playlist button"));
    save->setObjectName(QStringLiteral("createPlaylist"));
    connect(save, &QPushButton::clicked, this, &GlobalSearchWindow::createPlaylist);
    queryLine->addWidget(save);
    auto* clear = new QPushButton(localized("Clear", "global search clear button"));
    clear->setObjectName(QStringLiteral("clear"));
    connect(clear, &QPushButton::clicked, this, &GlobalSearchWindow::clearResults);
    queryLine->addWidget(clear);
    layout->addLayout(queryLine);

    // Each box is its setting; the engine reads them as it searches, so a click counts for what is searched next.
    auto* options = new QGridLayout;
    // `key` is captured as a pointer and read at each later click, so it has to be a string
    // constant. The box is set before it is connected, so showing the stored value does not write
    // it back.
    const auto box = [&](const char* name, const QString& title, const char* key, bool fallback, int row, int column) {
        auto* check = new QCheckBox(title);
        check->setObjectName(QString::fromLatin1(name));
        check->setChecked(Preferences::getBool(QString::fromLatin1(key), fallback));
        connect(check, &QCheckBox::toggled, this, [key](bool on) { Preferences::set(QString::fromLatin1(key), on); });
        options->addWidget(check, row, column);
        return check;
    };
    m_ignoreCase = box(
        "ignoreCase", localized("Ignore case", "search option"), Shared::SearchReplaceOptionsIgnoreCase, true, 0, 0);
    m_fullWordMatch = box("fullWordMatch", localized("Full word match", "search option"),
        Shared::SearchReplaceOptionsFullWordMatch, false, 1, 0);
    box("rowNames", localized("Row names", "search option"), Global::GlobalSearchReplaceSearchRows, true, 0, 1);
    box("highlightComments", localized("Highlight comments", "search option"),
        Global::GlobalSearchReplaceSearchComments, false, 1, 1);
    box("eventNames", localized("Event names", "search option"), Global::GlobalSearchReplaceSearcEvents, true, 0, 2);
    box("timedEventNames", localized("Timed event names", "search option"),
        Global::GlobalSearchReplaceSearchTimedEvents, true, 1, 2);
    box("globalMarkerNames", localized("Global marker names", "search option"),
        Global::GlobalSearchReplaceSearchGlobalMarkers, true, 0, 3);
    layout->addLayout(options);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 100);
    m_progress->hide();
    layout->addWidget(m_progress);

    m_outline = new ResultOutline([this](const QList<QTreeWidgetItem*>& items) { return dragData(items); });
    m_outline->setDragEnabled(true);
    m_outline->setDragDropMode(QAbstractItemView::DragOnly);
    m_outline->setObjectName(QStringLiteral("outlineView"));
    m_outline->setHeaderHidden(true);
    m_outline->setColumnCount(1);
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setItemDelegate(new GlobalSearchHighlightDelegate(m_outline));
    connect(m_outline, &QTreeWidget::itemDoubleClicked, this, [this] { playVideo(); });
    layout->addWidget(m_outline, 1);

    setFolder(Preferences::getString(Global::GlobalSearchReplaceLastPath, QString()));
    // projectsFound makes one top-level row per project, projectChanged refreshes a single row by
    // its index, and searchingChanged switches the button and the progress bar.
    connect(m_engine, &GlobalSearchEngine::projectsFound, this, &GlobalSearchWindow::rebuildOutline);
    connect(m_engine, &GlobalSearchEngine::projectChanged, this, &GlobalSearchWindow::updateProject);
    connect(m_engine, &GlobalSearchEngine::searchingChanged, this, &GlobalSearchWindow::showSearching);
    resize(720, 560);
}

GlobalSearchWindow::~GlobalSearchWindow()
{
    // Covers a window deleted without being closed; after closeEvent the lists are already empty
    // and this does nothing.
    releaseProjects();
}

GlobalSearchWindow* GlobalSearchWindow::showShared()
{
    // The window deletes itself on closing and the pointer turns null with it, so the next call
    // makes a fresh one; until then a call brings the same window forward.
    static QPointer<GlobalSearchWindow> shared;
    if (!shared) {
        shared = new GlobalSearchWindow;
        shared->setAttribute(Qt::WA_DeleteOnClose);
    }
    shared->show();
    shared->raise();
    shared->activateWindow();
    return shared;
}

void GlobalSearchWindow::setFolder(const QString& path)
{
    m_folder->setText(path);
}

// Shared by Search, Stop and Clear, so a double click on Search does not stop the run it just
// started. A refused click does not restart the clock: after an accepted click at 0 ms, one at 600
// is refused and one at 1100 accepted.
bool GlobalSearchWindow::acceptClick()
{
    if (m_lastStart.isValid() && m_lastStart.elapsed() < 1000)
        return false;
    m_lastStart.restart();
    return true;
}

void GlobalSearchWindow::search()
{
    if (!acceptClick())
        return;
    // While a run is going the button reads Stop, and the click ends that run without starting
    // another.
    if (m_engine->isSearching()) {
        m_engine->stop();
        return;
    }
    // A new run drops the results, and with them what was played from them.
    releaseProjects();
    // The query is searched as typed; only an empty one is refused.
    const QString folder = m_folder->text();
    const QString query = m_query->text();
    if (!m_engine->start(folder, m_subFolders->isChecked(), query)) {
        Functions::showMessage(localized("Please make sure you provide a search string and a location before you "
                                         "start searching.",
                                   "global search warning on empty string"),
            AlertStyle::warning, this);
    }
}

void GlobalSearchWindow::clearResults()
{
    if (!acceptClick())
        return;
    m_engine->clear();
    releaseProjects();
}

void GlobalSearchWindow::chooseFolder()
{
    PanelFolder::openChooser(this, this, localized("Choose the folder to search", "global search folder panel"),
        PanelFolder::Choice::folder, QString(), QStringLiteral("searchFolderPanel"),
        QString::fromLatin1(PanelFolderKeys::documents), m_folder->text(),
        [this](const QString& chosen) { setFolder(chosen); });
}

void GlobalSearchWindow::showSearching(bool searching)
{
    m_searchButton->setText(searching ? localized("Stop", "Search button stop") : localized("Search", "Search button"));
    m_progress->setVisible(searching);
    if (searching)
        m_progress->setValue(0);
}

// One top-level row is made per project in the engine's order, so a project's index is also its
// row number, which updateProject relies on. Sorting the outline would break that.
void GlobalSearchWindow::rebuildOutline()
{
    m_outline->clear();
    for (int index = 0; index < int(m_engine->projects().size()); ++index) {
        auto* item = new QTreeWidgetItem(m_outline);
        setResultPlace(*item, ResultKind::project, index);
        // The arrow is shown before there are children, as they are added only when the project
        // has finished.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        updateProject(index);
    }
}

void GlobalSearchWindow::updateProject(int index)
{
    const auto& projects = m_engine->projects();
    QTreeWidgetItem* item = m_outline->topLevelItem(index);
    if (!item || index >= int(projects.size()))
        return;
    const GlobalSearchProject& project = projects[std::size_t(index)];
    item->setText(0, projectText(project));
    item->setIcon(0, statusIcon(projectColour(project)));
    item->setToolTip(0, project.path);
    // The children are filled in once: a further signal for a finished project finds them there
    // and only refreshes the project's own text, icon and tooltip.
    if (project.state == GlobalSearchProject::State::finished && item->childCount() == 0) {
        for (int t = 0; t < int(project.timelines.size()); ++t) {
            const GlobalSearchTimeline& timeline = project.timelines[std::size_t(t)];
            auto* child = new QTreeWidgetItem(item, { timelineText(timeline) });
            setResultPlace(*child, ResultKind::timeline, index, t);
            child->setIcon(0, statusIcon(timeline.hasResults() ? green : red));
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            for (const auto& marker : timeline.markers) {
                auto* row = new QTreeWidgetItem(child, { marker.name });
                // A marker keeps no hit index, as hitsOf gives nothing for it to play or drag.
                setResultPlace(*row, ResultKind::marker, index, t);
                row->setToolTip(0, Functions::timeString(marker.time));
            }
            for (int h = 0; h < int(timeline.highlights.size()); ++h) {
                const GlobalSearchHighlight& highlight = timeline.highlights[std::size_t(h)];
                auto* row = new QTreeWidgetItem(child);
                setResultPlace(*row, ResultKind::highlight, index, t, h);
                GlobalSearchHighlightDelegate::setParts(*row, highlight);
                row->setIcon(0, statusIcon(highlight.color));
            }
        }
    }
    const int count = int(projects.size());
    // Whole percent, rounded down: 3 of 8 projects give 37. The count is checked first to keep
    // from dividing by zero.
    if (count > 0 && m_engine->isSearching())
        m_progress->setValue(m_engine->finishedCount() * 100 / count);
}

void GlobalSearchWindow::storeSettings() const
{
    Preferences::set(Global::GlobalSearchReplaceIncludeSubFolders, m_subFolders->isChecked());
    // An empty field leaves the last stored folder as it is.
    if (!m_folder->text().isEmpty())
        Preferences::set(Global::GlobalSearchReplaceLastPath, m_folder->text());
}

void GlobalSearchWindow::closeEvent(QCloseEvent* event)
{
    storeSettings();
    // Closing lets go of the run at once, its worker included, and of what was played from it.
    m_engine->clear();
    releaseProjects();
    QWidget::closeEvent(event);
}

void GlobalSearchWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // With nothing selected, playing and saving apply to all results, as selectedHighlights
        // then passes a null row to hitsOf.
        m_outline->clearSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Copies the highlights a row stands for, one entry per project with its path, so they stay usable
// after the results are replaced. Without a row the entries cover all projects that have
// highlights; a given row leads to at most one entry, and a marker to none.
std::vector<std::pair<QString, std::vector<GlobalSearchHighlight>>> GlobalSearchWindow::hitsOf(
    const QTreeWidgetItem* row) const
{
    std::vector<std::pair<QString, std::vector<GlobalSearchHighlight>>> chosen;
    const auto& projects = m_engine->projects();
    // -1 stands for all: add(2, 1, -1) takes the highlights of the second timeline in the third
    // project, add(2, -1, -1) those of all its timelines. A project index out of range is skipped,
    // a timeline or hit index out of range matches nothing, and a project without highlights gets
    // no entry.
    const auto add = [&](int project, int timeline, int hit) {
        if (project < 0 || project >= int(projects.size()))
            return;
        const GlobalSearchProject& found = projects[std::size_t(project)];
        std::vector<GlobalSearchHighlight> list;
        for (int t = 0; t < int(found.timelines.size()); ++t) {
            if (timeline >= 0 && t != timeline)
                continue;
            const auto& hits = found.timelines[std::size_t(t)].highlights;
            for (int h = 0; h < int(hits.size()); ++h) {
                if (hit < 0 || h == hit)
                    list.push_back(hits[std::size_t(h)]);
            }
        }
        if (!list.empty())
            chosen.emplace_back(found.path, std::move(list));
    };
    if (!row) {
        for (int project = 0; project < int(projects.size()); ++project)
            add(project, -1, -1);
        return chosen;
    }
    const QVariantList place = row->data(0, resultPlaceRole).toList();
    if (place.size() != 4)
        return chosen;
    switch (ResultKind(place[0].toInt())) {
    case ResultKind::project:
        add(place[1].toInt(), -1, -1);
        break;
    case ResultKind::timeline:
        add(place[1].toInt(), place[2].toInt(), -1);
        break;
    case ResultKind::highlight:
        add(place[1].toInt(), place[2].toInt(), place[3].toInt());
        break;
    case ResultKind::marker:
        break;
    }
    return chosen;
}

std::vector<std::pair<QString, std::vector<GlobalSearchHighlight>>> GlobalSearchWindow::selectedHighlights() const
{
    // The selected row, not the whole selection.
    QTreeWidgetItem* row = m_outline->currentItem();
    // The current row can be one that is no longer selected, for instance after Escape; then the
    // first selected row is taken. With none selected, hitsOf gets null and returns all results.
    if (!row || !row->isSelected()) {
        const auto selected = m_outline->selectedItems();
        row = selected.isEmpty() ? nullptr : selected.front();
    }
    return hitsOf(row);
}

QMimeData* GlobalSearchWindow::dragData(const QList<QTreeWidgetItem*>& items) const
{
    // Only the first dragged row counts; a marker, or a row without found highlights, is not dragged.
    if (items.isEmpty() || !items.front())
        return nullptr;
    const auto chosen = hitsOf(items.front());
    if (chosen.size() != 1)
        return nullptr;
    const auto& [path, hits] = chosen.front();
    std::vector<std::shared_ptr<Highlight>> highlights;
    highlights.reserve(hits.size());
    // A highlight holds its row weakly, and writes its name and colour from it: the rows live until written.
    std::vector<std::shared_ptr<Row>> rows;
    rows.reserve(hits.size());
    for (const GlobalSearchHighlight& hit : hits) {
        // Stand-ins of the found highlights, in a row of their own, only to be written as a timeline drag writes.
        const auto& row = rows.emplace_back(Row::create(hit.rowName, hit.color));
        auto highlight = std::make_shared<Highlight>(row, hit.start, hit.end);
        highlight->storeComment(hit.comment);
        auto& events = highlight->mutableEvents();
        for (qsizetype e = 0; e < hit.events.size(); ++e) {
            // Times are matched to names by position, and there may be fewer of them: with names A
            // and B and a single time, A becomes a timed event and B an untimed one.
            const auto time = std::size_t(e) < hit.eventTimes.size() ? hit.eventTimes[std::size_t(e)] : std::nullopt;
            events.push_back(time ? std::make_shared<Event>(hit.events[e], *time, highlight)
                                  : std::make_shared<Event>(hit.events[e], highlight));
        }
        highlights.push_back(std::move(highlight));
    }
    QMimeData* data = TimelineView::highlightDragData(highlights);
    // The project's path travels beside the highlights under its own type, as the rows made here
    // do not tell which project they come from.
    data->setData(QString::fromLatin1(highlightProjectDragType), path.toUtf8());
    return data;
}

namespace {

// Projects read for a search window that were let go while a playlist was being cut from them.
std::vector<std::shared_ptr<ProjectDocument>>& releasedExports()
{
    static std::vector<std::shared_ptr<ProjectDocument>> projects;
    // Quitting mid-export closes them with the application, not after it, among the program's statics.
    static const bool closedAtQuit = [] {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            // The list is emptied before the closing starts, so a call that comes back here while
            // a project closes finds no entry to close twice.
            for (const auto& project : std::exchange(projects, {}))
                project->close();
        });
        return true;
    }();
    (void)closedAtQuit;
    return projects;
}

// Closes a project let go while it exported, once its export has ended. It goes on a later turn: the export's
// completion is still inside the project's own call, which must not delete it.
void closeReleasedExport(const ProjectDocument* exported)
{
    auto& released = releasedExports();
    // `exported` is null for a project that was already open in the application; the list holds
    // only projects owned by a search window, so nothing matches then.
    const auto found = std::find_if(
        released.begin(), released.end(), [&](const auto& project) { return project.get() == exported; });
    if (found == released.end())
        return;
    auto project = std::move(*found);
    released.erase(found);
    project->close();
    // The empty lambda is there for its capture: it holds the project until the event loop has run
    // it.
    QTimer::singleShot(0, QCoreApplication::instance(), [project] {});
}

// A read-only playlist item of the project for a found highlight.
std::shared_ptr<PlaylistHighlight> globalSearchItem(
    const GlobalSearchHighlight& hit, ProjectDocument& document, const std::shared_ptr<Playlist>& playlist)
{
    // Paired with their times as in dragData, but tied to no highlight: the playlist item is given
    // the list itself.
    std::vector<std::shared_ptr<Event>> events;
    for (qsizetype e = 0; e < hit.events.size(); ++e) {
        const auto time = std::size_t(e) < hit.eventTimes.size() ? hit.eventTimes[std::size_t(e)] : std::nullopt;
        events.push_back(time ? std::make_shared<Event>(hit.events[e], *time, std::weak_ptr<Highlight>())
                              : std::make_shared<Event>(hit.events[e], std::weak_ptr<Highlight>()));
    }
    return PlaylistHighlight::initHighlight(
        hit.rowName, hit.color, hit.comment, &events, hit.start, hit.end, &document, nullptr, playlist);
}

} // namespace

void GlobalSearchWindow::playVideo()
{
    // With no row selected this goes through the results of all projects, one call each, since the
    // highlights are played by the project they were found in.
    for (auto& [path, hits] : selectedHighlights()) {
        withProject(path,
            [this, hits = std::move(hits)](ProjectDocument& document, const std::shared_ptr<Playlist>& playlist) {
                std::vector<std::shared_ptr<HighlightProtocol>> items;
                items.reserve(hits.size());
                for (const GlobalSearchHighlight& hit : hits)
                    items.push_back(globalSearchItem(hit, document, playlist));
                // A longer list after the call means that a sub-video was added at its end. It is
                // remembered so that releaseProjects closes the windows opened from here and
                // leaves the project's others alone.
                const std::size_t before = document.subVideos().size();
                document.playHighlights(std::move(items), false);
                if (document.subVideos().size() > before)
                    m_subVideos.push_back(document.subVideos().back());
            });
    }
}

void GlobalSearchWindow::createPlaylist()
{
    auto chosen = selectedHighlights();
    if (chosen.empty())
        return;
    // The package's parts are cut from one project's videos.
    if (chosen.size() > 1) {
        // Reached only without a selected row, since a selected one leads to a single project.
        Functions::showMessage(localized("Choose the results of one project to save them as a standalone playlist.",
                                   "global search create playlist of several projects"),
            AlertStyle::informational, this);
        return;
    }
    auto* windows = ProjectWindows::shared();
    if (!windows)
        return;
    // The highlights are moved into the callback, so a search started while the panel is open does
    // not change what is saved. Without a target, or once the window is gone, nothing is written.
    windows->runPlaylistSavePanel(
        localized("Choose the location to save the standalone playlist file.", "export playlist"), m_query->text(),
        QString::fromLatin1(PlaylistDocument::packageExtension),
        [window = QPointer<GlobalSearchWindow>(this), found = std::move(chosen.front())](
            std::optional<QString> target) {
            if (window && target)
                window->savePlaylist(found.first, found.second, *target);
        });
}

void GlobalSearchWindow::savePlaylist(
    const QString& project, const std::vector<GlobalSearchHighlight>& hits, const QString& target)
{
    // The action may run long after this call, once the project has been read, so it captures
    // copies of the path, the highlights and the target, not the references passed in.
    withProject(project, [this, project, hits, target](ProjectDocument& document, const std::shared_ptr<Playlist>&) {
        // A list of its own, named after the package: the export copies it with its items.
        auto playlist = Playlist::initGlobalSearch(&document);
        playlist->readOnly = false;
        // Only the last suffix is dropped: "Cup.final.ext" gives the name "Cup.final".
        playlist->setName(QFileInfo(target).completeBaseName());
        for (const GlobalSearchHighlight& hit : hits)
            playlist->addHighlights(globalSearchItem(hit, document, playlist));
        // A project read for this window outlives a release while it exports: the export closes it then.
        Project& held = m_projects[project];
        // Counted before the export starts, so a release at any moment during it sees the project
        // in use. The entry is there already, as withProject makes it before it runs this action.
        ++held.exports;
        // Null when the project was already open in the application; there is then nothing to
        // close after the export.
        ProjectDocument* exported = held.owned.get();
        document.createStandalonePlaylist(target, playlist, this,
            [window = QPointer<GlobalSearchWindow>(this), project, exported, target](bool success, std::optional<int>) {
                // Either the window still holds the project and lowers its count, or a release has
                // moved it to releasedExports and it is closed there. Both are tried ahead of the
                // success check, so a failed export lets go of its project too.
                if (window)
                    window->exportEnded(project, exported);
                closeReleasedExport(exported);
                if (!success)
                    return;
                DocumentController::shared().openDocument(
                    target, true, [](std::shared_ptr<Document>, bool, const std::optional<Error>& error) {
                        if (error)
                            Functions::runModalAlert(error->localizedDescription(),
                                { localized("Ok", "default ok button") }, AlertStyle::critical);
                    });
            });
    });
}

void GlobalSearchWindow::exportEnded(const QString& path, const ProjectDocument* owned)
{
    // The pointer is compared as well as the path: after a release the same path can hold a newly
    // read project, whose count an older export must not lower.
    if (auto known = m_projects.find(path); known != m_projects.end() && known->second.owned.get() == owned)
        --known->second.exports;
}

std::vector<std::shared_ptr<SubVideo>> GlobalSearchWindow::subVideos() const
{
    // Expired entries are passed over, not removed; releaseProjects empties the list. The returned
    // pointers keep the sub-videos alive while the caller works with them.
    std::vector<std::shared_ptr<SubVideo>> open;
    for (const auto& weak : m_subVideos) {
        // A closed window has let go of its highlights, though its sub-video may not have gone yet.
        if (auto subVideo = weak.lock(); subVideo && subVideo->highlights() && !subVideo->highlights()->empty())
            open.push_back(std::move(subVideo));
    }
    return open;
}

// Runs `use` with the project at the path and a playlist for its search items. A project already
// known or open is used before this returns; otherwise it is read first and `use` runs in the
// loader's callback, or not at all when loading fails or the window is gone. Callers must
// therefore not count on any effect right after the call.
void GlobalSearchWindow::withProject(
    const QString& path, std::function<void(ProjectDocument&, const std::shared_ptr<Playlist>&)> use)
{
    if (auto known = m_projects.find(path); known != m_projects.end()) {
        if (known->second.document) {
            use(*known->second.document, known->second.playlist);
            return;
        }
        // The entry has outlived its document, so it is dropped and the project is looked up anew.
        m_projects.erase(known);
    }
    const auto open = std::dynamic_pointer_cast<ProjectDocument>(DocumentController::shared().documentForUrl(path));
    if (open && !open->isLoadingForExternalUse()) {
        Project& project = m_projects[path];
        // `owned` stays empty for a project the application has open, so releaseProjects does not
        // close it under the user.
        project.document = open.get();
        project.playlist = Playlist::initGlobalSearch(open.get());
        use(*open, project.playlist);
        return;
    }
    ExternalProjectLoader::loadDocument(path,
        [window = QPointer<GlobalSearchWindow>(this), path, use = std::move(use)](
            MultiProjectLoader::Outcome, std::shared_ptr<ProjectDocument> document) {
            // With the window gone, nothing else here would close the project just read. `use` is
            // not run, as the actions passed in capture the window.
            if (!window) {
                if (document)
                    document->close();
                return;
            }
            if (!document) {
                Functions::showMessage(localized("The project “%@” could not be opened.", "global search play error",
                                           QFileInfo(path).completeBaseName()),
                    AlertStyle::warning, window.data());
                return;
            }
            // Two plays of one project before it was read: the first read is kept.
            Project& project = window->m_projects[path];
            if (!project.document) {
                project.owned = document;
                project.document = document.get();
                project.playlist = Playlist::initGlobalSearch(document.get());
            } else {
                document->close();
            }
            // Runs on the kept project, not necessarily the one just read, so both plays share one
            // document and playlist.
            use(*project.document, project.playlist);
        });
}

void GlobalSearchWindow::releaseProjects()
{
    // The sub-video windows close before the projects they play from. subVideos() returns a list
    // of its own, so closing a window may change the project's list or m_subVideos without
    // upsetting the loop.
    for (const auto& subVideo : subVideos()) {
        if (SubVideoWindow* window = subVideo->windowController())
            window->close();
    }
    m_subVideos.clear();
    for (auto& [path, project] : m_projects) {
        if (!project.owned)
            continue;
        // One still exporting is kept, also past this window, and closed by its export.
        if (project.exports > 0)
            releasedExports().push_back(std::move(project.owned));
        else
            project.owned->close();
    }
    m_projects.clear();
}
