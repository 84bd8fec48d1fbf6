#pragma once

#include "platform/PropertyList.h"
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

} // namespace globalsearchtest
