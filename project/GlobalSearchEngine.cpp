/*
 * Walks a folder for project packages and searches their timeline files on a worker, while the
 * list of results changes only on the main thread. The worker reaches that list through queued
 * calls: first the packages found, then for each package its change to searching and its results.
 * Every such call carries its Run and is dropped unless that is still the current one, so a stop
 * or a new start need not wait for the old worker. Reading and searching a package are static
 * steps that use no member of the engine.
 */
#include "project/GlobalSearchEngine.h"

#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "services/PackageFiles.h"
#include "services/StringExtensions.h"
#include "timeline/GlobalSearch.h"
#include "timeline/TimelineJsonFields.h"
#include "timeline/TimelineJsonFile.h"
#include "timeline/TimelineJsonScan.h"
#include "timeline/TimelineSearchRules.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThreadPool>

#include <algorithm>

// One run's shared state between the main thread and its worker; a stop makes the worker end at its next step.
struct GlobalSearchEngine::Run {
    // The folder, the sub-folder choice and the query are set before the worker starts and stay
    // unchanged, so they need no lock; the flag is the one field written while the worker runs.
    QString folder;
    bool subFolders = false;
    QString query;
    std::atomic<bool> cancelled { false };
};

QString GlobalSearchProject::name() const
{
    // Only the last extension is cut: "Cup.2.Qorlproject" gives "Cup.2".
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
    // Set before the pools go, or the wait below would last for the rest of the search.
    if (m_run)
        m_run->cancelled = true;
    // Each pool waits for its worker, which ends at its next step.
    m_workers.clear();
}

namespace {

void scanInto(const QString& folder, bool subFolders, QSet<QString>& visited, QStringList& found)
{
    // The canonical path resolves links, so two ways to one folder share one entry in `visited`
    // and a link back to a parent ends the recursion. It is empty for a folder that does not
    // exist.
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
        // The extension is tested before the folder check because a package is itself a folder,
        // and the walk must not enter it. A plain file with this extension is listed too;
        // readPackage() turns it down later with a message.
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

// Each check has its own message, so the error names the first thing found wrong. The settings are
// parsed only to show that the package is readable; their content is not used here.
Expected<QStringList> GlobalSearchEngine::readPackage(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isDir())
        return Error(localized("“%@” is not a project package.", "global search reading error", name));
    const QString settings = QDir(path).filePath(QString::fromLatin1(ProjectDocument::settingsFileName));
    if (PackageFiles::isAbsent(settings))
        return Error(localized("“%@” has no project settings.", "global search reading error", name));
    const auto bytes = PackageFiles::read(settings, path, PropertyList::maximumDataSize);
    if (!bytes)
        return Error(localized("The settings of “%@” could not be read: %@", "global search reading error", name,
            bytes.error().message));
    const auto read = PropertyList::read(*bytes);
    if (!read)
        return Error(localized("The settings of “%@” could not be read (%@).", "global search reading error", name,
            read.error().reason));
    // A property list can hold something else at its top, such as an array; only a dictionary
    // passes.
    if (read->typeId() != QMetaType::QVariantMap)
        return Error(localized("The settings of “%@” could not be read.", "global search reading error", name));
    return TimelineFiles::listTimelineFiles(path);
}

namespace {

// A row that matches as a whole gives all its highlights; in any other row each highlight has to
// match by itself, through its comment or its events as the rules decide.
GlobalSearchTimeline searchFields(const QString& name, const TimelineJsonScan& fields, const QString& query)
{
    GlobalSearchTimeline found;
    found.name = name;
    // A search of its own, told to no timeline: it only lends its query, options and matching to the rules.
    GlobalSearch search { std::weak_ptr<SearchReplaceDelegate>() };
    search.search(query);
    const TimelineSearchRules rules(search);

    // Every marker shows while a search runs until the rules hide it, as in the timeline.
    for (const auto& [markerName, time] : fields.markers) {
        if (rules.markerShown(markerName, false).value_or(true))
            found.markers.push_back({ markerName, time });
    }
    // Nothing of a searched file is selected. No search running (an empty query) hides nothing.
    std::vector<const TimelineJsonScan::Highlight*> hits;
    for (const auto& row : fields.rows) {
        const bool wholeRow = !search.searching() || rules.rowMatches(row.name);
        if (!wholeRow && !rules.looksIntoHighlights())
            continue;
        // The list is reused from row to row and holds pointers into `fields`, which must stay
        // unchanged until the hits are copied out below.
        hits.clear();
        for (const auto& highlight : row.highlights) {
            // A highlight names its events as a half-open range of the row's list: firstEvent 3
            // and endEvent 5 mean events 3 and 4, and equal values mean none.
            const auto first = row.events.begin() + qsizetype(highlight.firstEvent);
            const auto last = row.events.begin() + qsizetype(highlight.endEvent);
            if (!wholeRow
                && !rules.highlightMatchesAny(row.name, false, false, highlight.comment, [&](const auto& test) {
                       return std::any_of(first, last, [&](const auto& event) { return test(event.name, bool(event.time)); });
                   }))
                continue;
            hits.push_back(&highlight);
        }
        // The row's order by start, as the timeline keeps it: the hits keep their places among each other.
        std::stable_sort(hits.begin(), hits.end(), [](const auto* a, const auto* b) { return a->start < b->start; });
        for (const auto* highlight : hits) {
            TimelineJsonFields::DistinctEvents distinct;
            for (auto event = highlight->firstEvent; event < highlight->endEvent; ++event)
                distinct.add(TimelineJsonFields::EventFields(row.events[event]));
            GlobalSearchHighlight hit { row.name, row.color, highlight->start, highlight->end, highlight->comment, {}, {} };
            auto events = distinct.take();
            hit.events.reserve(qsizetype(events.size()));
            hit.eventTimes.reserve(events.size());
            // Names and times are filled in step, so the same index in both lists belongs to the
            // same event.
            for (auto& event : events) {
                hit.events << std::move(event.name);
                hit.eventTimes.push_back(event.time);
            }
            found.highlights.push_back(std::move(hit));
        }
    }
    return found;
}

} // namespace

GlobalSearchTimeline GlobalSearchEngine::searchTimeline(
    const QString& name, const QJsonObject& document, const QString& query)
{
    return searchFields(name, TimelineJsonScan::fromDocument(document), query);
}

Expected<GlobalSearchTimeline> GlobalSearchEngine::searchTimelineText(
    const QString& name, const QByteArray& text, const QString& query)
{
    // Most files are read straight from their text; the rest are parsed whole, which takes them or says why not.
    if (const auto fields = TimelineJsonScan::read(text))
        return searchFields(name, *fields, query);
    const auto document = TimelineJsonFile::parse(text);
    if (!document)
        return document.error();
    return searchTimeline(name, *document, query);
}

Expected<std::vector<GlobalSearchTimeline>> GlobalSearchEngine::searchPackage(
    const QString& path, const QString& query, const std::atomic<bool>& cancelled)
{
    // Unreadable settings fail the whole package, while a bad timeline file below fills only its
    // own entry and the others are still searched.
    const auto names = readPackage(path);
    if (!names)
        return names.error();
    std::vector<GlobalSearchTimeline> found;
    found.reserve(std::size_t(names->size()));
    for (const QString& name : *names) {
        // A cancelled search returns its partial list as a success, so the caller has to look at
        // the flag itself before using the list, as work() does.
        if (cancelled)
            break;
        const auto text = TimelineFiles::readBytes(path, name);
        auto searched = text ? searchTimelineText(name, *text, query) : Expected<GlobalSearchTimeline>(text.error());
        if (searched) {
            found.push_back(std::move(searched).value());
        } else {
            GlobalSearchTimeline failed;
            failed.name = name;
            failed.error = searched.error().localizedDescription();
            found.push_back(std::move(failed));
        }
    }
    return found;
}

bool GlobalSearchEngine::start(const QString& folder, bool subFolders, const QString& query)
{
    // The old run ends before the arguments are checked, so a call that returns false has still
    // stopped it and dropped its results.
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
    // A pool for each run lets the new search begin at once, even while the worker of a stopped
    // run is still reading a file.
    auto pool = std::make_unique<QThreadPool>();
    pool->setMaxThreadCount(1);
    // The plain `this` stays valid for the worker because the destructor waits for its pool.
    pool->start([this, run] { work(run); });
    m_workers.push_back(std::move(pool));
    m_searching = true;
    emit searchingChanged(true);
    return true;
}

// Runs on the worker and touches m_run and m_projects only inside the queued calls. Those arrive
// in the order they were posted, so the list is filled before the first setState() looks into it.
void GlobalSearchEngine::work(const std::shared_ptr<Run>& run)
{
    const QStringList paths = scanFolder(run->folder, run->subFolders);
    if (run->cancelled)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, run, paths] {
            // The run may have been stopped or replaced between posting and delivery.
            if (m_run != run)
                return;
            m_projects.clear();
            for (const QString& path : paths)
                m_projects.push_back({ path, GlobalSearchProject::State::loading, std::nullopt, {} });
            emit projectsFound();
            // Without packages no finishProject() will follow to end the run, so it ends here.
            if (paths.isEmpty())
                endRun();
        },
        Qt::QueuedConnection);

    for (int index = 0; index < paths.size(); ++index) {
        if (run->cancelled)
            return;
        QMetaObject::invokeMethod(
            this, [this, run, index] { setState(run, index, GlobalSearchProject::State::searching); },
            Qt::QueuedConnection);
        // The shared pointer carries the results over without a copy. The worker leaves them alone
        // once the call is posted, so they can be moved out there.
        auto found = std::make_shared<Expected<std::vector<GlobalSearchTimeline>>>(
            searchPackage(paths[index], run->query, run->cancelled));
        // Tested again because searchPackage() cuts its list short on a stop, and that part must
        // not pass for a finished project.
        if (run->cancelled)
            return;
        QMetaObject::invokeMethod(
            this, [this, run, index, found] { finishProject(run, index, std::move(*found)); }, Qt::QueuedConnection);
    }
}

void GlobalSearchEngine::setState(const std::shared_ptr<Run>& run, int index, GlobalSearchProject::State state)
{
    // Without the comparison, a late call for index 2 of an earlier run would mark whichever
    // package stands third in the new list.
    if (m_run != run || index >= int(m_projects.size()))
        return;
    m_projects[std::size_t(index)].state = state;
    emit projectChanged(index);
}

void GlobalSearchEngine::finishProject(
    const std::shared_ptr<Run>& run, int index, Expected<std::vector<GlobalSearchTimeline>> found)
{
    if (m_run != run || index >= int(m_projects.size()))
        return;
    GlobalSearchProject& project = m_projects[std::size_t(index)];
    if (found)
        project.timelines = std::move(found).value();
    else
        project.error = found.error().localizedDescription();
    project.state = GlobalSearchProject::State::finished;
    emit projectChanged(index);
    // A project that failed counts as finished too. With three projects, the call for index 2
    // brings the count to 3 and ends the run.
    if (finishedCount() == int(m_projects.size()))
        endRun();
}

int GlobalSearchEngine::finishedCount() const
{
    return int(std::count_if(m_projects.begin(), m_projects.end(),
        [](const auto& project) { return project.state == GlobalSearchProject::State::finished; }));
}

// Letting go of the run makes its calls still in the queue stale; the worker's own pointer keeps
// the Run alive until it returns. The signal goes out only when a search was on, so a second call
// is silent.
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
    // The flag has to be raised while m_run still points to the run, as endRun() resets it. The
    // worker is not waited for; its pool stays in m_workers.
    if (m_run)
        m_run->cancelled = true;
    endRun();
}

void GlobalSearchEngine::clear()
{
    // With no current run left, results still in the queue cannot refill the emptied list.
    stop();
    m_projects.clear();
    emit projectsFound();
}
