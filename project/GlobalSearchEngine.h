#pragma once

#include "platform/Expected.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

// One matching highlight of a searched timeline, copied out of it.
struct GlobalSearchHighlight {
    QString rowName;
    QColor color;
    double start = 0;
    double end = 0;
    std::optional<QString> comment;
    QStringList events;
    // The time of each event of `events`; none for an untimed one.
    std::vector<std::optional<double>> eventTimes;
};

struct GlobalSearchMarker {
    QString name;
    double time = 0;
};

// What one timeline file of a project yielded: its matching markers (in marker order), then its matching
// highlights (in row order); or the reader's message when the file could not be read.
struct GlobalSearchTimeline {
    QString name;
    std::vector<GlobalSearchMarker> markers;
    std::vector<GlobalSearchHighlight> highlights;
    std::optional<QString> error;

    bool hasResults() const { return !markers.empty() || !highlights.empty(); }
};

// One project package found in the folder, and where its search stands.
struct GlobalSearchProject {
    enum class State { loading, searching, finished };

    QString path;
    State state = State::loading;
    // The reader's message when the package could not be read as a project.
    std::optional<QString> error;
    std::vector<GlobalSearchTimeline> timelines;

    // The package's name without its extension.
    QString name() const;
    bool hasResults() const;
};

// The search across every project package of a folder (and, when asked, of its sub-folders): the packages are
// found, read and searched one at a time on a worker thread of the run, each timeline file read straight from its
// text (TimelineJsonScan; parsed whole when it is not in the writer's plain form) and searched by the timeline
// search's rules under the global search's own options (GlobalSearch), without building a model; the main thread
// only takes in the hits. The packages are only read: nothing is locked, replaced or written, and no
// document or recent-documents entry is made. A new run, a stop and a clear take effect at once: the worker of an
// earlier run stops at its next step and its results are dropped. The object lives on the main thread; its
// signals are sent there.
class GlobalSearchEngine : public QObject {
    Q_OBJECT
public:
    static constexpr const char* projectExtension = "Qorlproject";

    explicit GlobalSearchEngine(QObject* parent = nullptr);
    ~GlobalSearchEngine() override;

    // The project packages in `folder`, depth first in name order (localised comparison), hidden entries included.
    // A package is never entered; other folders are walked only with `subFolders`, each real folder once (links that
    // lead back are not followed again). A folder that cannot be listed adds nothing. Any thread.
    static QStringList scanFolder(const QString& folder, bool subFolders);

    // The timeline file names of a package, in the order of its list. An error when the path is no package folder
    // with readable settings. Any thread.
    static Expected<QStringList> readPackage(const QString& path);

    // Searches one parsed timeline file for `query` under the global search options, with the hits the timeline
    // would show while searching. Any thread.
    static GlobalSearchTimeline searchTimeline(const QString& name, const QJsonObject& document, const QString& query);
    // The same of a timeline file's text; the reader's message when it is no timeline file. Any thread.
    static Expected<GlobalSearchTimeline> searchTimelineText(
        const QString& name, const QByteArray& text, const QString& query);
    // Reads and searches every timeline file of a package; a file that cannot be read keeps its place with the
    // reader's message. Any thread; stops early (with what it has) once `cancelled` is set.
    static Expected<std::vector<GlobalSearchTimeline>> searchPackage(
        const QString& path, const QString& query, const std::atomic<bool>& cancelled);

    // Starts a run; an earlier one is stopped and its results dropped first. An empty query or a folder that is no
    // directory starts nothing and returns false.
    bool start(const QString& folder, bool subFolders, const QString& query);
    // Stops the run; the results so far stay, unfinished projects stay unfinished.
    void stop();
    // Stops and drops the results.
    void clear();

    bool isSearching() const { return m_searching; }
    const std::vector<GlobalSearchProject>& projects() const { return m_projects; }
    int finishedCount() const;

signals:
    // The folder walk is done: `projects` holds every package found, all loading.
    void projectsFound();
    void projectChanged(int index);
    // The run has ended: every project finished, or it was stopped or cleared.
    void searchingChanged(bool searching);

private:
    struct Run;
    void work(const std::shared_ptr<Run>& run);
    void setState(const std::shared_ptr<Run>& run, int index, GlobalSearchProject::State state);
    void finishProject(const std::shared_ptr<Run>& run, int index, Expected<std::vector<GlobalSearchTimeline>> found);
    void endRun();

    std::vector<GlobalSearchProject> m_projects;
    std::shared_ptr<Run> m_run;
    // The worker of each run, kept until it has ended (a stopped one may still be reading a file).
    std::vector<std::unique_ptr<QThreadPool>> m_workers;
    bool m_searching = false;
};
