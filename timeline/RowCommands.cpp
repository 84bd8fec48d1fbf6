// The row commands of the row titles' menu.

#include "timeline/Row.h"

#include "drawing/QorlColorPanel.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/Functions.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineHost.h"
#include "video/MainVideo.h"

namespace {

// Carries out the menu commands of a row: rename, recolour, duplicate and remove. Commands that
// need an answer start a sheet or the shared colour panel and return at once; the callback holds
// the row weakly and finds its timeline and document again when the answer comes. The edits
// themselves go through the timeline or through setColor, and the document's refreshTimeline then
// redraws the result. Without a document the commands change nothing.
QString rowMessage(const char* text, const char* comment)
{
    return localized(text, comment);
}

// Hands the shared colour panel to `row`: `apply` gets every colour picked while the row and its project live.
void takeColorPanel(const std::shared_ptr<Row>& row, std::function<void(Row& row, const QColor& color)> apply)
{
    TimelineHost* host = row->document();
    QorlColorPanel& panel = QorlColorPanel::shared();
    // The previous target and callback go first, so that showing this row's colour cannot reach
    // whoever used the panel before. A row without a document leaves the panel in this detached
    // state.
    panel.setTarget(nullptr);
    panel.setCallback({});
    panel.setShowsAlpha(false);
    panel.showColor(row->color());
    if (!host)
        return;
    panel.setTarget(host->hostObject());
    // The weak pointer keeps the panel, which outlives the command, from keeping a removed row
    // alive. The refresh comes once per picked colour, after `apply` has recoloured one row or
    // many.
    panel.setCallback([weak = std::weak_ptr<Row>(row), apply = std::move(apply)](const QColor& color) {
        const auto picked = weak.lock();
        if (!picked)
            return;
        apply(*picked, color);
        if (TimelineHost* document = picked->document())
            document->refreshTimeline(false);
    });
}

} // namespace

void Row::changeName()
{
    TimelineHost* host = document();
    if (!host)
        return;
    Functions::askTextOkCancel(rowMessage("Type in the new name for this row", "change name of row"), m_name, false,
        host->windowForSheet(), [weak = weak_from_this()](std::optional<QString> text) {
            const auto row = weak.lock();
            // No text means no answer to act on. The comparison uses the row's present name, which
            // may have changed while the sheet was open.
            if (!row || !text || *text == row->name())
                return;
            const auto timeline = row->timeline().lock();
            TimelineHost* document = row->document();
            if (!timeline || !document)
                return;
            // Two rows of one name would be one row after the next load.
            if (const auto other = timeline->rowNamed(*text); other && other != row) {
                Functions::showMessage(
                    rowMessage("There is already a row with this name in the timeline!", "change name of row"),
                    AlertStyle::warning, document->windowForSheet());
                return;
            }
            timeline->renameRow(row->name(), *text);
            document->refreshTimeline(false);
        });
}

void Row::chooseColor(bool bringToFront)
{
    takeColorPanel(shared_from_this(), [](Row& row, const QColor& color) { row.setColor(color); });
    if (bringToFront)
        QorlColorPanel::shared().orderFront();
}

void Row::changeColorMulti()
{
    // The selection is read at each pick, not when the panel opens. This row only supplies the
    // first colour shown and is itself recoloured only if selected.
    takeColorPanel(shared_from_this(), [](Row& row, const QColor& color) {
        const auto timeline = row.timeline().lock();
        if (!timeline)
            return;
        for (const auto& each : timeline->rows()) {
            if (each->selected)
                each->setColor(color);
        }
    });
    QorlColorPanel::shared().orderFront();
}

void Row::duplicate()
{
    TimelineHost* host = document();
    if (!host)
        return;
    MainVideo* video = host->mainVideo();
    // Remembered so that a video already paused before the command stays paused after it.
    const bool wasPlaying = video && video->playing();
    if (wasPlaying)
        video->pausePlayback();
    const QString proposed = m_name + QLatin1Char(' ') + localized("copy", "copy of an item");
    Functions::askTextAndColor(rowMessage("Please give a new name and colour for the copy of this row", "duplicate row"),
        proposed, m_color, host->windowForSheet(),
        [weak = weak_from_this(), wasPlaying](std::optional<QString> name, std::optional<QColor> color) {
            const auto row = weak.lock();
            TimelineHost* document = row ? row->document() : nullptr;
            // Every way out of the answer that still has a document must lead to this, or playback
            // stays paused.
            const auto resume = [document, wasPlaying] {
                if (wasPlaying && document && document->mainVideo())
                    document->mainVideo()->resumePlayback();
            };
            const auto timeline = row ? row->timeline().lock() : nullptr;
            if (!timeline || !name || name->isEmpty()) {
                resume();
                return;
            }
            if (timeline->rowNamed(*name)) {
                // `resume` is handed to the message here instead of being called directly.
                Functions::showMessage(rowMessage("There is already a row with this name!", "duplicate row"),
                    AlertStyle::critical, document->windowForSheet(), resume);
                return;
            }
            // An answer without a colour gives the copy a light grey, 0.9 in each channel.
            const auto copy = timeline->addRow(*name, color.value_or(QColor::fromRgbF(0.9f, 0.9f, 0.9f)), true);
            if (copy) {
                // The list is copied first: an insertion into the copy never touches this row.
                const HighlightList highlights = row->highlights();
                // Since `plain` is false, the overlap rules run on the copies too: two highlights
                // of 10 to 20 s in this row can become one in the new row.
                for (const auto& highlight : highlights)
                    copy->addHighlight(highlight, { .quiet = false, .plain = false, .allowOverlap = true });
                document->refreshTimeline(false);
            }
            resume();
        });
}

void Row::removeFromTimeline()
{
    const auto timeline = m_timeline.lock();
    TimelineHost* host = document();
    if (!timeline || !host)
        return;
    // From here on only locals are used, since the timeline may have held the last reference to
    // this row.
    timeline->removeRow(m_name);
    host->refreshTimeline(false);
}

void Row::removeSelectedRows()
{
    const auto timeline = m_timeline.lock();
    TimelineHost* host = document();
    if (!timeline || !host)
        return;
    UndoManager* undo = host->undoManager();
    if (undo)
        undo->beginUndoGrouping();
    // A copy of the list, because removeRow changes the timeline's own while the loop runs.
    const auto rows = timeline->rows();
    for (const auto& row : rows) {
        if (row->selected)
            timeline->removeRow(row->name());
    }
    if (undo) {
        // Named while the group is still open, so the name belongs to the whole step and not to a
        // single removal.
        undo->setActionName(localized("remove selected rows", "Remove selected rows"));
        undo->endUndoGrouping();
    }
    host->refreshTimeline(false);
}
