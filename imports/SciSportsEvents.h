#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Reads the event-data file of a football data provider (teams, their players, and each player's match events with
// half, seconds into the half, event type and outcome) into the rows of a JSON timeline: one row per player and one
// row per team and event name ("<team> - <event>"), every event a highlight around its time on both.
//
// Outside input: the file is size-bounded (ProviderJson), every key is type-checked, an event with a missing or
// mistyped key is skipped, and one at a time the timeline cannot keep (not finite, or past
// TimelineJsonFile::maximumTime) is skipped and counted (`timesLeftOut`). Rows come in the order the file first names
// them, so two imports of one file give the same timeline. One thread at a time; the caller builds on a background
// thread.
class SciSportsEvents {
public:
    struct CustomEvent {
        std::optional<QString> name;
        std::optional<double> timeBefore;
        std::optional<double> timeAfter;
    };

    // "The JSON does not seem to be a valid SciSports Event data file."
    static QString invalidFormatMessage();

    // Reads and decodes the file; an unreadable file or one that is not JSON sets `error`, a top level that is not
    // an object leaves `jsonData` empty.
    explicit SciSportsEvents(const QString& path);
    static SciSportsEvents fromBytes(const QByteArray& bytes);

    // The rows {"rows": [...]} of the file; empty (no "rows") when the file was not read or held no object. A team or
    // player without its name or list sets `error` to the format message, but the rows of the others are still
    // returned. `progress` (any thread, may be empty) gets the value of a 0-100 progress bar as the teams are walked.
    QJsonObject buildTimeline(const std::function<void(double value)>& progress = {});

    QJsonObject jsonData;
    std::optional<QString> error;
    double beforeTime = 4.0;
    double afterTime = 4.0;
    // Video time at which each half begins.
    double offsetFirstHalf = 0;
    double offsetSecondHalf = 3000.0;
    // By team index in the file; yellow beyond the list.
    std::vector<QColor> teamColors;
    std::vector<QColor> playerTeamColors;
    std::map<int, QString> customOutcome;
    std::map<int, CustomEvent> customEvents;
    // Events buildTimeline left out for their times.
    int timesLeftOut = 0;

private:
    SciSportsEvents();
};
