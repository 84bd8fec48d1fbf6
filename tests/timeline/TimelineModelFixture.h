#pragma once

#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QStringList>

#include <memory>
#include <optional>

// Removes the stored search options, which the options' setters and the search panel store.
inline void forgetSearchOptions()
{
    using Keys = PreferenceIdentifier::SearchReplace;
    for (const char* key : { Keys::SearchReplaceOptionsIgnoreCase, Keys::SearchReplaceOptionsFullWordMatch,
             Keys::SearchReplaceOptionsOnlyInSelection, Keys::Timeline::TimelineSearchReplaceSearchRows,
             Keys::Timeline::TimelineSearchReplaceSearchComments, Keys::Timeline::TimelineSearchReplaceSearcEvents,
             Keys::Timeline::TimelineSearchReplaceSearchTimedEvents,
             Keys::Timeline::TimelineSearchReplaceSearchGlobalMarkers })
        Preferences::remove(QString::fromLatin1(key));
}

// The names of the rows a search leaves shown, in order.
inline QStringList visibleRowNames(Timeline& timeline)
{
    QStringList names;
    for (const auto& each : timeline.rows()) {
        if (each->isVisible)
            names << each->name();
    }
    return names;
}

// A project with one timeline whose undo manager makes one step per registration, so each edit can be undone alone.
class TimelineModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        document->undoManager()->setGroupsByEvent(false);
        timeline = document->timeline();
    }

    // The search options' setters store them: every test starts from the defaults.
    void TearDown() override { forgetSearchOptions(); }

    UndoManager& undo() { return *document->undoManager(); }

    std::shared_ptr<Row> row(const QString& name, const QColor& color = QColor(Qt::red))
    {
        return timeline->addRow(name, color, false);
    }

    // Straight into the row's list, in order; no undo, no rules.
    static std::shared_ptr<Highlight> highlight(const std::shared_ptr<Row>& row, double start, double end,
        const QStringList& events = {}, const QStringList& timedEvents = {})
    {
        auto made = std::make_shared<Highlight>(row, start, end);
        for (const auto& name : events)
            made->mutableEvents().push_back(std::make_shared<Event>(name, made));
        for (const auto& name : timedEvents)
            made->mutableEvents().push_back(std::make_shared<Event>(name, start, made));
        row->mutableHighlights().push_back(made);
        return made;
    }

    QStringList rowNames() const
    {
        QStringList names;
        for (const auto& each : timeline->storedRows())
            names << each->name();
        return names;
    }

    std::unique_ptr<ProjectDocument> document;
    std::shared_ptr<Timeline> timeline;
};
