/*
 * Loads one project for a report and keeps it current. loadDocument gathers the possible paths,
 * loadCandidate tries them in turn, and finishLoading, adoptLoaded and endLoad take over the
 * answer and announce it. Two counters guard the asynchronous steps: m_loadGeneration rejects
 * overtaken loads, and m_documentGeneration rejects timeline reads of a project since replaced or
 * closed. The callbacks hold weak pointers, so the object must be owned by a shared_ptr before a
 * load starts, or its results are dropped.
 */
#include "reports/MultiProject.h"

#include "platform/Dispatch.h"
#include "platform/NotificationName.h"
#include "reports/MultiProjectHighlight.h"
#include "reports/MultiProjectReportFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonValue>
#include <QUrl>

#include <utility>

namespace {

// The whole table or nothing: one value that is not a text makes it empty.
QHash<QString, QString> stringTable(const QJsonValue& value)
{
    QHash<QString, QString> table;
    if (!value.isObject())
        return table;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {};
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

// Lets go of a project read for a load that was overtaken.
void multiProjectDropRead(std::unique_ptr<MultiProjectLoader::Project> project)
{
    if (!project)
        return;
    // close takes a callback, and the pointer captured in it keeps the project alive until that
    // callback is let go.
    std::shared_ptr<MultiProjectLoader::Project> closing(project.release());
    closing->close([closing] { });
}

void postFinishedLoading(const MultiProject* source)
{
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::multiProjectFinishedLoading), source);
}

} // namespace

MultiProject::MultiProject(QString url)
    : m_url(std::move(url))
{
}

MultiProject::~MultiProject()
{
    // The observer is added only when a load has got as far as finishLoading, so a source without
    // such a load has nothing to remove.
    if (m_saveObserver)
        NotificationCenter::defaultCenter().removeObserver(m_saveObserver);
}

std::shared_ptr<MultiProject> MultiProject::fromEntry(
    const QJsonObject& entry, const std::optional<QString>& reportPath)
{
    const std::optional<QString> path = MultiProjectReportFile::localPath(entry.value(QLatin1String("url")));
    if (!path)
        return nullptr;
    auto source = std::make_shared<MultiProject>(*path);
    // absolutePath drops the file name: a report at "/reports/a.rep" gives the folder "/reports".
    if (reportPath && !reportPath->isEmpty())
        source->m_localUrl = QFileInfo(*reportPath).absolutePath();
    source->m_variables = stringTable(entry.value(QLatin1String("variables")));
    const QJsonValue enabled = entry.value(QLatin1String("isEnabled"));
    // A missing or non-boolean value counts as enabled.
    source->m_isEnabled = enabled.isBool() ? enabled.toBool() : true;
    return source;
}

std::shared_ptr<MultiProject> MultiProject::loadingEntry(
    const QJsonObject& entry, const std::optional<QString>& reportPath)
{
    auto source = fromEntry(entry, reportPath);
    // Started at once: the packages are read while the report's window is made.
    if (source)
        source->loadDocument(false);
    return source;
}

void MultiProject::reload(bool takeVariables)
{
    // The weak pointer lets the source be destroyed before the turn comes; the reload then does
    // nothing.
    runOnMain([weak = weak_from_this(), takeVariables] {
        if (const auto self = weak.lock())
            self->loadDocument(takeVariables);
    });
}

void MultiProject::loadDocument(bool takeVariables)
{
    // Raised before the first candidate is tried, since loadCandidate captures the new value and
    // an answer still under way carries an older one.
    ++m_loadGeneration;
    // The stored path goes first. With the url "/old/Match" and the folder "/reports", the list
    // becomes "/old/Match", "/reports/Match".
    std::vector<QString> candidates { m_url };
    if (m_localUrl && !m_localUrl->isEmpty()) {
        // Only the package's own name is looked for there, never a path that leads elsewhere.
        const QString name = QFileInfo(QDir::cleanPath(m_url)).fileName();
        // cleanPath has removed a trailing slash, so "/old/Match/" still gives "Match". A path
        // that leaves no real name adds no second candidate.
        if (!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")) {
            const QString beside = QDir::cleanPath(*m_localUrl + QLatin1Char('/') + name);
            // A package that already lies beside the report is not tried twice.
            if (beside != m_url)
                candidates.push_back(beside);
        }
    }
    loadCandidate(std::move(candidates), 0, takeVariables);
}

void MultiProject::loadCandidate(std::vector<QString> candidates, std::size_t index, bool takeVariables)
{
    MultiProjectLoader* loader = MultiProjectLoader::shared();
    // Reached without an installed loader or after the last candidate was not read. The load still
    // ends and is announced, so nobody waits for it.
    if (!loader || index >= candidates.size()) {
        m_projectExists = false;
        endLoad();
        return;
    }
    // Copied out before the vector is moved into the callback, which needs the list for the next
    // attempt and the path for the result.
    const QString path = candidates[index];
    loader->load(path,
        [weak = weak_from_this(), candidates = std::move(candidates), index, takeVariables, path,
            load = m_loadGeneration](
            MultiProjectLoader::Outcome outcome, std::unique_ptr<MultiProjectLoader::Project> project) mutable {
            const auto self = weak.lock();
            // Overtaken by a later load or by a close: that one counts.
            if (!self || self->m_loadGeneration != load) {
                multiProjectDropRead(std::move(project));
                return;
            }
            // Only notRead moves on to the next path; any other outcome settles the load on this
            // one. The next attempt runs under the same load number.
            if (outcome == MultiProjectLoader::Outcome::notRead) {
                self->loadCandidate(std::move(candidates), index + 1, takeVariables);
                return;
            }
            self->finishLoading(path, takeVariables, outcome, std::move(project));
        });
}

void MultiProject::finishLoading(const QString& path, bool takeVariables, MultiProjectLoader::Outcome outcome,
    std::unique_ptr<MultiProjectLoader::Project> project)
{
    observeProjectSaves();
    // A timeline that failed leaves what an earlier load found.
    if (outcome != MultiProjectLoader::Outcome::loaded || !project) {
        endLoad();
        return;
    }
    // Done before adoptLoaded, which takes the project away. With Team = Reds stored here, a
    // project value "Blues" replaces it, an empty one removes it, and names the project does not
    // mention stay.
    if (takeVariables) {
        for (const auto& [name, value] : project->replacementValues()) {
            if (value.isEmpty())
                m_variables.remove(name);
            else
                m_variables.insert(name, value);
        }
    }
    adoptLoaded(path, std::move(project));
}

void MultiProject::adoptLoaded(const QString& path, std::unique_ptr<MultiProjectLoader::Project> project)
{
    m_projectExists = true;
    m_document = std::move(project);
    // The former project has just been destroyed by the assignment; the new number makes timeline
    // reads begun on it count for nothing.
    ++m_documentGeneration;
    // The next load starts with the place that worked.
    m_url = path;
    const std::optional<QString> current = m_document->currentTimeline();
    const QStringList files = m_document->timelineFiles();
    // Falls back to the first timeline file, or to an empty name when the project has none.
    m_currentTimeline = current ? *current : files.value(0);
    endLoad();
}

void MultiProject::endLoad()
{
    // Set before posting, so an observer that asks doneLoading during the notification sees true.
    m_doneLoading = true;
    postFinishedLoading(this);
}

void MultiProject::observeProjectSaves()
{
    // One observer serves the source for its whole life, however many loads follow.
    if (m_saveObserver)
        return;
    m_saveObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::documentDidSave), nullptr, NotificationCenter::Delivery::MainThread,
        [weak = weak_from_this()](const Notification& notification) {
            if (const auto self = weak.lock())
                self->projectDidSave(notification);
        });
}

void MultiProject::projectDidSave(const Notification& notification)
{
    // The notification is not tied to one document, so saves of other files, and those arriving
    // while no project is held, are passed over here.
    if (!m_document || !notification.object || !m_document->isOtherCopyOfSameFile(notification))
        return;
    m_doneLoading = false;
    postFinishedLoading(this);
    // Emptied so that the switch below reads the file again instead of answering at once.
    const QString remembered = std::exchange(m_currentTimeline, QString());
    // When the remembered name was empty too, the names are equal and the callback runs at once,
    // which ends the load straight away.
    setCurrentTimeline(remembered, [weak = weak_from_this(), remembered](bool loaded) {
        const auto self = weak.lock();
        if (!self)
            return;
        // A file that could not be read again leaves the copy read before, which still is that timeline.
        if (!loaded)
            self->m_currentTimeline = remembered;
        self->endLoad();
    });
}

void MultiProject::setCurrentTimeline(const QString& name, std::function<void(bool ok)> completion)
{
    // Answered within the call itself, without checking that a project is loaded.
    if (name == m_currentTimeline) {
        if (completion)
            completion(true);
        return;
    }
    runOnMain([weak = weak_from_this(), name, completion = std::move(completion)] {
        const auto self = weak.lock();
        if (!self)
            return;
        // Looked up in the later turn, so the project held by then decides, not the one held at
        // the call.
        if (!self->m_document || !self->m_document->timelineFiles().contains(name)) {
            if (completion)
                completion(false);
            return;
        }
        self->m_document->loadTimeline(
            name, [weak, generation = self->m_documentGeneration, name, completion](bool loaded) {
                const auto source = weak.lock();
                // A document being present does not show that it is the one that was read, hence
                // the comparison of the numbers.
                if (!source || !source->m_document || source->m_documentGeneration != generation)
                    return;
                // After a failed read the previous name stays current.
                if (loaded)
                    source->m_currentTimeline = name;
                if (completion)
                    completion(loaded);
            });
    });
}

bool MultiProject::setReplacementValue(const QString& name, const std::optional<QString>& value)
{
    if (!value || value->isEmpty())
        return m_variables.remove(name) > 0;
    const auto stored = m_variables.constFind(name);
    if (stored != m_variables.constEnd() && *stored == *value)
        return false;
    m_variables.insert(name, *value);
    return true;
}

void MultiProject::closeDocument()
{
    // A load still being read is not taken either.
    ++m_loadGeneration;
    if (!m_document)
        return;
    // Drops the answers of timeline reads still running on this project. The url, the current
    // timeline name and the exists flag keep their values.
    ++m_documentGeneration;
    // Kept alive until its write has ended.
    std::shared_ptr<MultiProjectLoader::Project> closing(m_document.release());
    closing->close([closing] { });
}

std::shared_ptr<Timeline> MultiProject::loadedTimeline() const
{
    return m_document ? m_document->timeline() : nullptr;
}

std::shared_ptr<HighlightProtocol> MultiProject::wrap(const std::shared_ptr<Highlight>& highlight) const
{
    if (!highlight)
        return nullptr;
    // In a const method shared_from_this gives a pointer to const, and the wrapper takes a mutable
    // one. The wrapper then shares ownership of this source.
    return MultiProjectHighlight::create(highlight, std::const_pointer_cast<MultiProject>(shared_from_this()));
}
