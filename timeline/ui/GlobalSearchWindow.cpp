#include "timeline/ui/GlobalSearchWindow.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/GlobalSearchEngine.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using Global = PreferenceIdentifier::SearchReplace::Global;
using Shared = PreferenceIdentifier::SearchReplace;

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

QString highlightText(const GlobalSearchHighlight& highlight)
{
    QString text = Functions::timeString(float(highlight.start)) + '-' + Functions::timeString(float(highlight.end))
        + QStringLiteral(" - ") + highlight.rowName + ' ';
    if (!highlight.events.isEmpty())
        text += '(' + highlight.events.join(',') + ')';
    return text + ' ' + highlight.comment.value_or(QString());
}

} // namespace

GlobalSearchWindow::GlobalSearchWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_engine(new GlobalSearchEngine(this))
{
    setObjectName(QStringLiteral("GlobalSearchWindowController"));
    setWindowTitle(localized("Search in projects", "global search window title"));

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
    auto* clear = new QPushButton(localized("Clear", "global search clear button"));
    clear->setObjectName(QStringLiteral("clear"));
    connect(clear, &QPushButton::clicked, this, &GlobalSearchWindow::clearResults);
    queryLine->addWidget(clear);
    layout->addLayout(queryLine);

    // Each box is its setting; the engine reads them as it searches, so a click counts for what is searched next.
    auto* options = new QGridLayout;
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

    m_outline = new QTreeWidget;
    m_outline->setObjectName(QStringLiteral("outlineView"));
    m_outline->setHeaderHidden(true);
    m_outline->setColumnCount(1);
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_outline, 1);

    setFolder(Preferences::getString(Global::GlobalSearchReplaceLastPath, QString()));
    connect(m_engine, &GlobalSearchEngine::projectsFound, this, &GlobalSearchWindow::rebuildOutline);
    connect(m_engine, &GlobalSearchEngine::projectChanged, this, &GlobalSearchWindow::updateProject);
    connect(m_engine, &GlobalSearchEngine::searchingChanged, this, &GlobalSearchWindow::showSearching);
    resize(720, 560);
}

GlobalSearchWindow::~GlobalSearchWindow() = default;

GlobalSearchWindow* GlobalSearchWindow::showShared()
{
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
    if (m_engine->isSearching()) {
        m_engine->stop();
        return;
    }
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
}

void GlobalSearchWindow::chooseFolder()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, localized("Choose the folder to search", "global search folder panel"), m_folder->text());
    if (!chosen.isEmpty())
        setFolder(chosen);
}

void GlobalSearchWindow::showSearching(bool searching)
{
    m_searchButton->setText(searching ? localized("Stop", "Search button stop") : localized("Search", "Search button"));
    m_progress->setVisible(searching);
    if (searching)
        m_progress->setValue(0);
}

void GlobalSearchWindow::rebuildOutline()
{
    m_outline->clear();
    for (int index = 0; index < int(m_engine->projects().size()); ++index) {
        auto* item = new QTreeWidgetItem(m_outline);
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
    if (project.state == GlobalSearchProject::State::finished && item->childCount() == 0) {
        for (const auto& timeline : project.timelines) {
            auto* child = new QTreeWidgetItem(item, { timelineText(timeline) });
            child->setIcon(0, statusIcon(timeline.hasResults() ? green : red));
            child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            for (const auto& marker : timeline.markers) {
                auto* row = new QTreeWidgetItem(child, { marker.name });
                row->setToolTip(0, Functions::timeString(float(marker.time)));
            }
            for (const auto& highlight : timeline.highlights) {
                auto* row = new QTreeWidgetItem(child, { highlightText(highlight) });
                row->setIcon(0, statusIcon(highlight.color));
            }
        }
    }
    const int count = int(projects.size());
    if (count > 0 && m_engine->isSearching())
        m_progress->setValue(m_engine->finishedCount() * 100 / count);
}

void GlobalSearchWindow::storeSettings() const
{
    Preferences::set(Global::GlobalSearchReplaceIncludeSubFolders, m_subFolders->isChecked());
    if (!m_folder->text().isEmpty())
        Preferences::set(Global::GlobalSearchReplaceLastPath, m_folder->text());
}

void GlobalSearchWindow::closeEvent(QCloseEvent* event)
{
    storeSettings();
    // Closing lets go of the run at once, its worker included.
    m_engine->clear();
    QWidget::closeEvent(event);
}

void GlobalSearchWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        m_outline->clearSelection();
        return;
    }
    QWidget::keyPressEvent(event);
}
