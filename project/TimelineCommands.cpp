// The Timeline menu's commands on the current timeline as a whole: removals, combining into a new row, growing and
// shrinking, and moving highlights and global markers in time.

#include "project/ProjectDocument.h"

#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using P = PreferenceIdentifier;

const QColor combinedRowColor = QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);

double storedSeconds(const char* key, double fallback)
{
    const QVariant value = Preferences::get(QString::fromLatin1(key), QVariant());
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    return ok && std::isfinite(seconds) ? seconds : fallback;
}

// A number as the C locale writes it ("1.5", "-2", "1e3"), nothing around it.
std::optional<double> plainNumber(const QString& text)
{
    if (text.isEmpty() || text.trimmed() != text)
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The standard text of a double: at least one decimal ("1.0", "-2.5", "12.35").
QString doubleText(double value)
{
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf"))
        && !text.contains(QLatin1String("nan")))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

// --- removals

namespace {

// Asks once on the project's window, then runs the removal and refreshes; nothing when there is nothing to remove.
void removeAfterQuestion(
    ProjectDocument& project, bool hasContent, const QString& question, void (Timeline::*removal)())
{
    if (!hasContent)
        return;
    QPointer<ProjectDocument> guarded(&project);
    Functions::confirmAsync(question, project.windowForSheet(), [guarded, removal](bool yes) {
        if (!guarded || !yes)
            return;
        (guarded->timeline().get()->*removal)();
        guarded->refreshTimeline(false);
    });
}

} // namespace

void ProjectDocument::cleanTimeline()
{
    removeAfterQuestion(*this, !m_timeline->storedRows().empty() || !m_timeline->storedGlobalMarkers().empty(),
        localized("Are you sure you want to remove all rows and global markers of the timeline?", "clean timeline"),
        &Timeline::removeAll);
}

void ProjectDocument::removeAllEvents()
{
    const auto highlights = m_timeline->highlightsOfAllRows();
    const bool hasEvents = std::any_of(
        highlights.begin(), highlights.end(), [](const auto& highlight) { return !highlight->events().empty(); });
    const bool selection = !m_timeline->selectedHighlights().empty();
    removeAfterQuestion(*this, hasEvents,
        selection
            ? localized("Are you sure you want to remove all events of the selected highlights?", "remove all events")
            : localized("Are you sure you want to remove all events of the timeline?", "remove all events"),
        &Timeline::removeAllEvents);
}

void ProjectDocument::removeAllGlobals()
{
    removeAfterQuestion(*this, !m_timeline->storedGlobalMarkers().empty(),
        localized("Are you sure you want to remove all global markers?", "remove all global markers"),
        &Timeline::removeAllGlobalMarkers);
}

void ProjectDocument::removeAllRows()
{
    removeAfterQuestion(*this, !m_timeline->storedRows().empty(),
        localized("Are you sure you want to remove all rows of the timeline?", "remove all rows"),
        &Timeline::removeAllRows);
}

void ProjectDocument::removeEmptyRows()
{
    // Nothing of the analyst's work goes with an empty row: no question, and undo brings them back.
    const auto& rows = m_timeline->storedRows();
    if (std::none_of(rows.begin(), rows.end(), [](const auto& row) { return row->highlights().empty(); }))
        return;
    m_timeline->removeEmptyRows();
    refreshTimeline(false);
}

// --- combining into a new row

namespace {

// The row goes in by object ("add row"): undo takes out this very row and redo puts it back, so the copies added to
// it next redo into it too (a row added by name would come back as a new, empty one).
void addCombinedRow(ProjectDocument& project, const QString& name)
{
    const std::shared_ptr<Timeline>& timeline = project.timeline();
    const auto row = Row::create(name, combinedRowColor);
    row->setTimeline(timeline);
    if (UndoManager* undo = project.undoManager()) {
        undo->registerUndo(timeline.get(), [weak = std::weak_ptr<Timeline>(timeline), row] {
            if (auto owner = weak.lock())
                owner->removeRowObject(row);
        });
        undo->setActionName(localized("add row", "Add row"));
    }
    Timeline::RowList rows = timeline->storedRows();
    rows.push_back(row);
    timeline->setRows(std::move(rows));
    timeline->didChange(
        { .subject = TimelineChange::Subject::rows, .kind = TimelineChange::Kind::added, .row = row, .name = name });
    project.applySorting();
}

} // namespace

void ProjectDocument::combineHighlightsToNewRow()
{
    if (m_timeline->collectSelectedHighlights(false, true).empty())
        return;
    const bool wasPlaying = pauseForQuestion();
    QPointer<ProjectDocument> self(this);
    Functions::askTextOkCancel(
        localized("Please provide a new row name to add the selected highlights in.", "combine highlights in new row"),
        QString(), false, windowForSheet(), [self, wasPlaying](std::optional<QString> name) {
            if (!self)
                return;
            // The row keeps its name without line breaks and tabs: looked up by that name too.
            const QString rowName = name ? removingLineBreaksAndTabs(*name) : QString();
            if (rowName.isEmpty()) {
                self->resumeAfterQuestion(wasPlaying);
                return;
            }
            if (self->m_timeline->rowNamed(rowName)) {
                Functions::showMessage(localized("There is already a row with this name in the timeline. Please "
                                                 "choose an other row name!",
                                           "combine highlights in new row"),
                    AlertStyle::critical, self->windowForSheet(), [self] {
                        // Asked again; the video is paused now, so this round leaves it paused.
                        if (self)
                            self->combineHighlightsToNewRow();
                    });
                return;
            }
            UndoManager* undo = self->undoManager();
            undo->beginUndoGrouping();
            addCombinedRow(*self, rowName);
            if (const auto row = self->m_timeline->rowNamed(rowName)) {
                for (const auto& highlight : self->m_timeline->collectSelectedHighlights(false, true))
                    row->addHighlight(highlight, { .quiet = false, .plain = false, .allowOverlap = true });
            }
            undo->endUndoGrouping();
            self->refreshTimeline(false);
            self->resumeAfterQuestion(wasPlaying);
        });
}

// --- growing and shrinking

void ProjectDocument::growShrinkHighlights()
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows || !windowForSheet())
        return;
    const bool wasPlaying = pauseForQuestion();
    QPointer<ProjectDocument> self(this);
    const bool asked = windows->askNumbers(*this,
        localized("Fill in the values for the start and end to change to, using negative values will shrink the "
                  "highlight, using positive values will increase the highlight. When setting a value of 0 that "
                  "value will be unchanged.",
            "grow shrink timeline highlights"),
        localized("Start time", "grow shrink timeline highlights"),
        localized("End time", "grow shrink timeline highlights"),
        storedSeconds(P::Timeline::timelineGrowStartSeconds, 0), storedSeconds(P::Timeline::timelineGrowEndSeconds, 0),
        [self, wasPlaying](std::optional<double> start, std::optional<double> end) {
            if (!self)
                return;
            if (start && end && std::isfinite(*start) && std::isfinite(*end)) {
                self->m_timeline->growShrinkHighlights(*start, *end);
                Preferences::set(QString::fromLatin1(P::Timeline::timelineGrowStartSeconds), *start);
                Preferences::set(QString::fromLatin1(P::Timeline::timelineGrowEndSeconds), *end);
                self->refreshTimeline(false);
            }
            self->resumeAfterQuestion(wasPlaying);
        });
    if (!asked)
        resumeAfterQuestion(wasPlaying);
}

// --- moving

double ProjectDocument::moveHighlightsWithinVideo(double offset)
{
    if (!std::isfinite(offset) || offset == 0)
        return 0;
    const double videoEnd = mainVideo()->maxVideoTime();
    const auto [lowest, highest]
        = m_timeline->moveLimits(videoEnd > 0 ? std::optional<double>(videoEnd) : std::nullopt);
    const double applied = std::clamp(offset, lowest, highest);
    if (applied == 0)
        return 0;
    m_timeline->moveHighlights(applied);
    refreshTimeline(false);
    return applied;
}

void ProjectDocument::moveHighlightsLeft()
{
    moveHighlightsWithinVideo(-storedSeconds(P::Timeline::timelineMoveHighlightsSeconds, 1));
}

void ProjectDocument::moveHighlightsRight()
{
    moveHighlightsWithinVideo(storedSeconds(P::Timeline::timelineMoveHighlightsSeconds, 1));
}

void ProjectDocument::moveHighlightsDialog()
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    const double amount = storedSeconds(P::Timeline::timelineMoveHighlightsSecondsLastUsed, 1);
    const bool wasPlaying = pauseForQuestion();
    QPointer<ProjectDocument> self(this);
    windows->runApplyDialog(
        localized("Fill in the value in seconds to move the highlights, a negative value will move the highlights "
                  "left and a positive value will move the highlights right.",
            "move timeline highlights")
            + QStringLiteral("\n\n")
            + localized("Highlights stay between the start and the end of the video: a move goes no further than "
                        "that.",
                "move timeline highlights"),
        doubleText(amount),
        { localized("Adjust", "move timeline highlights"), localized("Close", "move timeline highlights") },
        [self](const QString& text) {
            if (self)
                self->moveHighlightsAdjust(text);
        },
        [self, wasPlaying] {
            if (self)
                self->resumeAfterQuestion(wasPlaying);
        });
}

bool ProjectDocument::moveHighlightsAdjust(const QString& text)
{
    const std::optional<double> amount = plainNumber(text);
    if (!amount)
        return false;
    Preferences::set(QString::fromLatin1(P::Timeline::timelineMoveHighlightsSecondsLastUsed), *amount);
    return moveHighlightsWithinVideo(*amount) != 0;
}

void ProjectDocument::moveToPlayhead()
{
    Timeline::HighlightList all;
    for (const auto& row : m_timeline->rows()) {
        if (!row->isVisible)
            continue;
        for (const auto& highlight : row->highlights()) {
            if (highlight->isVisible)
                all.push_back(highlight);
        }
    }
    if (all.empty())
        return;
    const double earliest = (*std::min_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a->start() < b->start();
    }))->start();
    const double wanted = mainVideo()->currentTime() - earliest;
    // The question names the move that will be made, held back to the video as every move is.
    const double videoEnd = mainVideo()->maxVideoTime();
    const auto [lowest, highest]
        = m_timeline->moveLimits(videoEnd > 0 ? std::optional<double>(videoEnd) : std::nullopt);
    const double amount = std::clamp(wanted, lowest, highest);
    if (amount == 0)
        return;
    const double shown = std::round(amount * 100) / 100;
    QPointer<ProjectDocument> self(this);
    Functions::confirmAsync(localized("Are you sure you want to move all highlights with %@ seconds?",
                                "warning on move highlightst to playhead, args = amount of seconds the highlights "
                                "will move",
                                doubleText(shown)),
        windowForSheet(), [self, amount](bool yes) {
            if (self && yes)
                self->moveHighlightsWithinVideo(amount);
        });
}
