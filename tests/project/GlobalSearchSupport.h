#pragma once

#include "platform/PropertyList.h"
#include "project/GlobalSearchEngine.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/GlobalSearch.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Project packages written at test time for the search across a folder's projects.
namespace globalsearchtest {

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A timeline: "Attack" 0–4 (event "Pass", comment "left foot"), "Attack" 10–14 (event "Shot"), "Defence" 20–24
// (a timed event "Pass" at 21), "Pass" 30–34 (no events); markers "Pass back" at 5 and "Kick-off" at 0.
inline QByteArray matchTimeline()
{
    auto timeline = Timeline::create(nullptr);
    const auto attack = timeline->addRow(QStringLiteral("Attack"), QColor(200, 20, 20), false);
    const auto defence = timeline->addRow(QStringLiteral("Defence"), QColor(20, 20, 200), false);
    const auto passes = timeline->addRow(QStringLiteral("Pass"), QColor(20, 200, 20), false);
    const auto add = [](const std::shared_ptr<Row>& row, double start) {
        return row->addHighlight(std::make_shared<Highlight>(row, start, start + 4), { .quiet = true, .plain = true });
    };
    auto first = add(attack, 0);
    first->addEvent(QStringLiteral("Pass"));
    first->editComment(QStringLiteral("left foot"));
    add(attack, 10)->addEvent(QStringLiteral("Shot"));
    add(defence, 20)->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 21);
    add(passes, 30);
    timeline->addGlobalMarker(QStringLiteral("Pass back"), 5);
    timeline->addGlobalMarker(QStringLiteral("Kick-off"), 0);
    return TimelineJsonFile::encode(TimelineJsonFile::exportJSON(*timeline, false, true));
}

// A project package with the named timeline files.
inline void writePackage(const QString& path, const std::vector<std::pair<QString, QByteArray>>& timelines)
{
    QDir().mkpath(path);
    ASSERT_FALSE(PropertyList::writeFile(QDir(path).filePath(QStringLiteral("project.plist")),
        QVariantMap { { QStringLiteral("currentTimeline"), QStringLiteral("timeline") } }));
    for (const auto& [name, bytes] : timelines)
        writeBytes(QDir(path).filePath(name + QStringLiteral(".json")), bytes);
}

// The hits as the timeline itself shows them while searching: the file read into a model, the global search
// installed on it, the visible markers and highlights collected. The engine must find exactly these.
inline GlobalSearchTimeline hitsOfTheModel(const QString& name, const QJsonObject& document, const QString& query)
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
                highlight->comment(), {}, {} };
            for (const auto& event : highlight->events()) {
                hit.events << event->name();
                hit.eventTimes.push_back(event->time());
            }
            found.highlights.push_back(std::move(hit));
        }
    }
    return found;
}

// Every field of every hit, one line each, for comparing two searches.
inline QStringList describe(const GlobalSearchTimeline& timeline)
{
    QStringList lines;
    for (const auto& marker : timeline.markers)
        lines << QStringLiteral("marker %1 @%2").arg(marker.name).arg(marker.time, 0, 'g', 17);
    for (const auto& hit : timeline.highlights) {
        QStringList times;
        for (const auto& time : hit.eventTimes)
            times << (time ? QString::number(*time, 'g', 17) : QStringLiteral("-"));
        lines << QStringLiteral("%1 %2 %3-%4 [%5] (%6) at %7")
                     .arg(hit.rowName, hit.color.name(QColor::HexArgb))
                     .arg(hit.start, 0, 'g', 17)
                     .arg(hit.end, 0, 'g', 17)
                     .arg(hit.comment ? QStringLiteral("\"") + *hit.comment + QStringLiteral("\"") : QStringLiteral("-"))
                     .arg(hit.events.join(QStringLiteral("|")), times.join(QStringLiteral("|")));
    }
    return lines;
}

} // namespace globalsearchtest
