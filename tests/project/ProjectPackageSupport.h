/*
 * Builds small projects, saves and opens them as real packages, and turns a timeline into text
 * that tests can compare. Saving and opening both end in a callback or signal, so the helpers run
 * waitUntil until a flag is set and then look synchronous to the test. The wait has a limit, and a
 * result without an error does not prove that the operation ended; `completed` and
 * `timelineLoaded` tell that.
 */
#pragma once

#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/Error.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <memory>
#include <optional>

// Real packages on disk for the project tests and the crash test's child.
namespace projecttest {

// Ties the type name and extension to a factory that makes a ProjectDocument. That factory is what
// makes the static cast in open valid, so open calls this before it asks the controller for a
// document.
inline void registerProjectType()
{
    DocumentController::shared().registerDocumentType(
        { QString::fromLatin1(ProjectDocument::typeName), { QString::fromLatin1(ProjectDocument::packageExtension) },
            DocumentController::Storage::package, [] { return std::make_shared<ProjectDocument>(); } });
}

// Rows "Goal" and "Shot" with `highlightsPerRow` highlights each (events, a timed event, a comment on some), and
// one global marker named `markerName`.
inline void populate(
    ProjectDocument& document, int highlightsPerRow, const QString& markerName = QStringLiteral("Kick-off"))
{
    Timeline& timeline = *document.timeline();
    const auto shot = timeline.addRow(QStringLiteral("Shot"), QColor(200, 20, 20), false);
    const auto goal = timeline.addRow(QStringLiteral("Goal"), QColor(20, 20, 200), false);
    for (const auto& row : { shot, goal }) {
        // With four highlights the spans are 0-4, 10-14, 20-24 and 30-34; indexes 0 and 3 get a
        // timed "Pass" (at 1.5 and 31.5), and index 0 alone gets a comment.
        for (int index = 0; index < highlightsPerRow; ++index) {
            const double start = index * 10.0;
            auto highlight = std::make_shared<Highlight>(row, start, start + 4);
            // Later edits go to the returned highlight, the one the row holds, and not to the
            // object passed in.
            auto stored = row->addHighlight(highlight, { .quiet = true, .plain = true });
            stored->addEvent(QStringLiteral("Left"));
            if (index % 3 == 0)
                stored->addTimedEvent(QStringLiteral("Pass"), std::nullopt, start + 1.5);
            if (index % 5 == 0)
                stored->editComment(QStringLiteral("note %1").arg(index));
        }
    }
    timeline.addGlobalMarker(markerName, 3.25);
}

// Rows, highlights with their events and comments, and markers as one comparable text.
inline QString describe(Timeline& timeline)
{
    // Follows the stored order of rows, highlights and events, so two timelines with the same
    // content in another order give different texts.
    QStringList lines;
    for (const auto& row : timeline.storedRows()) {
        lines << QStringLiteral("row %1 %2").arg(row->name(), row->color().name());
        for (const auto& highlight : row->highlights()) {
            QStringList events;
            for (const auto& event : highlight->events())
                events << event->name() + (event->time() ? QStringLiteral("@%1").arg(*event->time()) : QString());
            lines << QStringLiteral("  %1-%2 [%3] %4")
                         .arg(highlight->start())
                         .arg(highlight->end())
                         .arg(events.join(','), highlight->comment().value_or(QString()));
        }
    }
    for (const auto& marker : timeline.storedGlobalMarkers())
        lines << QStringLiteral("marker %1 %2").arg(marker->name).arg(marker->time);
    return lines.join('\n');
}

// Runs a save and waits for its completion.
inline std::optional<Error> finishSave(
    const std::function<void(Document::SaveCompletion)>& save, bool* completed = nullptr)
{
    bool done = false;
    // Stays empty both after a successful save and when the completion does not come in time.
    std::optional<Error> result;
    save([&](const std::optional<Error>& error) {
        result = error;
        done = true;
    });
    waitUntil([&] { return done; }, 60000);
    if (completed)
        *completed = done;
    return result;
}

inline std::optional<Error> saveAs(ProjectDocument& document, const QString& path)
{
    return finishSave([&](Document::SaveCompletion done) { document.saveAs(path, std::move(done)); });
}

inline std::optional<Error> save(ProjectDocument& document)
{
    return finishSave([&](Document::SaveCompletion done) { document.saveDocument(std::move(done)); });
}

struct Opened {
    std::shared_ptr<ProjectDocument> document;
    std::optional<Error> error;
    bool timelineLoaded = false;
};

// Opens the package as the document controller does and waits for its first timeline to load.
inline Opened open(const QString& path)
{
    registerProjectType();
    Opened opened;
    auto made = DocumentController::shared().makeDocumentWithContentsOfUrl(
        path, QString::fromLatin1(ProjectDocument::typeName));
    if (!made) {
        opened.error = made.error();
        return opened;
    }
    opened.document = std::static_pointer_cast<ProjectDocument>(*made);
    bool finished = false;
    // Connected only after the controller has returned the document, so this relies on the load
    // ending in a later turn of the event loop; a signal sent earlier would be missed and the wait
    // would run to its limit.
    QObject::connect(opened.document.get(), &ProjectDocument::timelineLoadFinished, [&](bool ok) {
        finished = true;
        opened.timelineLoaded = ok;
    });
    waitUntil([&] { return finished; }, 60000);
    return opened;
}

// A missing file, broken JSON and a root that is no object all give an empty object, so a lookup
// in the result just finds no value.
inline QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace projecttest
