#pragma once

#include "platform/AlertStyle.h"
#include "reports/MultiProjectLoader.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AngleVideo;
class Angles;
class ProjectDocument;

// Combines project packages into one new package: the sources one after another on one time line, in list order,
// each moved later by the length of those before it. The angle at position k receives the videos (copied into the
// package) of every source's angle k; the chosen timeline file of each source is merged into the one timeline; every
// playlist is copied with its items (group members too) moved by the same offset. Nothing else is carried over.
//
// The package is built under a hidden name beside the target and takes the target's name only once it is saved,
// playlists included, and reads back; a failure or a cancel removes it, and a package at the target is replaced only
// then. Originals go to the Trash afterwards when asked, except those open in a window. Video copies run on a worker
// (a cancel is seen between two files); everything else on the main thread, in short turns.
class ProjectCombiner : public std::enable_shared_from_this<ProjectCombiner> {
public:
    struct Source {
        QString path;
        // The timeline file (its name without ".json") whose content is imported; none imports none.
        std::optional<QString> timeline;
    };
    // What the progress display is told, on the main thread.
    struct Observer {
        std::function<void(const QString& information)> information;
        std::function<void()> advance;
    };
    struct Outcome {
        bool made = false;
        bool cancelled = false;
        std::optional<QString> error;
        AlertStyle errorStyle = AlertStyle::critical;
    };
    using Completion = std::function<void(const Outcome& outcome)>;

    // Starts combining into `target` (a path ending in ".Qorlproject"); `completion` runs once, on the main thread.
    static std::shared_ptr<ProjectCombiner> start(
        std::vector<Source> sources, QString target, bool removeOriginals, Observer observer, Completion completion);
    // Stops at the next step (or between two video copies) and removes what was built. Main thread.
    void cancel();

    // The message refusing `target`: it is one of the sources or lies inside one. None when it may be used.
    static std::optional<QString> refusedTarget(const QStringList& sources, const QString& target);
    // A package's name: its last path component without the extension.
    static QString packageName(const QString& path);
    // The playlist record with every item's start and end and its timed events moved by `offset`, also inside
    // groups; groups, images and title slides keep what has no time.
    static QJsonObject shiftedPlaylistRecord(QJsonObject record, double offset);
    // The progress steps of combining `sources` packages: the bar's maximum.
    static int progressSteps(int sources) { return 2 * sources + 2; }
    // The timeline files of a package (names without ".json", hidden ones skipped, in name order); none when the
    // folder cannot be listed.
    static std::optional<QStringList> timelineNames(const QString& package);

    ~ProjectCombiner();

private:
    ProjectCombiner() = default;
    void prepare();
    void nextSource();
    void copyVideos(std::shared_ptr<ProjectDocument> source);
    void addVideos(std::shared_ptr<ProjectDocument> source, QStringList copies);
    void importTimeline(std::shared_ptr<ProjectDocument> source);
    void copyPlaylists(std::shared_ptr<ProjectDocument> source);
    void stepDone(std::shared_ptr<ProjectDocument> source);
    void sourceDone(std::shared_ptr<ProjectDocument> source);
    void finish();
    void readBack();
    void placeAndFinish(MultiProjectLoader::Outcome readBack);
    void fail(const QString& message, AlertStyle style = AlertStyle::critical);
    bool stopIfCancelled();
    void end(Outcome outcome);
    void information(const QString& text) const;
    void advance() const;

    std::vector<Source> m_sources;
    QString m_target;
    QString m_building;
    bool m_removeOriginals = false;
    Observer m_observer;
    Completion m_completion;
    std::shared_ptr<ProjectDocument> m_document;
    std::shared_ptr<ProjectDocument> m_source;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    // Per angle position: its title and the videos it receives.
    std::vector<std::pair<QString, std::vector<std::shared_ptr<AngleVideo>>>> m_angleVideos;
    std::size_t m_index = 0;
    double m_offset = 0;
    int m_pendingPlaylists = 0;
    // The copies and the timeline of the source being added, whichever ends last goes on.
    int m_stepsLeft = 0;
    bool m_ended = false;
};
