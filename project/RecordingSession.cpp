/*
 * Runs the capture of a project from the moment prepared engines are handed over until capture
 * mode ends. Commands go from here to the engines, whose delegate is one shared adapter; their
 * reports come back through the engine callbacks, update the document, its angles and the main
 * video, and leave as the changed signal. The expected order is takeOver, startCapture, rounds of
 * startRecording and stopRecording, then stopCapture. A round's files, failures, start position
 * and count of stopping engines are shared between these methods, and captureDidFinish closes the
 * round when that count reaches zero.
 */
#include "project/RecordingSession.h"

#include "webserver/RemoteServer.h"
#include "webserver/WebHook.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceRecords.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "capture/RecordingFileNames.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/RecordingSessionAdapter.h"
#include "project/ToolPane.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PowerManager.h"
#include "services/UserNotifications.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/TimelinePane.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// The log lines keep the name they always had.
const QString sessionLogName = QStringLiteral("VideoViewController");

// Gives the word the log uses for a source. A missing device and a type that no case names both
// give "Unknown".
QString sourceKind(const CaptureDevice* device)
{
    if (!device)
        return QStringLiteral("Unknown");
    switch (device->type) {
    case CaptureDeviceType::AVFoundation:
        return QStringLiteral("AVFoundation");
    case CaptureDeviceType::Blackmagic:
        return QStringLiteral("Blackmagic");
    case CaptureDeviceType::IP:
        return QStringLiteral("Network");
    }
    return QStringLiteral("Unknown");
}

// The live output preset named `formatName` (its name, or "name - WxH").
std::shared_ptr<const OutputFormat> liveFormat(const QString& formatName)
{
    for (const auto& format : OutputFormats::all()) {
        // A preset named "HD" of 1280 by 720 gets the label "HD - 1280x720". The bare name and the
        // localized name match as well, so a short name takes the first preset in the list that
        // bears it.
        const QString label = format->name + QStringLiteral(" - ") + QString::number(format->width) + QLatin1Char('x')
            + QString::number(format->height);
        if (format->name == formatName || label == formatName || format->localizedName() == formatName)
            return format;
    }
    // No match is not an error here: takeOver then leaves out setRemoteOutput.
    return nullptr;
}

} // namespace

RecordingSession::RecordingSession(ProjectDocument& document)
    : m_document(document)
{
}

// Sleep is allowed again only when this session still holds it back, so that preventSleep and
// allowSleep stay paired.
RecordingSession::~RecordingSession()
{
    stopEngines();
    if (m_holdsSleep)
        PowerManager::allowSleep();
}

// The delegates are taken off before the stop, so that what an engine reports while it stops no
// longer reaches a session that is being destroyed. No completion is passed, as nobody is left to
// receive it.
void RecordingSession::stopEngines()
{
    for (const auto& engine : m_engines) {
        engine->setDelegate(nullptr);
        engine->setTimelineDelegate(nullptr);
        engine->stopSession();
    }
}

// For changes that say no more than their kind and engine. The changes that carry a frame, an
// audio level or the cleanup flag are built where they are emitted.
void RecordingSession::announce(RecordingSessionChange::Kind kind, int engine)
{
    RecordingSessionChange change;
    change.kind = kind;
    change.engine = engine;
    emit changed(change);
}

// Compares by identity, not by device or name. An engine that is no longer in the list gives -1,
// for instance one that reports after captureStopped has emptied it, so a caller must test the
// result before indexing with it.
int RecordingSession::engineIndex(const CameraEngine& engine) const
{
    for (size_t i = 0; i < m_engines.size(); ++i) {
        if (m_engines[i].get() == &engine)
            return int(i);
    }
    return -1;
}

// Engines held from an earlier hand-over are stopped and detached before the new ones take their
// place. Capture does not start within this call but in a later turn of the main loop, and
// `completion` runs after that.
void RecordingSession::takeOver(CaptureHandOver handOver, std::function<void(bool)> completion)
{
    for (const auto& engine : m_engines) {
        engine->stopSession();
        engine->setDelegate(nullptr);
        engine->setTimelineDelegate(nullptr);
    }
    m_engines = std::move(handOver.engines);
    if (!m_adapter)
        m_adapter = std::make_shared<RecordingSessionAdapter>(this);
    // Null when no output was named and also when the name fits no preset. The engines get a
    // remote output only when both the format and the codec were found.
    const auto format = handOver.remoteLiveOutput ? liveFormat(*handOver.remoteLiveOutput) : nullptr;
    const auto codec = handOver.remoteLiveCodec ? OutputCodecs::find(*handOver.remoteLiveCodec) : nullptr;
    // Two separate conditions: a named output permits live feeds later, while a feed that starts
    // now needs the remote server too. With an output named and the server off, `live` is false
    // and the feeds are stopped here, yet startLiveSegmentWriters can still start them during a
    // recording.
    m_shouldStartSegmentWriter = handOver.remoteLiveOutput.has_value();
    const bool live = handOver.startRemoteServer && handOver.remoteLiveOutput.has_value();
    for (size_t i = 0; i < m_engines.size(); ++i) {
        const auto& engine = m_engines[i];
        engine->setDelegate(m_adapter);
        engine->setTimelineDelegate(m_adapter);
        engine->setLogging(true);
        // Set before the feed is started below, so that the feed starts with this output and
        // codec.
        if (format && codec)
            engine->setRemoteOutput(format, codec);
        if (live)
            engine->startLiveFeed();
        else
            engine->stopLiveFeed();
        m_hasLiveStream = live;
        const auto device = engine->videoDevice();
        logSystem(QStringLiteral("Capture Video %1 [%2]").arg(sourceKind(device.get())).arg(i),
            (device ? device->localizedName() : QStringLiteral("Unknown")) + QStringLiteral(" in angle ")
                + engine->angleName);
    }
    // The flag is stored first because updateRemoteServer reads it; the same goes for the web hook
    // below.
    m_startRemoteServer = handOver.startRemoteServer;
    updateRemoteServer();
    m_startWebHook = handOver.startWebHook;
    updateWebHook();
    // The views build their previews on the main loop first; capture mode follows them there.
    announce(RecordingSessionChange::Kind::engines);
    // The session may be gone when the turn comes. The completion is called even then, with false,
    // so the caller hears the outcome either way.
    QPointer<RecordingSession> self(this);
    runOnMain([self, completion = std::move(completion)] {
        if (self)
            self->startCapture();
        if (completion)
            completion(bool(self));
    });
}

// A project without a name still gives the remote server and the web hook something to show.
QString RecordingSession::serverName() const
{
    const QString name = m_document.displayName();
    return name.isEmpty() ? localized("Unknown", "Unknown name for item") : name;
}

// Brings the server in line with m_startRemoteServer: starts one when it is wanted and missing,
// stops it when it runs unwanted, and otherwise leaves it, so repeated calls do no harm. The log
// line tells the wish, not whether a server runs; without a dispatch nothing is started.
void RecordingSession::updateRemoteServer()
{
    const auto& dispatch = m_document.remoteDispatch();
    if (dispatch && m_startRemoteServer && !dispatch->remoteServer()) {
        dispatch->setRemoteServer(RemoteServer::start(serverName(), &m_document));
    } else if (dispatch && !m_startRemoteServer && dispatch->remoteServer()) {
        dispatch->remoteServer()->stop();
        dispatch->setRemoteServer(nullptr);
    }
    logSystem(QStringLiteral("Capture Remote Server"),
        m_startRemoteServer ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
}

// Works as updateRemoteServer does, with m_startWebHook as the wish and the dispatch as the holder
// of the running hook.
void RecordingSession::updateWebHook()
{
    const auto& dispatch = m_document.remoteDispatch();
    if (dispatch && m_startWebHook && !dispatch->webHook()) {
        dispatch->setWebHook(WebHook::start(serverName(), &m_document));
    } else if (dispatch && !m_startWebHook && dispatch->webHook()) {
        dispatch->webHook()->stop();
        // Posted between the stop and the release, while the dispatch still holds the hook.
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
        dispatch->setWebHook(nullptr);
    }
    logSystem(QStringLiteral("Capture Web Hook"), m_startWebHook ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
}

// The document and the session both have the new mode before it is announced, so a receiver that
// asks either one gets the same answer.
void RecordingSession::setCaptureMode(bool on)
{
    m_document.setCaptureMode(on);
    m_captureMode = on;
    announce(RecordingSessionChange::Kind::captureMode);
}

// Entering capture takes two steps: the mode changes and is announced now, and enterCapture does
// the rest in a later turn, after the receivers have reacted to the mode.
void RecordingSession::startCapture()
{
    logInternal(sessionLogName, QStringLiteral("startCapture()"));
    setCaptureMode(true);
    QPointer<RecordingSession> self(this);
    runOnMain([self] {
        if (self)
            self->enterCapture();
    });
}

// The second step of startCapture: gives the engines their angles, applies the layout shown so far
// and keeps the computer awake.
void RecordingSession::enterCapture()
{
    // Left again before this turn came.
    if (!m_captureMode)
        return;
    // Without engines the session stays in capture mode and asks for sources. Angles, timeline and
    // the sleep hold are left untouched until engines are handed over and startCapture runs again.
    if (m_engines.empty()) {
        announce(RecordingSessionChange::Kind::sourcesWanted);
        return;
    }
    const auto& angles = m_document.projectAngles().angles();
    // A project without a file URL gets no angles here.
    if (angles && !m_document.fileUrl().isEmpty()) {
        // Angle and engine belong together by index, so only the missing tail is added. With one
        // angle and three engines, i runs over 1 and 2, and the angle already there stays with
        // engine 0.
        for (size_t i = angles->items.size(); i < m_engines.size(); ++i) {
            angles->append(
                Angle::create(m_document.projectAngles().videosFolder(), m_engines[i]->angleName, QUuid::createUuid()),
                false);
            angles->generateLayouts(false);
        }
    }
    // The previews were laid out before the cameras had their angles: the project takes their layout now.
    setShownLayout(m_shownLayout);
    // One empty entry per engine, which also clears what an earlier capture left on the timeline.
    m_unloadedTime.assign(m_engines.size(), std::nullopt);
    showUnloadedTime();
    announce(RecordingSessionChange::Kind::captureShown);
    if (MainVideo* video = m_document.mainVideo())
        video->didStopRecording();
    // Capture can be entered again through another hand-over without having ended; the flag keeps
    // that to a single hold, which a single allowSleep releases.
    if (!m_holdsSleep) {
        PowerManager::preventSleep();
        m_holdsSleep = true;
    }
}

// Does nothing outside capture mode. With `cleanup` the capture ends at once, without waiting for
// the files and without the project reading them again.
void RecordingSession::stopCapture(bool cleanup)
{
    logInternal(sessionLogName, QStringLiteral("stopCapture(cleanup:)"));
    if (!m_captureMode)
        return;
    // A capture stopped while it records, with the project staying open, first lets its files finish and their
    // lengths be stored: the project then reads them again, and an unfinished file would read as unreadable.
    const MainVideo* clock = m_document.mainVideo();
    if (!cleanup && clock && clock->recording() && !m_engines.empty()) {
        QPointer<RecordingSession> self(this);
        // The mode is tested again when the files are done, because another call may have ended
        // the capture during the wait.
        stopRecording([self] {
            if (self && self->m_captureMode)
                self->endCapture(false);
        });
        return;
    }
    endCapture(cleanup);
}

// The mode goes off before the recording is stopped, so captureDidFinish then skips its work on
// the angles. captureStopped does that work later, unless the project is cleaning up.
void RecordingSession::endCapture(bool cleanup)
{
    // Taken out of the member and carried along to captureStopped, so that the next capture starts
    // without a remembered layout.
    const std::optional<QUuid> shownLayout = std::exchange(m_shownLayout, std::nullopt);
    setCaptureMode(false);
    stopRecording();
    if (MainVideo* video = m_document.mainVideo())
        video->didStopRecording();
    auto engines = m_engines;
    // One more than the engines, for the call at the end of this method. Two engines give 3, and
    // whichever call finds 1 is the last and goes on; with no engines the closing call alone finds
    // 1. The extra one also keeps the end from coming while the loop still stops engines. The
    // count is atomic so that completions may arrive from different threads.
    auto remaining = std::make_shared<std::atomic<int>>(int(engines.size()) + 1);
    QPointer<RecordingSession> self(this);
    const auto finished = [self, remaining, cleanup, shownLayout] {
        if (remaining->fetch_sub(1) != 1)
            return;
        runOnMain([self, cleanup, shownLayout] {
            if (self)
                self->captureStopped(cleanup, shownLayout);
        });
    };
    for (const auto& engine : engines)
        engine->stopSession(finished);
    finished();
}

// Runs on the main loop once the last engine has stopped. The engines are released before
// captureEnded is emitted, so receivers find none left.
void RecordingSession::captureStopped(bool cleanup, std::optional<QUuid> shownLayout)
{
    m_engines.clear();
    m_recordingClock.reset();
    RecordingSessionChange change;
    change.kind = RecordingSessionChange::Kind::captureEnded;
    change.cleanup = cleanup;
    emit changed(change);
    if (!cleanup) {
        const auto& angles = m_document.projectAngles().angles();
        if (angles) {
            // What was built while the files were still growing is dropped first, then the layouts
            // are made and the files read again. The checks and the search for field colours
            // follow, as they need the reloaded videos.
            angles->dropCompositions();
            angles->generateLayouts(false);
            angles->reloadVideoAssets();
            angles->checkVideos();
            for (const auto& angle : angles->items)
                for (const auto& video : angle->videos())
                    video->detectFieldColorsIfNeeded();
        }
        // Looked up by its id among the layouts just generated. If it is not among them, the
        // document keeps its current layout.
        if (angles && shownLayout && angles->layouts())
            if (auto shown = angles->layouts()->layout(*shownLayout))
                m_document.setCurrentAngleLayout(shown);
        m_document.projectAngles().settleLayouts();
        if (MainVideo* video = m_document.mainVideo())
            video->showPaused();
        m_document.refreshOnMainQueue();
    }
    if (m_holdsSleep) {
        PowerManager::allowSleep();
        m_holdsSleep = false;
    }
}

// The id is kept even when no such layout exists yet: enterCapture calls this again with the kept
// id once the angles are there. A layout that is already current is neither set nor stored again.
void RecordingSession::setShownLayout(std::optional<QUuid> layout)
{
    m_shownLayout = layout;
    const auto& angles = m_document.projectAngles().angles();
    const auto shown = layout && angles && angles->layouts() ? angles->layouts()->layout(*layout) : nullptr;
    const auto& current = m_document.currentAngleLayout();
    if (!shown || (current && current->uuid == shown->uuid))
        return;
    m_document.setCurrentAngleLayout(shown);
    m_document.storeCurrentAngleLayout();
}

// Prepares a round but does not mark it as recording: that happens in recordingDidStart, when the
// first engine reports. Without engines nothing is done.
void RecordingSession::startRecording()
{
    logInternal(sessionLogName, QStringLiteral("startRecording()"));
    if (m_engines.empty())
        return;
    m_document.dropEndedLiveStreams();
    m_shownErrors.clear();
    // One path per engine, matched by index in the loop below.
    const QStringList paths = RecordingFileNames::paths(
        m_document.projectAngles().videosFolder(), int(m_engines.size()), QDateTime::currentSecsSinceEpoch());
    // Leaves before the round's state is reset, and no engine has been asked to prepare anything.
    if (paths.isEmpty()) {
        Functions::runModalAlert(localized("Unable to create a unique capture filename", "capture"),
            { localized("Ok", "capture") }, AlertStyle::informational);
        return;
    }
    // Reset before the first engine is prepared, because the engines' callbacks add files and
    // failures to the new round.
    m_roundFiles.clear();
    m_roundFailures.clear();
    m_recordedDuration = MediaTime::zero();
    m_roundRunning = true;
    QPointer<RecordingSession> self(this);
    for (std::size_t index = 0; index < m_engines.size(); ++index) {
        m_engines[index]->prepareRecording(paths[qsizetype(index)], [self] {
            if (self)
                self->recordingDidStart();
        });
    }
}

// Each engine of the round calls this. The first one starts the clock and the main video's
// recording; the later ones find the video recording and return.
void RecordingSession::recordingDidStart()
{
    MainVideo* video = m_document.mainVideo();
    if (!video || video->recording())
        return;
    // The clock's base: the devices place their tags from there, and the round's files from it.
    m_roundStart = video->durationAtStartRecording();
    m_recordingClock = std::make_unique<QTimer>();
    // Ten updates a second. Durations from the engines may come at another pace; they are
    // collected in m_recordedDuration and passed on at the next tick.
    m_recordingClock->setInterval(100);
    connect(m_recordingClock.get(), &QTimer::timeout, this, &RecordingSession::recordingClockTick);
    m_recordingClock->start();
    video->didStartRecording();
    announce(RecordingSessionChange::Kind::recordingStarted);
}

bool RecordingSession::isRecordingClockRunning() const
{
    return m_recordingClock && m_recordingClock->isActive();
}

void RecordingSession::recordingClockTick()
{
    const double seconds = m_recordedDuration.seconds();
    // A time that has no finite value is skipped, and the last one shown stays.
    if (!std::isfinite(seconds))
        return;
    if (MainVideo* video = m_document.mainVideo())
        video->setRecordedTime(seconds);
    announce(RecordingSessionChange::Kind::duration);
}

// Asks the engines to stop and returns; the round ends in captureDidFinish, which each engine
// calls back. A call while engines are still stopping is ignored, as it would set the count anew
// and the round would wait for finishes that do not come.
void RecordingSession::stopRecording()
{
    logInternal(sessionLogName, QStringLiteral("stopRecording()"));
    MainVideo* video = m_document.mainVideo();
    if (!video || !video->recording() || m_enginesStopping > 0)
        return;
    m_document.projectAngles().storeAngles();
    m_currentFakeAngle.reset();
    video->recordingStopAsked();
    // The clock stands at the pause; the engines' last readings still reach it as they finish.
    if (m_recordingClock)
        m_recordingClock->stop();
    QPointer<RecordingSession> self(this);
    // Set before the loop: an engine that finishes within its own stopRecording call must already
    // find itself counted.
    m_enginesStopping = int(m_engines.size());
    for (size_t i = 0; i < m_engines.size(); ++i) {
        m_engines[i]->stopRecording([self, i] {
            if (self)
                self->captureDidFinish(int(i));
        });
    }
}

// Calls `stopped` once when the recording has ended, or right away when nothing records. If a stop
// is already under way, the inner stopRecording returns without effect and this call waits for
// that stop.
void RecordingSession::stopRecording(std::function<void()> stopped)
{
    const auto recording = [this] {
        const MainVideo* video = m_document.mainVideo();
        return video && video->recording();
    };
    stopRecording();
    if (!recording()) {
        stopped();
        return;
    }
    // Shared by the signal handler and the timeout below. Whichever comes first takes the function
    // out and leaves null, so the other one finds nothing to call.
    auto pending = std::make_shared<std::function<void()>>(std::move(stopped));
    auto connection = std::make_shared<QMetaObject::Connection>();
    // Later: the last finish announces the stop before it is through, and what follows may close the project.
    const auto finish = [this, pending, connection] {
        disconnect(*connection);
        if (auto call = std::exchange(*pending, nullptr))
            QTimer::singleShot(0, this, std::move(call));
    };
    *connection
        = connect(this, &RecordingSession::changed, this, [recording, finish](const RecordingSessionChange& change) {
              // recordingStopped is announced for every engine that finishes. With two cameras the
              // first announcement comes while the video still counts as recording and is passed
              // over.
              if (change.kind == RecordingSessionChange::Kind::recordingStopped && !recording())
                  finish();
          });
    // An engine that does not report its end cannot hold the caller for good. After the timeout
    // `stopped` runs even though the video may still be recording.
    QTimer::singleShot(stopTimeoutMs, this, finish);
}

// Called once per engine. It reloads the videos of that engine's own angle, while placing the
// files, storing the angles and ending the video's recording wait until the count of stopping
// engines is zero.
void RecordingSession::captureDidFinish(int engineIndex)
{
    logInternal(sessionLogName, QStringLiteral("Capture finished"));
    // One stop for the project and its peers, however many cameras it had.
    m_enginesStopping = std::max(0, m_enginesStopping - 1);
    // The engine's discard came before its finish: a file still missed was not discarded.
    QStringList unadded;
    // With engines 0 and 1 stopping, the finish of 0 leaves a count of 1: its own messages are
    // taken and those of 1 stay. The last finish takes whatever remains, whichever engine it came
    // from.
    std::erase_if(m_unaddedRecordings, [&](const UnaddedRecording& each) {
        if (each.engine != engineIndex && m_enginesStopping > 0)
            return false;
        unadded.append(each.message);
        return true;
    });
    // The engines' last readings (at their stop) came before their files were done: the clock shows them.
    if (m_recordingClock)
        recordingClockTick();
    if (ProjectWindows* windows = ProjectWindows::shared())
        if (ToolPane* tools = windows->toolPane(m_document))
            tools->endActiveHighlights();
    // Done before the angles are stored below, so that the stored positions are the final ones.
    if (m_enginesStopping == 0)
        placeRoundFiles();
    // Left out when endCapture has already switched the mode off.
    if (m_captureMode) {
        const auto& angles = m_document.projectAngles().angles();
        if (angles && engineIndex >= 0 && engineIndex < int(angles->items.size())
            && engineIndex < int(m_engines.size())) {
            const auto& angle = angles->items[size_t(engineIndex)];
            const auto& engine = m_engines[size_t(engineIndex)];
            for (const auto& video : angle->videos()) {
                video->reloadAsset();
                // The file just finished may not tell its length yet: its writer knows where its last picture ends.
                if (const auto written = video->fakeVideo ? std::nullopt : engine->finishedDuration(video->url))
                    video->originalDuration = *written;
            }
            angle->dropComposition();
        }
        // The angles were stored as the stop began: stored again with the lengths of the finished files, each
        // where its first picture belongs. The layouts were measured while the files could not be read yet:
        // measured again from the finished files, an export at the pause takes their rate and size, as after
        // reopening.
        if (m_enginesStopping == 0) {
            m_document.projectAngles().settleLayouts();
            m_document.projectAngles().storeAngles();
        }
        if (MainVideo* video = m_document.mainVideo(); video && m_enginesStopping == 0)
            video->didStopRecording();
        m_unloadedTime.assign(m_engines.size(), std::nullopt);
        showUnloadedTime();
    }
    m_recordingClock.reset();
    m_recordedDuration = MediaTime::zero();
    // A closing project tells nothing more.
    const bool roundEnded = m_enginesStopping == 0 && std::exchange(m_roundRunning, false) && m_captureMode;
    // Announced ahead of the messages, so that a caller waiting for the stop does not depend on
    // the user closing them.
    announce(RecordingSessionChange::Kind::recordingStopped);
    // A modal alert runs the main loop, in which the session may go.
    QPointer<RecordingSession> self(this);
    for (const QString& message : unadded)
        if (self)
            Functions::showMessage(message, AlertStyle::informational, m_document.windowForSheet());
    if (self && roundEnded)
        tellCamerasWithoutPictures();
}

// Turns a reading of the engines' clock into a position in the project, measured from the earliest
// file of the round. With a round start of 120 and files that began at 50.0 and 50.4 on the clock,
// the positions are 120.0 and 120.4. The reading itself takes part in the minimum, so the result
// is not below m_roundStart.
double RecordingSession::roundPosition(double clockStart) const
{
    double earliest = clockStart;
    for (const RoundFile& file : m_roundFiles) {
        if (file.engine < 0 || file.engine >= int(m_engines.size()))
            continue;
        // A file whose start on the clock is unknown does not take part.
        if (const auto start = m_engines[size_t(file.engine)]->recordingClockStart(file.path))
            earliest = std::min(earliest, *start);
    }
    return m_roundStart + (clockStart - earliest);
}

// Places the known files of the round anew, since an earlier start shifts the others. With a round
// start of 120, a file from 50.4 alone stands at 120.0; once a file from 50.0 is known, it moves
// to 120.4.
void RecordingSession::placeRoundFiles()
{
    for (const RoundFile& file : m_roundFiles) {
        if (file.engine < 0 || file.engine >= int(m_engines.size()))
            continue;
        if (const auto start = m_engines[size_t(file.engine)]->recordingClockStart(file.path))
            m_document.projectAngles().placeRecording(file.path, file.engine, roundPosition(*start));
    }
}

// The names are gathered before the first message is shown, because a message runs the main loop
// and the engines may change in it.
void RecordingSession::tellCamerasWithoutPictures()
{
    QStringList names;
    for (std::size_t index = 0; index < m_engines.size(); ++index) {
        const auto& engine = m_engines[index];
        const int at = int(index);
        const bool recorded = std::any_of(
            m_roundFiles.begin(), m_roundFiles.end(), [&](const RoundFile& file) { return file.engine == at; });
        // Three kinds of camera are passed over: one that records no real pictures, one with a
        // file in this round, and one whose error was already reported during it.
        if (engine->isFakeCapture() || recorded
            || std::find(m_roundFailures.begin(), m_roundFailures.end(), at) != m_roundFailures.end())
            continue;
        const auto device = engine->videoDevice();
        // The device's name stands in only when the angle has none.
        names << (!engine->angleName.isEmpty() || !device ? engine->angleName : device->localizedName());
    }
    QPointer<RecordingSession> self(this);
    for (const QString& name : names) {
        if (!self)
            return;
        Functions::showMessage(localized("No pictures came from the camera \"%@\" during the recording: the recording "
                                         "has no video of it.",
                                   "capture: a camera that sent nothing during a whole recording. arg = camera name",
                                   name),
            AlertStyle::informational, m_document.windowForSheet());
    }
}

void RecordingSession::showUnloadedTime()
{
    if (MainVideo* video = m_document.mainVideo())
        if (TimelinePane* timeline = video->timelineViewController())
            timeline->setUnloadedTime(m_unloadedTime);
}

// The offset is kept under the device's id, so it follows the camera to another angle. An index
// out of range or an engine without a device gives 0.
double RecordingSession::storedOffset(int index) const
{
    if (index < 0 || index >= int(m_engines.size()))
        return 0;
    const auto device = m_engines[size_t(index)]->videoDevice();
    return device ? CaptureDeviceRecords::storedOffset(device->uniqueID()) : 0;
}

// Remembers the offset for the device's later recordings and, during a recording, applies it to
// the running one as well.
void RecordingSession::storeOffset(double seconds, int index)
{
    if (index < 0 || index >= int(m_engines.size()))
        return;
    const auto device = m_engines[size_t(index)]->videoDevice();
    if (!device)
        return;
    CaptureDeviceRecords::storeOffset(device->uniqueID(), seconds);
    MainVideo* video = m_document.mainVideo();
    if (video && video->recording()) {
        const auto& angles = m_document.projectAngles().angles();
        if (angles && index < int(angles->items.size())) {
            const auto& angle = angles->items[size_t(index)];
            if (!angle->videos().empty()) {
                // The last video of the angle is the newest one. Its composition is dropped
                // because it was built with the old trim.
                angle->videos().back()->trimStart = seconds;
                angle->dropComposition();
            }
        }
    }
    announce(RecordingSessionChange::Kind::camera, index);
}

// Works during a recording, and only when the hand-over named a live output.
void RecordingSession::startLiveSegmentWriters()
{
    const MainVideo* video = m_document.mainVideo();
    if (!video || !video->recording() || !m_shouldStartSegmentWriter)
        return;
    m_hasLiveStream = true;
    // An engine whose feed already runs keeps it; the others start theirs with their live output.
    for (const auto& engine : m_engines) {
        if (engine)
            engine->startLiveFeed();
    }
}

void RecordingSession::stopLiveSegmentWriters()
{
    const MainVideo* video = m_document.mainVideo();
    if (!video || !video->recording())
        return;
    // Only the engines whose feed runs finish it; the live-stream flags stay for the next start.
    for (const auto& engine : m_engines) {
        if (engine)
            engine->stopLiveFeed();
    }
}

// During a round the largest reading counts: after 10.0 from one camera, 7.5 from a camera that
// came late leaves the recorded time at 10.0. Outside a round the latest reading is taken as it
// is.
void RecordingSession::engineDidUpdateCaptureDuration(CameraEngine&, MediaTime duration)
{
    // One clock for the round, from its earliest file: a camera that came late counts from its own first picture.
    m_recordedDuration = m_roundRunning ? std::max(m_recordedDuration, duration) : duration;
    const double seconds = duration.seconds();
    if (MainVideo* video = m_document.mainVideo())
        video->setCaptureTime(seconds);
    // A placeholder angle has no file to tell its length, so its video grows with the readings. A
    // smaller reading does not shorten it, and an angle that is gone is simply skipped.
    if (const auto angle = m_currentFakeAngle.lock()) {
        if (!angle->videos().empty() && angle->videos().back()->originalDuration < seconds) {
            angle->videos().back()->originalDuration = seconds;
            angle->dropComposition();
        }
    }
}

void RecordingSession::engineDidOutputVideo(CameraEngine& engine, const CaptureVideoSample& sample)
{
    RecordingSessionChange change;
    change.kind = RecordingSessionChange::Kind::frame;
    change.engine = engineIndex(engine);
    // Points to the caller's sample, which is certain to exist only while the signal is being
    // delivered. A receiver must copy what it wants to keep.
    change.frame = &sample;
    if (change.engine >= 0)
        emit changed(change);
}

// With two channels on camera 0 and four on camera 1, channel 1 of camera 1 is meter 3.
void RecordingSession::engineAudioLevel(CameraEngine& engine, int channel, float level)
{
    // The meters run over every camera's channels in the cameras' order.
    int offset = 0;
    for (const auto& each : m_engines) {
        if (each.get() == &engine)
            break;
        offset += each->enabledAudioChannels();
    }
    RecordingSessionChange change;
    change.kind = RecordingSessionChange::Kind::audioLevel;
    change.engine = engineIndex(engine);
    change.meter = offset + channel;
    change.level = level;
    emit changed(change);
}

// `isError` separates failures, which are logged, kept for the round and may stop the capture,
// from mere issues, which give a notification. Both end with the device's connection state and a
// camera announcement.
void RecordingSession::engineDidFail(
    CameraEngine& engine, CameraEngineError error, const std::optional<QString>& underlying, bool isError)
{
    const QString description = localizedDescription(error);
    const QString message = description + (underlying ? QStringLiteral("\n\n") + *underlying : QString());
    if (isError) {
        // Kept so that tellCamerasWithoutPictures does not report the same camera a second time.
        if (const int index = engineIndex(engine); index >= 0)
            m_roundFailures.push_back(index);
        const QString text = QStringLiteral("Error while capturing!\n\n") + message;
        logInternal(sessionLogName, text);
        // Only these two errors mark the device itself as disconnected here; after others it keeps
        // its state.
        const bool deviceFailed
            = error == CameraEngineError::runtimeErrorVideo || error == CameraEngineError::runtimeErrorDeckLinkStream;
        if (deviceFailed)
            if (const auto device = engine.videoDevice())
                device->isConnected.store(false);
        // One camera recording: the project window says it, and a camera whose device failed stops the capture, as
        // nothing records any more. Several: a banner, or the window where the desktop shows no banners, so that a
        // recording that fails is never silent.
        const auto recording
            = std::count_if(m_engines.begin(), m_engines.end(), [](const auto& each) { return each->isCapturing(); });
        if (recording == 1 && deviceFailed)
            stopCapture(false);
        // With one camera capturing, the notification is not even tried. With none or several, the
        // window is used when the post reports that it failed. The count was taken before
        // stopCapture, which may change it.
        if (recording == 1
            || !UserNotifications::post(localized("Error while capturing", "capture notification"), message))
            showError(error, text);
    } else {
        UserNotifications::post(localized("Issue while capturing", "capture notification"), message);
    }
    if (const auto device = engine.videoDevice()) {
        if (error == CameraEngineError::connectionReconnectedIP)
            device->isConnected.store(true);
        else if (error == CameraEngineError::connectionLostIP)
            device->isConnected.store(false);
    }
    const int index = engineIndex(engine);
    if (index >= 0)
        announce(RecordingSessionChange::Kind::camera, index);
}

// Compares the kind of error, not its text. startRecording empties the list, so the same error can
// be shown again in the next round.
void RecordingSession::showError(CameraEngineError error, const QString& text)
{
    // Every camera of a round may fail alike (a folder that takes no file, a failing disk): one message says it.
    if (std::find(m_shownErrors.begin(), m_shownErrors.end(), error) != m_shownErrors.end())
        return;
    m_shownErrors.push_back(error);
    Functions::showMessage(text, AlertStyle::critical, m_document.windowForSheet());
}

std::int32_t RecordingSession::droppedFrames() const
{
    std::int32_t count = 0;
    for (const auto& engine : m_engines)
        count += engine->droppedFrames();
    return count;
}

std::int32_t RecordingSession::refusedPictures() const
{
    std::int32_t count = 0;
    for (const auto& engine : m_engines)
        count += engine->refusedPictures();
    return count;
}

void RecordingSession::engineDroppedFrames(CameraEngine& engine)
{
    announce(RecordingSessionChange::Kind::droppedFrames, engineIndex(engine));
}

// An engine without a path records no file: it gets a placeholder angle, which
// engineDidUpdateCaptureDuration lengthens. With a path the file joins the round and is added to
// the project with its camera's stored offset.
void RecordingSession::engineDidStartRecording(CameraEngine& engine, const std::optional<QString>& path)
{
    const int index = engineIndex(engine);
    if (!path) {
        QPointer<RecordingSession> self(this);
        m_document.projectAngles().appendVideoAsync([self](std::shared_ptr<Angle> angle) {
            if (self)
                self->m_currentFakeAngle = angle;
        });
        return;
    }
    const auto device = engine.videoDevice();
    const std::optional<QString> cameraName
        = device ? std::optional<QString>(device->localizedName()) : std::optional<QString>(engine.angleName);
    m_roundFiles.push_back({ index, *path });
    // Without a start on the clock the file is added with no position of its own; placeRoundFiles
    // places it as soon as the engine knows the start.
    const auto clockStart = engine.recordingClockStart(*path);
    QPointer<RecordingSession> self(this);
    m_document.projectAngles().appendAngleAsync(*path, cameraName, index, storedOffset(index),
        clockStart ? std::optional(roundPosition(*clockStart)) : std::nullopt,
        [self, index, file = *path](const QString& message) {
            if (self)
                self->recordingNotAdded(index, file, message);
        });
    // A file that began before the others moves them on.
    placeRoundFiles();
}

void RecordingSession::recordingNotAdded(int engineIndex, const QString& path, const QString& message)
{
    // While a stop finishes, a file gone is most likely a recording too short to keep, deleted by its writer: its
    // discard is on its way, ahead of the engine's finish, which tells the failure when the discard did not come.
    if (m_enginesStopping > 0) {
        m_unaddedRecordings.push_back({ engineIndex, path, message });
        return;
    }
    Functions::showMessage(message, AlertStyle::informational, m_document.windowForSheet());
}

// Must arrive before the engine's finish: it withdraws the waiting message for this path, which
// captureDidFinish would otherwise show, and takes the file's videos out of the angles.
void RecordingSession::engineDidDiscardRecording(CameraEngine&, const QString& path)
{
    std::erase_if(m_unaddedRecordings, [&](const UnaddedRecording& unadded) { return unadded.path == path; });
    m_document.projectAngles().removeAngleVideos(path);
}

void RecordingSession::engineDidChangeFrameRate(CameraEngine& engine)
{
    const int index = engineIndex(engine);
    if (index >= 0)
        announce(RecordingSessionChange::Kind::camera, index);
}

void RecordingSession::engineDidCreateSegmentationData(
    CameraEngine&, const std::shared_ptr<fMP4SegmentationData>& store, const QString& path)
{
    m_document.segmentationDataCreated(store, path);
}

void RecordingSession::engineFileTimeOffset(CameraEngine& engine, std::optional<double> seconds)
{
    const int index = engineIndex(engine);
    if (index < 0)
        return;
    // The list may be shorter than the engines when this comes before enterCapture has sized it.
    // The added entries are empty, and an empty `seconds` clears the engine's own entry.
    if (m_unloadedTime.size() < m_engines.size())
        m_unloadedTime.resize(m_engines.size());
    m_unloadedTime[size_t(index)] = seconds;
    showUnloadedTime();
}
