/*
 * Runs the angle editor: a preview player and a row of bars for each angle, a transport, and the
 * keys, menus and drops that edit the angles. Edits go to the shared session; those that change
 * the set, order or titles of angles then call reloadPlayers(), which rebuilds players and rows
 * from it, while lighter ones only refresh and seek. While playing, m_clock leads and tick()
 * copies it to m_currentTime; while paused, m_currentTime leads. pause() carries the clock's time
 * over, so code that works from the current time pauses first. Players, rows and session angles
 * share one index.
 */
#include "video/ui/AngleEditorView.h"

#include "export/VideoFileImport.h"
#include "media/AssetInspection.h"
#include "media/MediaTime.h"
#include "platform/Localized.h"
#include "project/ProjectWindows.h"
#include "services/DroppedFiles.h"
#include "services/EasterEgg.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/Angle.h"
#include "video/AngleEditorSession.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoPlayer.h"
#include "video/Angles.h"
#include "video/ui/AngleEditorTableItemName.h"
#include "video/ui/AngleEditorVideoRow.h"
#include "video/ui/AnglePlayer.h"

#include <QApplication>
#include <QDrag>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
// The slider covers the whole duration in these steps, so in a session of 100 seconds one step is
// a hundredth of a second.
constexpr int sliderSteps = 10000;
constexpr int nameColumnWidth = 220;
// Marks a drag of an angle's name cell; its data is the angle's index as decimal text, written in
// eventFilter() and read in dropEvent().
const QString rowDragType = QStringLiteral("com.Quorlane.angleEditorRow");

}

AngleEditorView::AngleEditorView(std::shared_ptr<AngleEditorSession> session, QWidget* parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_playerStack(new QHBoxLayout)
    , m_rowStack(new QVBoxLayout)
    , m_timeSlider(new QSlider(Qt::Horizontal, this))
    , m_timeLabel(new QLabel(this))
    , m_playButton(new QPushButton(localized("Play", "angle editor"), this))
    , m_undoButton(new QPushButton(localized("Undo", "angle editor"), this))
{
    setObjectName(QStringLiteral("AngleEditor"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_playerStack, 3);

    auto* transport = new QHBoxLayout;
    transport->addWidget(m_playButton);
    transport->addWidget(m_timeLabel);
    // Button and label together take about the width of the name column, so the slider starts
    // roughly where the rows' bars do.
    m_timeLabel->setFixedWidth(nameColumnWidth - m_playButton->sizeHint().width() - 6);
    transport->addWidget(m_timeSlider, 1);
    layout->addLayout(transport);

    auto* rowsHolder = new QWidget;
    rowsHolder->setLayout(m_rowStack);
    m_rowStack->setSpacing(2);
    m_rowStack->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    m_rowsArea = scroll;
    scroll->setWidgetResizable(true);
    // The arrow keys nudge and move the time: the list must not take them for scrolling.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(rowsHolder);
    layout->addWidget(scroll, 2);

    auto* commands = new QHBoxLayout;
    auto* add = new QPushButton(localized("Add Angle", "touchbar label angle editor window"), this);
    auto* show = new QPushButton(localized("Show", "touchbar label angle editor window"), this);
    auto* hide = new QPushButton(localized("Hide", "touchbar label angle editor window"), this);
    // Without focus the buttons can't take the space bar as a click, nor the slider below the
    // arrow keys; both reach keyPressEvent().
    for (QPushButton* button : { add, show, hide, m_undoButton }) {
        button->setFocusPolicy(Qt::NoFocus);
        commands->addWidget(button);
    }
    m_playButton->setFocusPolicy(Qt::NoFocus);
    m_timeSlider->setFocusPolicy(Qt::NoFocus);
    commands->addStretch(1);
    layout->addLayout(commands);

    m_timeSlider->setRange(0, sliderSteps);
    // sliderMoved comes only from the user's dragging, not from setValue(), so updateTimeDisplay()
    // can place the slider without causing another seek.
    connect(m_timeSlider, &QSlider::sliderMoved, this,
        [this](int value) { setCurrentTime(m_session->duration() * value / sliderSteps); });
    connect(m_playButton, &QPushButton::clicked, this, [this] { isPlaying() ? pause() : play(); });
    connect(add, &QPushButton::clicked, this, &AngleEditorView::addAngle);
    connect(show, &QPushButton::clicked, this, [this] { setAllVisible(true); });
    connect(hide, &QPushButton::clicked, this, [this] { setAllVisible(false); });
    connect(m_undoButton, &QPushButton::clicked, this, &AngleEditorView::undo);
    // The shortcut belongs to the button, so it works only while the button is enabled; edits
    // therefore have to update that state.
    m_undoButton->setShortcut(QKeySequence::Undo);

    // 40 milliseconds make about 25 updates a second.
    m_ticks.setInterval(40);
    connect(&m_ticks, &QTimer::timeout, this, &AngleEditorView::tick);
    // Comes last, as it uses the stacks, the timer and the undo button set up above.
    reloadPlayers();
}

AngleEditorView::~AngleEditorView() { stopPlayers(); }

// Pausing needs the players alive, so it comes before the deletion. The list is cleared because
// later loops over m_players would otherwise meet deleted players.
void AngleEditorView::stopPlayers()
{
    pause();
    for (AnglePlayer* player : m_players)
        delete player;
    m_players.clear();
}

// Deletes the rows at once, so it must not run directly from a row's own mouse handling;
// moveVideoToRow() queues it for that reason. Playback that was running goes on from the time it
// was paused at.
void AngleEditorView::reloadPlayers()
{
    const bool wasPlaying = isPlaying();
    pause();
    stopPlayers();
    // Deleting a line also deletes its child widgets, the name cell and the video row, so m_rows
    // is only cleared.
    for (QWidget* row : m_rowWidgets)
        delete row;
    m_rowWidgets.clear();
    m_rows.clear();
    // Deleted widgets have left the layout by themselves; what remains is the stretch, which would
    // otherwise pile up with each rebuild.
    while (m_rowStack->count() > 0)
        delete m_rowStack->takeAt(0);

    const auto& items = m_session->angles()->items;
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& angle = items[i];
        auto* player = new AnglePlayer(angle, QString::number(i + 1), this);
        m_playerStack->addWidget(player, 1);
        m_players.push_back(player);

        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("AngleEditorTableItemName"));
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        auto* name = new AngleEditorTableItemName(line);
        name->setFixedWidth(nameColumnWidth);
        // A drag from the name part reorders the angles.
        name->setProperty("angleRow", int(i));
        name->installEventFilter(this);
        name->index = int(i) + 1;
        name->name = angle->title;
        name->count = int(angle->videos().size());
        name->fill(angle->isVisible);
        lineLayout->addWidget(name);
        auto* row = new AngleEditorVideoRow(*m_session, angle, line);
        row->setObjectName(QStringLiteral("AngleEditorTableItemVideoPositions"));
        lineLayout->addWidget(row, 1);
        m_rowStack->addWidget(line);
        // Both lists grow together, so an index found by rowAt() in m_rowWidgets also fits m_rows.
        m_rowWidgets.push_back(line);
        m_rows.push_back(row);

        const int index = int(i);
        // The index captured here stays right because moving, adding or deleting an angle rebuilds
        // the rows and these callbacks with them.
        name->visibilityChanged = [this, index](bool on) {
            m_session->setVisible(index, on);
            applyVisibility();
            m_undoButton->setEnabled(m_session->canUndo());
        };
        // Refreshing goes to all rows, since a press here may have cleared the selection on
        // another one.
        connect(row, &AngleEditorVideoRow::videoPressed, this, &AngleEditorView::refreshRows);
        // A click on a video leaves the keys with the editor, whatever had the focus.
        connect(row, &AngleEditorVideoRow::videoPressed, this, [this] { setFocus(Qt::MouseFocusReason); });
        // Moving or trimming a bar can change what its angle shows at the current time, so the
        // previews seek as well.
        connect(row, &AngleEditorVideoRow::videoChanged, this, [this] {
            refreshRows();
            seekPlayers();
        });
        connect(row, &AngleEditorVideoRow::dragFinished, this, [this] { m_undoButton->setEnabled(m_session->canUndo()); });
        connect(row, &AngleEditorVideoRow::videoDraggedOver, this,
            [this](const std::shared_ptr<AngleVideo>& video, const QPointF& globalPosition, double grabOffset) {
                // Clearing first removes the preview when the pointer has left the rows or is back
                // over the video's own angle, where the handler stops below.
                clearPreview();
                const int target = rowAt(mapFromGlobal(globalPosition.toPoint()));
                auto angle = m_session->angle(target);
                if (!angle || angle == video->angle.lock())
                    return;
                AngleEditorVideoRow* targetRow = m_rows[size_t(target)];
                const double x = targetRow->mapFromGlobal(globalPosition).x();
                // The grab offset keeps the bar under the pointer where it was held: with the
                // pointer at 12 and an offset of 2, the preview starts at 10.
                showPreview(target, targetRow->timeForX(x) - grabOffset, video->usedDuration());
            });
        connect(row, &AngleEditorVideoRow::videoDraggedOut, this,
            [this](const std::shared_ptr<AngleVideo>& video, const QPointF& globalPosition, double grabOffset) {
                moveVideoToRow(video, globalPosition, grabOffset);
            });
    }
    m_rowStack->addStretch(1);
    applyVisibility();
    seekPlayers();
    m_undoButton->setEnabled(m_session->canUndo());
    if (wasPlaying)
        play();
}

// A hidden angle's player is muted and hidden but still gets the play and seek calls, so it is at
// the right time when shown again.
void AngleEditorView::applyVisibility()
{
    for (AnglePlayer* player : m_players) {
        auto angle = player->angle();
        if (!angle)
            continue;
        player->setVisible(angle->isVisible);
        player->setVolume(angle->isVisible ? 1.0f : 0.0f);
    }
}

// The rows compare their bars with what they last drew when given a position, so passing them the
// same time again is enough to repaint the changed ones.
void AngleEditorView::refreshRows()
{
    updateTimeDisplay();
}

void AngleEditorView::updateTimeDisplay()
{
    const double duration = m_session->duration();
    const double fraction = duration > 0 ? m_currentTime / duration : 0;
    // While the user holds the slider it is left alone, or it would be pulled from under the
    // pointer.
    if (!m_timeSlider->isSliderDown())
        m_timeSlider->setValue(int(fraction * sliderSteps));
    // stepFrames() can take the time below 0: the sign is put in front of the absolute time, while
    // the slider stays at its lower end.
    const QString sign = m_currentTime < 0 ? QStringLiteral("-") : QString();
    m_timeLabel->setText(sign + Functions::timeString(std::abs(m_currentTime)));
    for (AngleEditorVideoRow* row : m_rows)
        row->setCurrentPosition(fraction);
}

// While playing, the players are told to play from the current time; while paused, each shows a
// single picture and reports back. Either way the slider, label and rows follow.
void AngleEditorView::seekPlayers()
{
    if (isPlaying()) {
        for (AnglePlayer* player : m_players)
            player->play(m_currentTime, m_clock.rate());
        updateTimeDisplay();
        return;
    }
    // Paused (a step, a seek): the previews decode nothing ahead until every one of them shows its picture, so
    // that the pictures of a step reach the screen together, not behind four decoders starting at once.
    const uint64_t round = ++m_showRound;
    // The extra one stands for this method itself and is taken off by its own call at the end.
    // With four players the count starts at 5, so previewsShown() can't run before all have been
    // asked and the display updated, even if a player reports at once. It also runs when there are
    // no players.
    m_showsPending = int(m_players.size()) + 1;
    // A report may come after the editor is gone; the guarded pointer is null then.
    QPointer<AngleEditorView> self(this);
    const auto shown = [self, round] {
        if (self && round == self->m_showRound && --self->m_showsPending == 0)
            self->previewsShown();
    };
    // A loop of its own, so that no player starts decoding ahead while the others are still being
    // asked for their picture.
    for (AnglePlayer* player : m_players)
        player->setDecodingAheadHeld(true);
    for (AnglePlayer* player : m_players)
        player->show(m_currentTime, shown);
    updateTimeDisplay();
    shown();
}

void AngleEditorView::previewsShown()
{
    // One paint of all the previews (one flush to the screen, not one a preview), now rather than after the
    // decoding let go below has taken the cores. Only what changed is painted: the new pictures, not the black
    // around them.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
    for (AnglePlayer* player : m_players)
        player->setDecodingAheadHeld(false);
}

void AngleEditorView::setCurrentTime(double time)
{
    const bool wasPlaying = isPlaying();
    if (wasPlaying)
        pause();
    // Set after pause(), which overwrites m_currentTime with the clock's time when playing. The
    // time is taken as given; callers that need it within the duration clamp it themselves.
    m_currentTime = time;
    m_clock.setTime(MediaTime::fromSeconds(time, 600000));
    seekPlayers();
    if (wasPlaying)
        play();
}

void AngleEditorView::play()
{
    // Playing from the end starts over at 0.
    if (m_currentTime >= m_session->duration())
        m_currentTime = 0;
    m_clock.setTime(MediaTime::fromSeconds(m_currentTime, 600000));
    m_clock.setRate(1);
    ++m_showRound; // playing decodes ahead whatever a step held
    for (AnglePlayer* player : m_players) {
        player->setDecodingAheadHeld(false);
        player->play(m_currentTime, 1);
    }
    m_ticks.start();
    m_playButton->setText(localized("Pause", "angle editor"));
}

void AngleEditorView::pause()
{
    // Read first, before the clock and timer are stopped below.
    const bool wasPlaying = isPlaying();
    // The clock may have run past the end since the last tick: with a duration of 10, a clock at
    // 10.03 gives 10.
    if (wasPlaying)
        m_currentTime = std::clamp(m_clock.time().seconds(), 0.0, std::max(0.0, m_session->duration()));
    m_clock.setRate(0);
    m_ticks.stop();
    for (AnglePlayer* player : m_players)
        player->pause();
    m_playButton->setText(localized("Play", "angle editor"));
    // Each preview's player stopped on a clock of its own, a frame or two apart: all go to the time paused at.
    if (wasPlaying)
        seekPlayers();
}

void AngleEditorView::tick()
{
    m_currentTime = m_clock.time().seconds();
    if (m_currentTime >= m_session->duration()) {
        pause();
        // pause() has already sought to the clock's time; setting the exact end and seeking again
        // replaces that round of previews.
        m_currentTime = m_session->duration();
        seekPlayers();
        return;
    }
    // A player whose video begins now starts with the others' clock.
    for (AnglePlayer* player : m_players)
        player->play(m_currentTime, 1);
    updateTimeDisplay();
}

// The first video with an asset sets the step for all angles; without one it is 0.04 seconds.
double AngleEditorView::frameStep() const
{
    for (const auto& video : m_session->angles()->allVideos()) {
        if (video->asset)
            return video->nominalFrameDuration().seconds();
    }
    return 1.0 / 25;
}

void AngleEditorView::stepFrames(int frames)
{
    // Pausing brings m_currentTime up to the clock, so steps count from the time reached rather
    // than from the last tick. At 25 frames a second, -3 from 2.0 goes to 1.88.
    pause();
    setCurrentTime(m_currentTime + frames * frameStep());
}

void AngleEditorView::deleteAngle(int row)
{
    auto result = m_session->deleteAngle(row);
    if (result) {
        // A successful deletion starts the count of refused ones again.
        m_insanityCheck = 0;
        reloadPlayers();
        return;
    }
    // The last angle: twice the reason, then a saying for every further try.
    if (m_insanityCheck < 2) {
        ++m_insanityCheck;
        emit message(result.error().localizedDescription());
    } else {
        emit message(EasterEgg::randomInsanity());
    }
}

void AngleEditorView::addAngle()
{
    if (m_session->addAngle())
        reloadPlayers();
    else
        emit message(localized("Save the project before adding angles to it.", "angle editor"));
}

void AngleEditorView::setAllVisible(bool visible)
{
    m_session->setAllVisible(visible);
    // A rebuild rather than applyVisibility(), because the check boxes get their state only when
    // the name cells are filled.
    reloadPlayers();
}

void AngleEditorView::undo()
{
    m_session->undo();
    reloadPlayers();
}

// A slot of -1 means the files go into an angle's row. dropFilesAsAngles() passes row -1 and a
// slot from 0 up instead, and addDroppedVideo() chooses by the slot's sign.
void AngleEditorView::dropFiles(const QStringList& paths, int row, std::optional<double> start)
{
    takeDroppedFiles(paths, row, start, -1);
}

void AngleEditorView::dropFilesAsAngles(const QStringList& paths, int slot)
{
    takeDroppedFiles(paths, -1, std::nullopt, slot);
}

// Files already in place are added in the loop; one that needs a transfer ends it, and its
// callback goes on with the rest. Of a, b and c, where b needs a transfer, a is added, b is moved
// or copied and added, then the call is repeated with c alone. A file that fails gives a message
// and doesn't stop the others.
void AngleEditorView::takeDroppedFiles(QStringList paths, int row, std::optional<double> start, int slot)
{
    // One file after another, so that new angles keep the order the files were dropped in.
    while (!paths.isEmpty()) {
        const QString path = paths.takeFirst();
        auto placed = m_session->placeDroppedFile(path);
        if (!placed) {
            emit message(placed.error().localizedDescription());
            continue;
        }
        if (!placed->needsTransfer) {
            addDroppedVideo(placed->target, row, start, slot);
            continue;
        }
        ++m_transfers;
        QPointer<AngleEditorView> self(this);
        // The callback keeps its own copy of the remaining paths and of the slot, which
        // addDroppedVideo() may advance, hence mutable. If the editor has gone by then, neither
        // this file nor the rest is added.
        transferDroppedFile(path, placed->target,
            [self, paths, row, start, slot, target = placed->target](const std::optional<QString>& error) mutable {
                if (!self)
                    return;
                --self->m_transfers;
                if (error)
                    emit self->message(*error);
                else
                    self->addDroppedVideo(target, row, start, slot);
                self->takeDroppedFiles(paths, row, start, slot);
            });
        return;
    }
}

void AngleEditorView::addDroppedVideo(const QString& file, int row, std::optional<double> start, int& slot)
{
    auto added = slot < 0 ? m_session->addVideoFile(file, row, start) : m_session->addVideoFileAsAngle(file, slot);
    if (!added) {
        emit message(added.error().localizedDescription());
        return;
    }
    // The next file becomes the angle after this one: two files dropped at slot 2 become slots 2
    // and 3. A failure returns earlier and leaves no gap.
    if (slot >= 0)
        ++slot;
    reloadPlayers();
}

void AngleEditorView::transferDroppedFile(
    const QString& source, const QString& target, std::function<void(const std::optional<QString>&)> done)
{
    // The callback shares ownership of the busy window, keeping it until the transfer ends.
    // Without a ProjectWindows the transfer runs with no window.
    std::shared_ptr<ProjectWindows::ProgressWindow> busy;
    if (ProjectWindows* windows = ProjectWindows::shared())
        busy = windows->showBusyWindow(VideoFileImport::progressMessage());
    VideoFileImport::moveOrCopyVideoIntoProject(
        source, target, [busy, done = std::move(done)](const std::optional<DocumentFailure>& error) {
            // Closed before done() runs, since that may show a message or start the next transfer
            // with a window of its own.
            if (busy)
                busy->close();
            done(error ? std::optional<QString>(error->localizedDescription()) : std::nullopt);
        });
}

void AngleEditorView::moveVideoToRow(
    const std::shared_ptr<AngleVideo>& video, const QPointF& globalPosition, double grabOffset)
{
    const int row = rowAt(mapFromGlobal(globalPosition.toPoint()));
    auto target = m_session->angle(row);
    if (!target || target == video->angle.lock()) {
        clearPreview();
        return;
    }
    // It lands where the preview showed it.
    AngleEditorVideoRow* targetRow = m_rows[size_t(row)];
    // The release may come without a preview on this row; it is then computed here in the same way
    // as during the drag.
    if (m_previewRow != row || !targetRow->dropPreview()) {
        const double x = targetRow->mapFromGlobal(globalPosition).x();
        showPreview(row, targetRow->timeForX(x) - grabOffset, video->usedDuration());
    }
    // Read before clearPreview(), which resets it.
    const double start = targetRow->dropPreview()->start;
    clearPreview();
    m_session->moveVideoToAngle(video, row, start);
    // The rows are rebuilt once the release that got here has left the old row.
    QMetaObject::invokeMethod(this, &AngleEditorView::reloadPlayers, Qt::QueuedConnection);
}

// Keeps at most one preview in the editor by clearing the last one first. A row out of range
// leaves none.
void AngleEditorView::showPreview(int row, double start, double duration)
{
    clearPreview();
    if (row < 0 || row >= int(m_rows.size()))
        return;
    m_previewRow = row;
    m_rows[size_t(row)]->setDropPreview(AngleEditorVideoRow::DropPreview { start, duration });
}

void AngleEditorView::clearPreview()
{
    // The rows may have been rebuilt with fewer angles since the preview was set, so the index is
    // checked again.
    if (m_previewRow >= 0 && m_previewRow < int(m_rows.size()))
        m_rows[size_t(m_previewRow)]->setDropPreview(std::nullopt);
    m_previewRow = -1;
}

std::pair<int, bool> AngleEditorView::dropTarget(const QPoint& position) const
{
    for (size_t i = 0; i < m_rowWidgets.size(); ++i) {
        QWidget* line = m_rowWidgets[i];
        const QPoint local = line->mapFrom(this, position);
        if (local.y() < 0)
            return { int(i), false };
        if (local.y() < line->height())
            return { int(i), local.y() >= line->height() / 4 };
    }
    return { int(m_rowWidgets.size()), false };
}

// Unlike dropTarget(), gives -1 in the gaps between rows and outside them.
int AngleEditorView::rowAt(const QPoint& position) const
{
    for (size_t i = 0; i < m_rowWidgets.size(); ++i) {
        QWidget* line = m_rowWidgets[i];
        if (line->rect().contains(line->mapFrom(this, position)))
            return int(i);
    }
    return -1;
}

void AngleEditorView::keyPressEvent(QKeyEvent* event)
{
    std::shared_ptr<AngleVideo> selected;
    for (const auto& video : m_session->angles()->allVideos()) {
        if (video->selected && video->angle.lock()) {
            selected = video;
            break;
        }
    }
    // A hundredth of a second: offsets between cameras are finer than their frames.
    const double step = event->modifiers() & Qt::ShiftModifier
        ? Preferences::getDouble(QString::fromLatin1(PreferenceIdentifier::Playback::videoFastForwardSeconds), 5.0)
        : 0.01;
    switch (event->key()) {
    case Qt::Key_Space:
        isPlaying() ? pause() : play();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const double delta = event->key() == Qt::Key_Left ? -step : step;
        // With a video selected the arrows move that video against the others; otherwise they move
        // the time.
        if (selected) {
            m_session->nudgeVideo(selected, delta);
            m_undoButton->setEnabled(true);
            seekPlayers();
        } else {
            // Pausing first makes m_currentTime the clock's time. The inner max keeps the upper
            // bound of the clamp from falling below the lower one.
            pause();
            setCurrentTime(std::clamp(m_currentTime + delta, 0.0, std::max(0.0, m_session->duration())));
        }
        return;
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (selected) {
            m_session->removeVideo(selected);
            reloadPlayers();
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void AngleEditorView::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120. Turning up goes back in time: 240 makes two notches and steps
    // two frames back.
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0)
        stepFrames(-notches);
}

void AngleEditorView::dragEnterEvent(QDragEnterEvent* event)
{
    clearPreview();
    m_droppingDuration.reset();
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(rowDragType)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    // Only files FFmpeg can play; the first one gives the preview its length.
    const QStringList paths = droppedLocalFiles(data);
    // Returning without accepting refuses the drag, so Qt sends no move or drop events for it.
    if (paths.isEmpty())
        return;
    const auto capabilities = inspectCapabilities(paths.first());
    if (!capabilities || !capabilities->playable || !capabilities->readable)
        return;
    // The file is opened here only for its length. If that stays unknown, dragMoveEvent() shows no
    // preview.
    if (auto video = AngleVideo::open(paths.first(), 0, 0, 0); video && video->originalDuration > 0)
        m_droppingDuration = video->originalDuration;
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AngleEditorView::dragMoveEvent(QDragMoveEvent* event)
{
    clearPreview();
    const QMimeData* data = event->mimeData();
    if (data->hasFormat(rowDragType)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    const QPoint position = event->position().toPoint();
    const auto [row, onRow] = dropTarget(position);
    // Without a preview the files would become new angles, as in the space between rows; the last
    // check keeps the index in range below the last row.
    if (onRow && m_droppingDuration && row < int(m_rows.size())) {
        AngleEditorVideoRow* target = m_rows[size_t(row)];
        showPreview(row, target->timeForX(target->mapFrom(this, position).x()), *m_droppingDuration);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AngleEditorView::dragLeaveEvent(QDragLeaveEvent*)
{
    clearPreview();
    m_droppingDuration.reset();
}

void AngleEditorView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    const auto [row, onRow] = dropTarget(event->position().toPoint());
    if (data->hasFormat(rowDragType)) {
        bool ok = false;
        const int from = QString::fromLatin1(data->data(rowDragType)).toInt(&ok);
        clearPreview();
        if (!ok || !m_session->angle(from))
            return;
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // dropSlot() turns the row under the pointer into a place between angles, which is what
        // moveAngle() takes.
        m_session->moveAngle(from, AngleEditorSession::dropSlot(from, row, onRow));
        reloadPlayers();
        return;
    }
    const QStringList paths = droppedLocalFiles(data);
    // The start comes from the preview on screen, so the file lands where it was shown. Only a
    // preview makes this a drop onto a row; without one the files become new angles.
    std::optional<double> start;
    // The comparison comes first because row may equal the number of rows, where indexing m_rows
    // would be out of range.
    if (m_previewRow == row && m_rows[size_t(row)]->dropPreview())
        start = m_rows[size_t(row)]->dropPreview()->start;
    clearPreview();
    m_droppingDuration.reset();
    if (paths.isEmpty())
        return;
    if (!m_session->canAddVideos()) {
        // A project never saved has no package to take the file in: a drop onto a row is refused, one between
        // the rows (a new angle) says why, once the drop has ended.
        if (!start)
            if (auto placed = m_session->placeDroppedFile(paths.first()); !placed)
                QMetaObject::invokeMethod(
                    this,
                    [text = placed.error().localizedDescription()] {
                        Functions::runModalAlert(
                            text, { localized("Ok", "default ok button") }, AlertStyle::informational);
                    },
                    Qt::QueuedConnection);
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (start)
        dropFiles(paths, row, *start);
    else
        dropFilesAsAngles(paths, row);
}

// Watches the name cells and starts a drag once the pointer has moved far enough from the press
// with the left button. Other events go on to the cell, so a plain click works as usual.
bool AngleEditorView::eventFilter(QObject* watched, QEvent* event)
{
    const QVariant angleRow = watched->property("angleRow");
    if (!angleRow.isValid())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton) {
            m_rowPressed = angleRow.toInt();
            m_rowPressPosition = press->globalPosition().toPoint();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_rowPressed = -1;
    } else if (event->type() == QEvent::MouseMove && m_rowPressed == angleRow.toInt()) {
        auto* move = static_cast<QMouseEvent*>(event);
        if ((move->globalPosition().toPoint() - m_rowPressPosition).manhattanLength()
            >= QApplication::startDragDistance()) {
            const int from = m_rowPressed;
            // Reset before exec(), which runs its own event loop until the drop; the release that
            // ends the drag need not reach the cell.
            m_rowPressed = -1;
            auto* mime = new QMimeData;
            mime->setData(rowDragType, QByteArray::number(from));
            auto* drag = new QDrag(this);
            drag->setMimeData(mime);
            drag->exec(Qt::MoveAction);
            // A drop on this editor may have rebuilt the rows during exec() and deleted the
            // watched cell, so the event must not be passed on to it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AngleEditorView::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = rowAt(event->pos());
    auto angle = m_session->angle(row);
    // Below the last row the menu opens too, for no angle.
    if (!angle && !m_rowsArea->rect().contains(m_rowsArea->mapFrom(this, event->pos())))
        return;
    QMenu menu(this);
    // Points to a menu on the stack, so it is valid only while exec() runs and is reset right
    // after.
    m_rowMenu = &menu;
    QAction* rename = menu.addAction(localized("Rename", "angle editor"));
    QAction* up = menu.addAction(localized("Move Up", "angle editor"));
    QAction* down = menu.addAction(localized("Move Down", "angle editor"));
    QAction* remove = menu.addAction(localized("Delete", "angle editor"));
    rename->setEnabled(angle != nullptr);
    remove->setEnabled(angle != nullptr);
    up->setEnabled(angle && row > 0);
    down->setEnabled(angle && row + 1 < m_session->angleCount());
    QAction* chosen = menu.exec(event->globalPos());
    m_rowMenu = nullptr;
    if (!angle)
        return;
    if (chosen == rename) {
        bool ok = false;
        const QString title = QInputDialog::getText(this, QString(),
            localized("Fill in the new title for this angle", "rename angle name"), QLineEdit::Normal, angle->title,
            &ok);
        if (ok)
            m_session->renameAngle(row, title);
    } else if (chosen == up) {
        m_session->moveAngle(row, row - 1);
    } else if (chosen == down) {
        // The target is a slot counted before the angle is taken out: of A, B, C, moving A down
        // means slot 2, between B and C, and gives B, A, C. Slot 1 would leave it where it is.
        m_session->moveAngle(row, row + 2);
    } else if (chosen == remove) {
        deleteAngle(row);
        // deleteAngle() rebuilds the rows itself when it succeeds. A menu closed without a choice
        // returns below, with nothing to rebuild.
        return;
    } else {
        return;
    }
    reloadPlayers();
}
