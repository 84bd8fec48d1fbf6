#pragma once

#include "reports/ReportRowRecords.h"
#include "reports/ReportSourceSnapshot.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class HighlightProtocol;
class Playlist;
class ReportProject;
class Row;
class Timeline;

// The rows of one highlight name of a report's data source: a timeline's row, a playlist's items of the name, or
// the matching row of each contributing project. Holds the rows and the playlist weakly: a removed row gives no
// highlights.
class ReportRow {
public:
    // The rows' own highlights in stored order, unwrapped, without the report window.
    std::vector<std::shared_ptr<HighlightProtocol>> highlights() const;

    const std::optional<QString>& name() const { return m_name; }

private:
    friend class ReportTimeline;
    std::vector<std::weak_ptr<Row>> m_rows;
    std::weak_ptr<Playlist> m_playlist;
    std::optional<QString> m_name;
};

// The data source of a report: a project timeline (whose uuid it takes, so the report can tell a change of its own
// source), a stand-alone playlist (held weakly: once it is gone the source is empty) or the projects of a
// multi-project report. Results are computed on a snapshot of it (snapshot()), never on the live model; a snapshot
// copies only the rows changed since the last one. Main thread only.
class ReportTimeline {
public:
    // Nothing without a timeline.
    static std::shared_ptr<ReportTimeline> withTimeline(std::shared_ptr<Timeline> timeline);
    // All projects of the report, enabled or not, in the report's order.
    static std::shared_ptr<ReportTimeline> withProjects(std::vector<std::shared_ptr<ReportProject>> projects);
    // Nothing without a playlist.
    static std::shared_ptr<ReportTimeline> withPlaylist(const std::shared_ptr<Playlist>& playlist);

    explicit ReportTimeline(std::shared_ptr<Timeline> timeline);

    const QUuid& uuid() const { return m_uuid; }
    const std::shared_ptr<Timeline>& timeline() const { return m_timeline; }
    const std::optional<std::vector<std::shared_ptr<ReportProject>>>& projects() const { return m_projects; }

    // What the source holds now; the report window of a timeline is its dynamic start and end. With a demand of
    // some rows, a timeline's or the projects' rows of those names only (a playlist is read whole).
    std::shared_ptr<const ReportSourceSnapshot> snapshot() const;
    std::shared_ptr<const ReportSourceSnapshot> snapshot(const ReportRowDemand& demand) const;

    std::vector<std::shared_ptr<HighlightProtocol>> allHighlights() const;
    std::vector<std::shared_ptr<HighlightProtocol>> highlightsByTime() const;
    // A timeline's first visible row of the name (nothing without one), or for projects a row over each
    // contributing project's first row of its own form of the name (see ReportSourceSnapshot::rowHighlights).
    std::optional<ReportRow> rowNamed(const QString& name) const;
    std::vector<std::shared_ptr<HighlightProtocol>> restrictToTimeRange(
        const std::vector<std::shared_ptr<HighlightProtocol>>& highlights) const;

    // The names the block canvas offers, without duplicates. Highlight names in plain order (by code point: "B"
    // before "a"; a multi-project source's in placeholder form); event and timed-event names in the timeline's
    // localized order ("Shot 9" before "Shot 10"), a playlist's in plain order, and for projects each project's
    // localized list in placeholder form, one project after the other.
    QStringList highlightNames() const;
    QStringList eventNames() const;
    QStringList timedEventNames() const;

    // Lets go of the source; the uuid stays and every query answers empty.
    void empty();

private:
    ReportTimeline() = default;

    QUuid m_uuid;
    QStringList eventNamesOf(bool timed) const;

    std::shared_ptr<Timeline> m_timeline;
    std::weak_ptr<Playlist> m_playlist;
    bool m_isPlaylist = false;
    std::optional<std::vector<std::shared_ptr<ReportProject>>> m_projects;
    // The rows' records kept between snapshots.
    std::unique_ptr<ReportRowRecordsCache> m_rowRecords = std::make_unique<ReportRowRecordsCache>();
};
