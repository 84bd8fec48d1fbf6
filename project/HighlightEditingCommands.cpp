// The project's editing commands on the current timeline and its selection, and its key handling.

#include "project/ProjectDocument.h"

#include "platform/KeyCodes.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ToolPane.h"
#include "services/Functions.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "video/TimelinePane.h"
#include "video/VideoPane.h"

#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

using P = PreferenceIdentifier;

// Serves twice in addEmptyRow: as the colour the question proposes, and as the row's colour when
// the answer brings none or an invalid one.
const QColor emptyRowColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);

// Also true for an empty text, because std::all_of holds on an empty range, so askComment treats
// "" and "  " alike and clears the comment.
bool isBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The length of a jump with shift and an arrow key. A stored -5 gives 5, so the arrow alone
// decides the direction; NaN or infinity gives 0, which keeps the target time computed in
// handleKeyDown usable.
double fastForwardSeconds()
{
    const double seconds = Preferences::getDouble(QString::fromLatin1(P::Playback::videoFastForwardSeconds), 0);
    return std::isfinite(seconds) ? std::abs(seconds) : 0;
}

} // namespace

// Tells whether this call stopped a playing video. The caller has to carry that value to
// resumeAfterQuestion on every way out of its question: dropping it leaves the video paused, and
// passing true for a video that was already paused would start it.
bool ProjectDocument::pauseForQuestion()
{
    MainVideo* video = mainVideo();
    if (!video->playing())
        return false;
    video->pausePlayback();
    return true;
}

void ProjectDocument::resumeAfterQuestion(bool wasPlaying)
{
    if (wasPlaying)
        mainVideo()->resumePlayback();
}

void ProjectDocument::addGlobalMarker()
{
    const bool wasPlaying = pauseForQuestion();
    // Read before the question opens, so the marker gets the time at which the command was given
    // and not the time of the answer.
    const double time = mainVideo()->currentTime();
    // The answer comes through a callback that can outlive the document. A QPointer turns null
    // when the document is destroyed, where a captured `this` would dangle.
    QPointer<ProjectDocument> self(this);
    Functions::askTextOkCancel(localized("Type in the text for the Global Marker", "add global marker"), QString(),
        true, windowForSheet(), [self, time, wasPlaying](std::optional<QString> text) {
            if (!self)
                return;
            // An answer without a value and an empty text both add no marker, but they still go on
            // to the resume below.
            if (text && !text->isEmpty())
                self->timeline()->addGlobalMarker(*text, time);
            self->resumeAfterQuestion(wasPlaying);
        });
}

// Asks for a name and a colour, then adds the row. Each way out of the answer resumes the video
// once, unless the document is gone.
void ProjectDocument::addEmptyRow()
{
    const bool wasPlaying = pauseForQuestion();
    QPointer<ProjectDocument> self(this);
    Functions::askTextAndColor(localized("Type in the name and choose a colour for the new row", "add empty row"),
        QString(), emptyRowColor, windowForSheet(),
        [self, wasPlaying](std::optional<QString> name, std::optional<QColor> color) {
            if (!self)
                return;
            if (!name || name->isEmpty()) {
                self->resumeAfterQuestion(wasPlaying);
                return;
            }
            // A name already in use adds no row. The video resumes only when the message is
            // dismissed, which is why this branch returns before the resume at the end.
            if (self->timeline()->rowNamed(*name)) {
                Functions::showMessage(localized("There is already a row with this name!", "add empty row"),
                    AlertStyle::critical, self->windowForSheet(), [self, wasPlaying] {
                        if (self)
                            self->resumeAfterQuestion(wasPlaying);
                    });
                return;
            }
            self->timeline()->addRow(*name, color && color->isValid() ? *color : emptyRowColor, true);
            self->resumeAfterQuestion(wasPlaying);
        });
}

// Runs `operation` at once for one selected item, after a confirmation for several, and not at all
// for none. `ran`, when given, is called once with whether the operation was started. The
// operation may itself only open a question, so `true` does not mean that the edit is finished;
// callers therefore resume the video here only on `false` and leave the other case to the
// operation.
void ProjectDocument::editMultipleHighlights(
    bool highlightsOnly, std::function<void()> operation, std::function<void(bool ran)> ran)
{
    // With two highlights selected in the timeline, one item in the playlist tab and one visible
    // selected marker, the count is 4, or 3 when `highlightsOnly` is set; both lead to the
    // confirmation.
    std::size_t count = m_timeline->collectSelectedHighlights(false, true).size() + selectedPlaylistItems().items.size();
    if (!highlightsOnly) {
        for (const auto& marker : m_timeline->globalMarkers()) {
            // askComment picks its markers with the same test. The two must stay alike, or the
            // confirmation would speak of other items than those that are edited.
            if (marker->isVisible && marker->selected)
                ++count;
        }
    }
    if (count == 0) {
        if (ran)
            ran(false);
        return;
    }
    if (count == 1) {
        operation();
        if (ran)
            ran(true);
        return;
    }
    const QString message = highlightsOnly
        ? localized("You have selected more than 1 highlight, do you want to edit them all at once?\n\nWARNING: This "
                    "will result in having the same information in all selected highlights!!",
            "edit multiple highlights")
        : localized("You have selected more than 1 highlight/global marker, do you want to edit them all at "
                    "once?\n\nWARNING: This will result in having the same information in all selected highlights "
                    "and global markers!!",
            "edit multiple highlights");
    // Both functions are captured by copy, because the answer may come after this method has
    // returned and its parameters are gone.
    Functions::confirmAsync(message, windowForSheet(), [operation, ran](bool yes) {
        if (yes)
            operation();
        if (ran)
            ran(yes);
    });
}

void ProjectDocument::editComment()
{
    const bool wasPlaying = pauseForQuestion();
    QPointer<ProjectDocument> self(this);
    // Passing false counts global markers too, since their names are edited along with the
    // comments. The video is resumed by the second callback when nothing ran, otherwise by
    // askComment.
    editMultipleHighlights(
        false,
        [self, wasPlaying] {
            if (self)
                self->askComment(wasPlaying);
        },
        [self, wasPlaying](bool ran) {
            if (self && !ran)
                self->resumeAfterQuestion(wasPlaying);
        });
}

void ProjectDocument::askComment(bool wasPlaying)
{
    // Every item the confirmation counted: the timeline's selected highlights and the items selected in the shown
    // playlist tab.
    std::vector<std::shared_ptr<HighlightProtocol>> items;
    for (const auto& highlight : m_timeline->collectSelectedHighlights(false, true))
        items.push_back(highlight);
    const ToolPane::PlaylistSelection selection = selectedPlaylistItems();
    // The playlist is kept only when some of its items are selected, so a tab that merely happens
    // to be shown is not saved after the edit.
    const std::shared_ptr<Playlist> playlist = selection.items.empty() ? nullptr : selection.playlist;
    items.insert(items.end(), selection.items.begin(), selection.items.end());
    std::vector<std::shared_ptr<GlobalMarker>> markers;
    for (const auto& marker : m_timeline->globalMarkers()) {
        if (marker->isVisible && marker->selected)
            markers.push_back(marker);
    }

    // The field starts with the present text only if all the items agree. Comments "A" and "A"
    // with a marker named "A" give "A"; changing one of them to "B" gives an empty field.
    QString start;
    if (!items.empty()) {
        const std::optional<QString> first = items.front()->comment();
        // Comments are compared as optionals, so highlights without a comment agree with each
        // other. The test of `first` in the marker part keeps an empty optional from being
        // dereferenced.
        const bool shared = std::all_of(items.begin(), items.end(), [&](const auto& h) {
            return h->comment() == first;
        }) && std::all_of(markers.begin(), markers.end(), [&](const auto& m) { return first && m->name == *first; });
        if (shared && first)
            start = *first;
    } else if (!markers.empty()) {
        const QString& first = markers.front()->name;
        if (std::all_of(markers.begin(), markers.end(), [&](const auto& m) { return m->name == first; }))
            start = first;
    }

    QPointer<ProjectDocument> self(this);
    // The lists are captured as shared pointers, so the answer edits the items that were selected
    // when the question opened, even if the selection changes meanwhile.
    Functions::askTextOkCancel(localized("Edit comment", "edit comment"), start, true, windowForSheet(),
        [self, items, markers, playlist, wasPlaying](std::optional<QString> text) {
            if (!self)
                return;
            if (text) {
                // A blank answer removes the comment from highlights. A marker's name is a plain
                // string without an absent state, so it becomes empty instead.
                const std::optional<QString> comment = isBlank(*text) ? std::nullopt : text;
                for (const auto& item : items)
                    item->editComment(comment);
                for (const auto& marker : markers)
                    marker->name = comment.value_or(QString());
                if (playlist)
                    playlist->scheduleSave(true);
                // A marker's name is set as a bare field, so the redraw has to be asked for here.
                if (!markers.empty())
                    self->refreshTimeline(false);
            }
            self->resumeAfterQuestion(wasPlaying);
        });
}

void ProjectDocument::addRemoveEvents()
{
    QWidget* window = windowForSheet();
    // Tested before the pause, so that leaving here has no video to resume.
    if (!window)
        return;
    const bool wasPlaying = pauseForQuestion();
    QPointer<ProjectDocument> self(this);
    editMultipleHighlights(
        true,
        [self, wasPlaying] {
            // The window is asked for again because time may have passed in the confirmation;
            // showEditEvents copes with a null one by resuming the video.
            if (self)
                self->showEditEvents(self->windowForSheet(), wasPlaying);
        },
        [self, wasPlaying](bool ran) {
            if (self && !ran)
                self->resumeAfterQuestion(wasPlaying);
        });
}

// Takes over the duty to resume the video: at once when no window can be shown, otherwise from the
// callback handed to the edit window.
void ProjectDocument::showEditEvents(QWidget* window, bool wasPlaying)
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!window || !windows) {
        resumeAfterQuestion(wasPlaying);
        return;
    }
    // m_eventEditWindow holds one window, so the earlier one is closed before its place is taken.
    if (m_eventEditWindow)
        m_eventEditWindow->close();
    QPointer<ProjectDocument> self(this);
    // The items selected in the shown playlist tab come first.
    if (ToolPane::PlaylistSelection selection = selectedPlaylistItems(); selection.playlist) {
        // Held weakly so that an open edit window's callback does not keep the playlist alive by
        // itself.
        std::weak_ptr<Playlist> weakPlaylist = selection.playlist;
        m_eventEditWindow = windows->showPlaylistEditEvents(
            *this, selection.playlist, selection.items, [self, weakPlaylist, wasPlaying] {
                // The playlist's save does not depend on the document still being there; only the
                // resume below does.
                if (auto playlist = weakPlaylist.lock())
                    playlist->scheduleSave(true);
                if (self && !self->isClosing())
                    self->resumeAfterQuestion(wasPlaying);
            });
        if (!m_eventEditWindow)
            resumeAfterQuestion(wasPlaying);
        return;
    }
    m_eventEditWindow
        = windows->showEditEvents(*this, m_timeline->collectSelectedHighlights(false, true), [self, wasPlaying] {
              // A closing document gets neither a redraw nor a restarted video.
              if (!self || self->isClosing())
                  return;
              self->refreshTimeline(false);
              self->resumeAfterQuestion(wasPlaying);
          });
    if (!m_eventEditWindow)
        resumeAfterQuestion(wasPlaying);
}

void ProjectDocument::resizeSelectedHighlight()
{
    auto selected = m_timeline->collectSelectedHighlights(false, true);
    if (selected.size() == 1) {
        // The start and end are changed in a sub-video window of the one highlight.
        playHighlights({ std::static_pointer_cast<HighlightProtocol>(selected.front()) }, true);
        return;
    }
    // The playlist is consulted only when the timeline has no selection. One highlight selected in
    // each place opens the timeline's; two in the timeline and one in the playlist end in the
    // message below.
    if (selected.empty()) {
        if (const ToolPane::PlaylistSelection selection = selectedPlaylistItems(); selection.items.size() == 1) {
            playHighlights({ selection.items.front() }, true);
            return;
        }
    }
    Functions::showMessage(
        localized("Please select one highlight in order to change the start and/or end time!", "resize highlight"),
        AlertStyle::informational, windowForSheet());
}

// Sets the selection flags directly and redraws once at the end. For event rows, both the row and
// the single events of its highlights are flagged.
void ProjectDocument::selectAll()
{
    for (const auto& marker : m_timeline->storedGlobalMarkers())
        marker->selected = true;
    for (const auto& row : m_timeline->rows())
        row->selected = true;
    for (const auto& eventRow : m_timeline->eventRows()) {
        eventRow->selected = true;
        for (const auto& highlight : eventRow->highlights()) {
            for (const auto& event : highlight->events())
                event->selected = true;
        }
    }
    refreshTimeline(false);
}

void ProjectDocument::deleteSelection()
{
    m_timeline->removeSelected(false);
}

// Returns true when the key is used up. The fixed keys come first, then the global marker's hot
// key, the angle layouts and last the tagging board, so an earlier match hides a later one.
bool ProjectDocument::handleKeyDown(QKeyEvent& event)
{
    const std::optional<quint16> code = KeyCodes::keyCode(event.key(), event.modifiers());
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    MainVideo* video = mainVideo();
    const auto scrollTimeline = [this] {
        if (TimelinePane* pane = timelinePane())
            pane->scrollToCurrentTime();
    };
    // A key without a code is given 0xFFFF, so it falls to the default branch and can still match
    // a hot key.
    switch (code.value_or(0xFFFF)) {
    case KeyCodes::Key::Space:
        // In capture mode the key does nothing but still counts as handled, so it does not reach
        // the hot keys below. The arrow keys follow the same rule.
        if (!captureMode())
            video->togglePlayPause();
        return true;
    case KeyCodes::Key::Delete:
    case KeyCodes::Key::ForwardDelete:
        deleteSelection();
        return true;
    case KeyCodes::Key::LeftArrow:
        if (captureMode())
            return true;
        // Stops at the start: from 3 s with a jump of 5 s, max(0, -2) gives 0.
        if (shift)
            video->moveToTime(std::max(0.0, video->currentTime() - fastForwardSeconds()), false);
        else
            video->stepBackward();
        scrollTimeline();
        return true;
    case KeyCodes::Key::RightArrow:
        if (captureMode())
            return true;
        // Stops at the end: from 58 s in a video of 60 s, a jump of 5 s gives min(60, 63), which
        // is 60.
        if (shift)
            video->moveToTime(std::min(video->maxVideoTime(), video->currentTime() + fastForwardSeconds()), false);
        else
            video->stepForward();
        scrollTimeline();
        return true;
    default:
        break;
    }
    // Read from the preferences at each key press, so a changed hot key works without a restart.
    const std::optional<HotKey> markerKey
        = Preferences::getHotKey(QString::fromLatin1(P::General::addGlobalMarkerHotkey));
    if (markerKey && markerKey->matches(event)) {
        addGlobalMarker();
        return true;
    }
    // A layout's hot key comes before the tagging board's.
    if (VideoPane* pane = videoPane(); pane && pane->selectAngleLayout(event))
        return true;
    ProjectWindows* windows = ProjectWindows::shared();
    // Without installed windows or a tool pane the key is reported as not handled.
    if (ToolPane* tools = windows ? windows->toolPane(*this) : nullptr)
        return tools->handleKeyDown(event);
    return false;
}
