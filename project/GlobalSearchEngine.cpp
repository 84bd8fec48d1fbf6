#include "project/GlobalSearchEngine.h"

#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/GlobalSearch.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

// One run's shared state between the main thread and its worker. The worker reads one package at a time and waits
// until the main thread has searched it (the project slot); a stop wakes it and it ends.
struct GlobalSearchEngine::Run {
    QString folder;
    bool subFolders = false;
    QString query;
    std::atomic<bool> cancelled { false };
    std::mutex mutex;
    std::condition_variable wake;
    bool slotFree = true;

    void cancel()
    {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        wake.notify_all();
    }
    // False once cancelled.
    bool takeSlot()
    {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return slotFree || cancelled.load(); });
        if (cancelled)
            return false;
        slotFree = false;
        return true;
    }
    void releaseSlot()
    {
        {
            std::lock_guard lock(mutex);
            slotFree = true;
        }
        wake.notify_all();
    }
};

QString GlobalSearchProject::name() const
{
    return QFileInfo(path).completeBaseName();
}

bool GlobalSearchProject::hasResults() const
{
    return std::any_of(timelines.begin(), timelines.end(), [](const auto& timeline) { return timeline.hasResults(); });
}

GlobalSearchEngine::GlobalSearchEngine(QObject* parent)
    : QObject(parent)
{
}

GlobalSearchEngine::~GlobalSearchEngine()
{
    if (m_run)
        m_run->cancel();
    // Each pool waits for its worker, which ends at its next step.
    m_workers.clear();
}

namespace {

void scanInto(const QString& folder, bool subFolders, QSet<QString>& visited, QStringList& found)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return localizedStandardCompare(a, b) < 0; });
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (info.suffix() == QLatin1String(GlobalSearchEngine::projectExtension))
            found << path;
        else if (subFolders && info.isDir())
            scanInto(path, subFolders, visited, found);
    }
}

} // namespace

QStringList GlobalSearchEngine::scanFolder(const QString& folder, bool subFolders)
{
    QStringList found;
    QSet<QString> visited;
    scanInto(folder, subFolders, visited, found);
    return found;
}

Expected<GlobalSearchEngine::PackageContents> GlobalSearchEngine::readPackage(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isDir())
        return Error(localized("“%@” is not a project package.", "global search reading error", name));
    const QString settings = QDir(path).filePath(QString::fromLatin1(ProjectDocument::settingsFileName));
    if (!QFileInfo(settings).isFile())
        return Error(localized("“%@” has no project settings.", "global search reading error", name));
    const auto read = PropertyList::readFile(settings);
    if (!read)
        return Error(localized("The settings of “%@” could not be read: %@", "global search reading error", name,
            read.error().localizedDescription()));
    if (read->typeId() != QMetaType::QVariantMap)
        return Error(localized("The settings of “%@” could not be read.", "global search reading error", name));

    PackageContents contents;
    contents.names = TimelineFiles::listTimelineFiles(path);
    contents.documents.reserve(contents.names.size());
    for (const QString& timeline : contents.names)
        contents.documents.push_back(TimelineJsonFile::readFile(TimelineFiles::timelineFilePath(path, timeline)));
    return contents;
}

GlobalSearchTimeline GlobalSearchEngine::searchTimeline(
    const QString& name, const QJsonObject& document, const QString& query)
{
    GlobalSearchTimeline found;
    found.name = name;
    const auto timeline = Timeline::create(nullptr);
    TimelineJsonFile::readInto(*timeline, document, {});
    timeline->setSearchReplace(std::make_unique<GlobalSearch>(std::weak_ptr<SearchReplaceDelegate>(timeline)));
    timeline->searchReplace()->search(query);
    for (const auto& marker : timeline->globalMarkers()) {
        if (marker->isVisible)
            found.markers.push_back({ marker->name, marker->time });
    }
    for (const auto& row : timeline->rows()) {
        if (!row->isVisible)
            continue;
        for (const auto& highlight : row->highlights()) {
            if (!highlight->isVisible)
                continue;
            GlobalSearchHighlight hit { row->name(), row->color(), highlight->start(), highlight->end(),
                highlight->comment(), {} };
            for (const auto& event : highlight->events())
                hit.events << event->name();
            found.highlights.push_back(std::move(hit));
        }
    }
    return found;
}

bool GlobalSearchEngine::start(const QString& folder, bool subFolders, const QString& query)
{
    stop();
    if (!m_projects.empty()) {
        m_projects.clear();
        emit projectsFound();
    }
    if (query.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    // Workers of earlier runs that have ended are let go; one still reading stays until it has.
    std::erase_if(m_workers, [](const auto& pool) { return pool->activeThreadCount() == 0; });

    auto run = std::make_shared<Run>();
    run->folder = folder;
    run->subFolders = subFolders;
    run->query = query;
    m_run = run;
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    pool->start([this, run] { work(run); });
    m_workers.push_back(std::move(pool));
    m_searching = true;
    emit searchingChanged(true);
    return true;
}

void GlobalSearchEngine::work(const std::shared_ptr<Run>& run)
{
    const QStringList paths = scanFolder(run->folder, run->subFolders);
    if (run->cancelled)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, run, paths] {
            if (m_run != run)
                return;
            m_projects.clear();
            for (const QString& path : paths)
                m_projects.push_back({ path, GlobalSearchProject::State::loading, std::nullopt, {} });
            emit projectsFound();
            if (paths.isEmpty())
                endRun();
        },
        Qt::QueuedConnection);

    for (int index = 0; index < paths.size(); ++index) {
        if (!run->takeSlot())
            return;
        auto contents = std::make_shared<Expected<PackageContents>>(readPackage(paths[index]));
        if (run->cancelled)
            return;
        QMetaObject::invokeMethod(
            this, [this, run, index, contents] { finishProject(run, index, std::move(*contents)); },
            Qt::QueuedConnection);
    }
}

void GlobalSearchEngine::finishProject(const std::shared_ptr<Run>& run, int index, Expected<PackageContents> read)
{
    if (m_run != run || index >= int(m_projects.size()))
        return;
    GlobalSearchProject& project = m_projects[std::size_t(index)];
    if (!read) {
        project.error = read.error().localizedDescription();
        project.state = GlobalSearchProject::State::finished;
        emit projectChanged(index);
        run->releaseSlot();
        if (finishedCount() == int(m_projects.size()))
            endRun();
        return;
    }
    project.state = GlobalSearchProject::State::searching;
    emit projectChanged(index);
    searchStep(run, index, std::make_shared<PackageContents>(std::move(read).value()), 0);
}

void GlobalSearchEngine::searchStep(
    const std::shared_ptr<Run>& run, int index, const std::shared_ptr<PackageContents>& contents, int timeline)
{
    if (m_run != run)
        return;
    GlobalSearchProject& project = m_projects[std::size_t(index)];
    if (timeline < contents->names.size()) {
        const QString& name = contents->names[timeline];
        const auto& document = contents->documents[std::size_t(timeline)];
        if (document) {
            project.timelines.push_back(searchTimeline(name, *document, run->query));
        } else {
            GlobalSearchTimeline failed;
            failed.name = name;
            failed.error = document.error().localizedDescription();
            project.timelines.push_back(std::move(failed));
        }
        // One timeline per turn of the main loop, so a large project never holds the windows up for long.
        QTimer::singleShot(
            0, this, [this, run, index, contents, timeline] { searchStep(run, index, contents, timeline + 1); });
        return;
    }
    project.state = GlobalSearchProject::State::finished;
    emit projectChanged(index);
    run->releaseSlot();
    if (finishedCount() == int(m_projects.size()))
        endRun();
}

int GlobalSearchEngine::finishedCount() const
{
    return int(std::count_if(m_projects.begin(), m_projects.end(),
        [](const auto& project) { return project.state == GlobalSearchProject::State::finished; }));
}

void GlobalSearchEngine::endRun()
{
    m_run.reset();
    if (m_searching) {
        m_searching = false;
        emit searchingChanged(false);
    }
}

void GlobalSearchEngine::stop()
{
    if (m_run)
        m_run->cancel();
    endRun();
}

void GlobalSearchEngine::clear()
{
    stop();
    m_projects.clear();
    emit projectsFound();
}
