/*
 * Reads a network stream on its own thread and hands pictures and sound, timed on one shared
 * source clock, to a weakly held delegate. startCapture starts a loop of readOnePacket; pictures
 * pass through decodeVideo, placePicture and deliverPicture, sound through decodeAudio, and both
 * leave by sendCounted on a serial queue of their own. Samples may be held until m_sourceClock has
 * settled, then releaseHeld moves them together. A failed read leads through scheduleReconnect and
 * reconnect to attemptReconnect, which opens and starts again; a stop request ends in
 * closeStream(true). m_mutex guards the delegate, the connection and the stream lists, and is let
 * go before the delegate is called.
 */
#include "capture/IPCaptureReader.h"

#include "capture/NetworkCameraConnection.h"
#include "media/NetworkStreamReader.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

namespace {

// Pictures and sound blocks waiting for a slow delegate; beyond these a picture is dropped and a block left out,
// so that a peer sending faster than we deliver cannot grow the queues. Pictures: two seconds of them, the burst a
// reconnection delivers (what was read while its connection opened), at least 30 and at most 120.
constexpr double pendingPictureSeconds = 2.0;
constexpr int minimumPendingPictures = 30;
constexpr int maximumPendingPictures = 120;
constexpr int maximumPendingSoundBlocks = 200;
// A run's first pictures that may wait for its first sound block.
constexpr std::size_t picturesBeforeSound = 3;

// How long a refused connection to a camera that takes one caller is asked again, and how often.
constexpr auto oneCallerRetry = std::chrono::seconds(3);
// Over the three seconds this allows at most 12 further attempts, fewer when the attempts
// themselves take time.
constexpr auto oneCallerRetryInterval = std::chrono::milliseconds(250);

bool takesOneCaller(const QString& url)
{
    const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
    return url.contains(QLatin1String("://")) && (scheme.startsWith(QLatin1String("rtmp")) || scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The shortest text that reads back as the same number, whole numbers with ".0".
QString rateText(double rate)
{
    char buffer[32];
    // Without a precision to_chars writes the shortest text that reads back the same: 29.97 stays
    // "29.97", while 25 comes out as "25" and gets its ".0" below. Infinity, NaN and exponent
    // forms are left as they are.
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), rate);
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    if (std::isfinite(rate) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

IPCaptureError captureError(NetworkStreamFailure failure)
{
    switch (failure) {
    case NetworkStreamFailure::unableToOpen:
        return IPCaptureError::unableToOpenURL;
    case NetworkStreamFailure::noStreamInfo:
        return IPCaptureError::noStreamInfoFound;
    case NetworkStreamFailure::noVideoStream:
        return IPCaptureError::noVideoStream;
    case NetworkStreamFailure::errorOpeningCodec:
        return IPCaptureError::errorOpeningCodec;
    }
    // Reached only by a value outside the enumeration.
    return IPCaptureError::unableToOpenURL;
}

double configuredTimeout()
{
    const double seconds = Preferences::getDouble(
        QString::fromLatin1(PreferenceIdentifier::Capture::ipCaptureTimeout), IPCaptureReader::defaultTimeout);
    // A stored zero, negative, infinite or NaN value would make the silence check in `interrupted`
    // fire at once or make no sense, so the default takes its place.
    return std::isfinite(seconds) && seconds > 0 ? seconds : IPCaptureReader::defaultTimeout;
}

// A delegate whose owner let go during a delivery would end on the delivering queue, and with it this reader,
// whose queue cannot end itself: the last reference is let go on the main thread instead.
void releaseOffQueue(std::shared_ptr<IPCaptureDelegate> receiver)
{
    // A count of 1 means this is the last reference. With other owners left, the parameter simply
    // goes out of scope here.
    if (receiver.use_count() == 1)
        runOnMain([last = std::move(receiver)] {});
}

// Hands a sample to the delegate on its own queue, counted in `pending` while it waits there.
template <typename Sample>
void sendCounted(SerialQueue& queue, std::atomic<int>& pending, Sample sample,
    const std::shared_ptr<IPCaptureDelegate>& delegate, void (IPCaptureDelegate::*deliver)(const Sample&))
{
    // Counted before it is queued, so the limit checks see it at once. The queued work holds the
    // delegate weakly and counts down even when the delegate is gone; `pending` is captured by
    // reference and has to outlive that work.
    ++pending;
    queue.async([&pending, target = std::weak_ptr<IPCaptureDelegate>(delegate), sample = std::move(sample), deliver] {
        if (auto receiver = target.lock()) {
            ((*receiver).*deliver)(sample);
            releaseOffQueue(std::move(receiver));
        }
        --pending;
    });
}

std::chrono::steady_clock::rep clockTicks(IPCaptureClock::TimePoint time)
{
    return time.time_since_epoch().count();
}

} // namespace

IPCaptureReader::IPCaptureReader(std::shared_ptr<NetworkCameraConnection> connection,
    std::shared_ptr<IPCaptureClock> clock, std::function<bool()> cancelled)
    : m_clock(std::move(clock))
    , m_timeout(configuredTimeout())
    , m_cancelled(std::move(cancelled))
    , m_connection(std::move(connection))
{
}

Expected<std::shared_ptr<IPCaptureReader>, IPCaptureFailure> IPCaptureReader::initWithConnection(
    std::shared_ptr<NetworkCameraConnection> connection, std::shared_ptr<IPCaptureClock> clock,
    std::function<bool()> cancelled)
{
    // Read before the connection is moved into the reader.
    const QString id = connection ? connection->uniqueID : QString();
    std::shared_ptr<IPCaptureReader> reader(
        new IPCaptureReader(std::move(connection), std::move(clock), std::move(cancelled)));
    logInternal(QStringLiteral("IPCapture :: ") + id, QStringLiteral("init"));
    try {
        // `open` throws on failure; the half-made reader then ends here, and its destructor closes
        // what there is.
        reader->open();
    } catch (const IPCaptureFailure& failure) {
        return failure;
    }
    return reader;
}

IPCaptureReader::~IPCaptureReader()
{
    // The connection is already gone when a notifying close came before, so the log line then goes
    // without an ID.
    const auto camera = connection();
    logInternal(camera ? QStringLiteral("IPCapture :: ") + camera->uniqueID : QStringLiteral("IPCapture"),
        QStringLiteral("deinit"));
    closeStream(true);
}

void IPCaptureReader::setDelegate(std::weak_ptr<IPCaptureDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

// Gives a strong reference, so the delegate stays alive through the caller's call, and the mutex
// is free again by then.
std::shared_ptr<IPCaptureDelegate> IPCaptureReader::currentDelegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

std::shared_ptr<NetworkCameraConnection> IPCaptureReader::connection() const
{
    std::lock_guard lock(m_mutex);
    return m_connection;
}

double IPCaptureReader::videoAvgFrameRate() const
{
    std::lock_guard lock(m_mutex);
    return m_videoAvgFrameRate;
}

void IPCaptureReader::setStopCallback(std::function<void()> callback)
{
    std::lock_guard lock(m_mutex);
    m_stopCallback = std::move(callback);
}

std::vector<IPCaptureVideoCodec> IPCaptureReader::videoStreams() const
{
    std::lock_guard lock(m_mutex);
    return m_videoStreams;
}

std::vector<IPCaptureAudioCodec> IPCaptureReader::audioStreams() const
{
    std::lock_guard lock(m_mutex);
    return m_audioStreams;
}

std::optional<QSizeF> IPCaptureReader::selectedVideoStream() const
{
    std::lock_guard lock(m_mutex);
    // The index is a position in the list, not FFmpeg's stream number. After a notifying close the
    // list is empty and there is no size to give.
    if (m_videoStreamIndex < 0 || std::size_t(m_videoStreamIndex) >= m_videoStreams.size())
        return std::nullopt;
    const auto& stream = m_videoStreams[std::size_t(m_videoStreamIndex)];
    return QSizeF(double(stream.width), double(stream.height));
}

// A position in `audioStreams`, read when capture starts, so a change takes effect at the next
// start or reconnection. None, or a position outside the list, means reading without sound.
void IPCaptureReader::setAudioStreamIndex(std::optional<int> position)
{
    std::lock_guard lock(m_mutex);
    m_audioStreamIndex = position;
}

void IPCaptureReader::log(const QString& message) const
{
    if (const auto delegate = currentDelegate())
        delegate->logMessage(message);
}

// Asked by the stream while it opens, so that a blocked call can be ended. With a timeout of 10 s
// and the last packet at 100 s it turns true once the clock is past 110 s; `noDate` switches this
// check off and leaves only the stop flag and the caller's own cancelling.
bool IPCaptureReader::interrupted() const
{
    const auto last = m_lastFrame.load();
    if (last != noDate) {
        const auto allowed
            = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(m_timeout));
        if (last + allowed.count() < clockTicks(m_clock->now()))
            return true;
    }
    return m_stopCapture.load() || (m_cancelled && m_cancelled());
}

void IPCaptureReader::open()
{
    const auto camera = connection();
    // The silence is counted from here, as no packet has come yet. The repeated attempts below do
    // not renew the date, so one timeout spans them all.
    m_lastFrame.store(clockTicks(m_clock->now()));
    const QString url = camera ? camera->url : QString();
    auto opened = NetworkStreamReader::open(url, [this] { return interrupted(); });
    // A camera that takes one caller at a time (an RTMP or HTTP listener) listens again a moment after its last
    // caller left, the form's probe or the connection before: until then it refuses, and is asked again.
    if (takesOneCaller(url)) {
        const auto until = std::chrono::steady_clock::now() + oneCallerRetry;
        // Only a refused opening is tried again; any other failure, an interruption or the end of
        // the wait leaves the loop with the last result.
        while (!opened && opened.error() == NetworkStreamFailure::unableToOpen && !interrupted()
            && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(oneCallerRetryInterval);
            opened = NetworkStreamReader::open(url, [this] { return interrupted(); });
        }
    }
    // Thrown before the lists are touched, so after a failed reconnection the streams found
    // earlier can still be read.
    if (!opened)
        throw IPCaptureFailure(captureError(opened.error()));
    m_stream = std::move(opened.value());
    std::lock_guard lock(m_mutex);
    m_videoStreams.clear();
    m_audioStreams.clear();
    for (const auto& stream : m_stream->videoStreams())
        m_videoStreams.emplace_back(stream.index, stream.width, stream.height, stream.codec);
    for (const auto& stream : m_stream->audioStreams())
        m_audioStreams.emplace_back(stream.index, stream.channels, stream.codec);
    // The connection's choice of video stream, the first when it lies outside the list.
    const qint64 chosen = camera ? camera->selectedVideo : 0;
    m_videoStreamIndex = chosen >= 0 && chosen < qint64(m_videoStreams.size()) ? int(chosen) : 0;
}

// No text does not prove that reading goes on: a stop request seen during the start closes the
// stream and gives no error either.
std::optional<QString> IPCaptureReader::start()
{
    try {
        startCapture();
    } catch (const IPCaptureFailure& failure) {
        return failure.localizedDescription();
    }
    return std::nullopt;
}

void IPCaptureReader::startCapture()
{
    log(QStringLiteral("Starting capture"));
    // A second start leaves the running loop alone and only fires the stop callback, if one is
    // set.
    if (m_isRunning.load()) {
        fireStopCallback();
        return;
    }
    if (m_stopCapture.load()) {
        closeStream(true);
        return;
    }
    if (!m_stream)
        throw IPCaptureFailure(IPCaptureError::issueRetrievingContext);
    int videoIndex = -1;
    std::optional<int> audioIndex;
    {
        // Positions in the lists become FFmpeg stream numbers here, under the lock. Opening the
        // decoders, which may take long, comes after it is released.
        std::lock_guard lock(m_mutex);
        videoIndex = int(m_videoStreams.at(std::size_t(m_videoStreamIndex)).index);
        if (m_audioStreamIndex && *m_audioStreamIndex >= 0 && std::size_t(*m_audioStreamIndex) < m_audioStreams.size())
            audioIndex = int(m_audioStreams[std::size_t(*m_audioStreamIndex)].index);
    }
    // A returned value is a failure. The close does not notify, so the delegate and the connection
    // stay for another attempt.
    if (m_stream->openDecoders(videoIndex, audioIndex)) {
        closeStream(false);
        throw IPCaptureFailure(IPCaptureError::errorOpeningCodec);
    }
    fixFrameRate(m_stream->detectedFrameRate(videoIndex));
    // Checked again because opening the decoders and waiting for the user's answer both take time
    // in which a stop may come.
    if (m_stopCapture.load()) {
        closeStream(true);
        return;
    }
    // Set before the thread starts: a first read that fails at once clears it, and setting it
    // afterwards would cover that up.
    m_isRunning.store(true);
    std::thread([weak = weak_from_this()] {
        // The loop holds the reader for one packet at a time, so it does not keep it alive: once
        // the other owners have let go, the next lock fails and the thread ends.
        while (const auto reader = weak.lock()) {
            if (!reader->readOnePacket())
                break;
        }
    }).detach();
}

void IPCaptureReader::fixFrameRate(double detected)
{
    const auto camera = connection();
    const std::optional<double> manual = camera ? camera->fps : std::nullopt;
    // The alert below uses the camera and the manual rate unchecked, so `askUser` may be set only
    // when a manual rate exists.
    const auto choice = IPCaptureTiming::chooseFrameRate(detected, manual);
    if (choice.askUser) {
        // Asked again after every reconnection, which waits for the answer.
        Functions::runModalAlert(
            localized("The framerate for connection %@ is auto discovered at %@ but manually set to %@. Please "
                      "check before you continue as incorrect framerate might cause problems",
                "Manually changing the fps for ip capture. args = connection name, auto discovered fps, manual set fps",
                camera->name, rateText(detected), rateText(*manual)),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
    }
    // Taken only after the alert, as holding it while the user thinks would block each thread that
    // asks for the delegate or the rate.
    std::lock_guard lock(m_mutex);
    m_videoAvgFrameRate = choice.rate;
}

// One turn of the reading loop; false ends the loop. The stop flag is looked at before the read
// and again after a failed one, so that a failure during a stop closes the stream instead of
// starting a reconnection.
bool IPCaptureReader::readOnePacket()
{
    if (m_stopCapture.load()) {
        closeStream(true);
        return false;
    }
    const auto kind = m_stream->readPacket();
    if (kind == NetworkStreamReader::PacketKind::failed) {
        if (m_stopCapture.load()) {
            closeStream(true);
            return false;
        }
        // The stream stays as it is here; attemptReconnect closes it, after this loop has been
        // told to end.
        m_isRunning.store(false);
        if (const auto delegate = currentDelegate())
            delegate->networkConnectionLost(false);
        scheduleReconnect();
        return false;
    }
    // Any packet renews the date, so a camera that sends only sound for a while does not count as
    // silent.
    m_lastFrame.store(clockTicks(m_clock->now()));
    if (kind == NetworkStreamReader::PacketKind::video) {
        // The pictures the decoder still held are lost with the late ones, and counted with them.
        if (m_skippingToKey && m_leftUndecoded == 0) {
            for (int held = m_stream->discardDecodingVideo(); held > 0; --held)
                leaveUndecoded();
        }
        // Pictures between key frames build on earlier ones, so decoding can go on only at a key
        // frame. With 3 pictures discarded from the decoder and 12 packets passed over, the log
        // line below says 15, and the delegate has been told of 15 drops.
        if (m_skippingToKey && !m_stream->videoPacketIsKey()) {
            leaveUndecoded();
            return true;
        }
        // Clears the flag, so the key frame itself is decoded and the line is logged once per
        // skip.
        if (std::exchange(m_skippingToKey, false))
            log(QStringLiteral("Pictures decoded %1 s late: %2 left undecoded up to the next key frame")
                    .arg(m_skipLateness, 0, 'f', 2)
                    .arg(m_leftUndecoded));
        decodeVideo();
    }
    else if (kind == NetworkStreamReader::PacketKind::audio)
        decodeAudio();
    return true;
}

void IPCaptureReader::decodeVideo()
{
    const auto delegate = currentDelegate();
    const QSize bounds = delegate ? delegate->previewPictureSize() : QSize();
    const auto picture = m_stream->decodeVideo([this](std::int64_t pts) {
        // A picture without a time is timed by its neighbours, not taken for a step back.
        if (pts == NetworkStreamReader::noTime)
            return true;
        const auto verdict = m_timing.check(pts);
        if (verdict == IPCaptureTiming::Verdict::acceptAsNewStart) {
            log(QStringLiteral("PTS is 100 behind, assume something went wrong and reset the PTS"));
            if (const auto delegate = currentDelegate()) {
                // Whatever still waits belongs to the old run and must go out before the clock
                // starts anew, because releaseHeld reads the old run's move from it.
                releaseBeforeSound(delegate);
                releaseHeld(delegate);
            }
            m_sourceClock.startAnew();
            m_pictureTimes.startAnew();
            m_heldPicture.reset();
            m_soundLayout.startAnew();
        }
        return verdict != IPCaptureTiming::Verdict::drop;
    }, bounds);
    using Kind = NetworkStreamReader::Picture::Kind;
    if (picture.kind == Kind::refused)
        return;
    if (picture.kind == Kind::dropped) {
        if (delegate)
            delegate->networkFrameDropped();
        return;
    }
    // A packet the decoder took counts, whether or not a picture came out.
    const std::int64_t number = ++m_frameCount;
    if (picture.kind != Kind::picture || !delegate)
        return;
    CaptureVideoSample sample;
    sample.image = picture.image;
    sample.decoded = picture.decoded;
    sample.duration = IPCaptureTiming::pictureDuration(videoAvgFrameRate());
    // Packets that gave no picture use up a number too, so the sequence may have gaps.
    sample.sequence = number;
    const double host = hostSeconds();
    // A picture left out for a slow delegate still tells the one held its time.
    const auto timed = m_pictureTimes.next(picture.time, sample.duration);
    // The held picture goes first, with the time this one settled for it but with the host time of
    // its own arrival, so order and lateness stay true.
    if (timed.releaseHeld && m_heldPicture) {
        auto held = std::move(*m_heldPicture);
        m_heldPicture.reset();
        placePicture(std::move(held.sample), timed.heldTime, held.host, delegate);
    }
    // 25 fps allows 50 waiting pictures and 29.97 fps allows 60; 10 fps would give 20 and is
    // raised to 30, 100 fps would give 200 and is cut to 120. An unknown rate of 0 gives 30.
    const int pendingLimit = std::clamp(int(std::ceil(pendingPictureSeconds * videoAvgFrameRate())),
        minimumPendingPictures, maximumPendingPictures);
    if (m_pendingPictures.load() >= pendingLimit) {
        delegate->networkFrameDropped();
        return;
    }
    if (timed.holdThis) {
        m_heldPicture = HeldPicture { std::move(sample), host };
        return;
    }
    placePicture(std::move(sample), timed.time, host, delegate);
}

void IPCaptureReader::placePicture(CaptureVideoSample sample, const MediaTime& streamTime, double host,
    const std::shared_ptr<IPCaptureDelegate>& delegate)
{
    // With sound expected and the clock not started, the first three pictures wait. A fourth finds
    // the list full, so all go out in order without waiting longer. Without a sound decoder
    // nothing waits.
    if (!m_sourceClock.started() && m_stream && m_stream->hasAudioDecoder()
        && m_beforeSound.size() < picturesBeforeSound) {
        m_beforeSound.push_back({ std::move(sample), streamTime, host });
        return;
    }
    releaseBeforeSound(delegate);
    deliverPicture(std::move(sample), streamTime, host, delegate);
}

// The earlier of a run's first picture and first sound starts its clock: a sound block may begin before the
// picture the decoder gives out first, and placed after it would lie before the clock's start.
void IPCaptureReader::releaseBeforeSound(const std::shared_ptr<IPCaptureDelegate>& delegate)
{
    // The list is emptied before the first delivery, so no picture can go out twice.
    for (auto& waiting : std::exchange(m_beforeSound, {}))
        deliverPicture(std::move(waiting.sample), waiting.streamTime, waiting.host, delegate);
}

void IPCaptureReader::leaveUndecoded()
{
    ++m_leftUndecoded;
    if (const auto delegate = currentDelegate())
        delegate->networkFrameDropped();
}

void IPCaptureReader::deliverPicture(CaptureVideoSample sample, const MediaTime& streamTime, double host,
    const std::shared_ptr<IPCaptureDelegate>& delegate)
{
    // Read before `place`, since placing this picture may be what settles the clock.
    const bool wasSettling = m_sourceClock.settling();
    sample.time = m_sourceClock.place(streamTime, host);
    if (m_sourceClock.settling()) {
        // Counts pictures only; sound held in the same list does not bring the limit nearer.
        m_settlingHeld.emplace_back(std::move(sample));
        // The hold is bounded: a full one judges with what it saw.
        if (++m_settlingPictures >= maximumPendingPictures) {
            m_sourceClock.settleNow();
            releaseHeld(delegate);
        }
        return;
    }
    // The held samples are older and go first; only they are moved, this picture keeps the time it
    // was just given.
    if (wasSettling)
        releaseHeld(delegate);
    if (const auto late = m_sourceClock.pictureLateness(sample.time, host); late && *late > skipLateness) {
        // This picture is still sent. The skip begins with the next video packet in readOnePacket,
        // where a count of 0 also makes it discard what the decoder holds.
        m_skippingToKey = true;
        m_leftUndecoded = 0;
        m_skipLateness = *late;
    }
    sendPicture(std::move(sample), delegate);
}

void IPCaptureReader::releaseHeld(const std::shared_ptr<IPCaptureDelegate>& delegate)
{
    const MediaTime move = m_sourceClock.settledMove();
    auto held = std::exchange(m_settlingHeld, {});
    m_settlingPictures = 0;
    for (auto& entry : held) {
        if (auto* picture = std::get_if<CaptureVideoSample>(&entry)) {
            // Brought back to the sample's own timescale, whatever scale the sum has.
            picture->time = (picture->time + move).convertScale(picture->time.timescale());
            picture->heldBack = true;
            sendPicture(std::move(*picture), delegate);
        } else {
            auto& sound = std::get<CaptureAudioSample>(entry);
            sound.time = (sound.time + move).convertScale(sound.time.timescale());
            sendSound(std::move(sound), delegate);
        }
    }
}

void IPCaptureReader::sendPicture(CaptureVideoSample sample, const std::shared_ptr<IPCaptureDelegate>& delegate)
{
    sendCounted(m_videoQueue, m_pendingPictures, std::move(sample), delegate, &IPCaptureDelegate::ipCaptureVideo);
}

double IPCaptureReader::hostSeconds() const
{
    return std::chrono::duration<double>(m_clock->now().time_since_epoch()).count();
}

void IPCaptureReader::decodeAudio()
{
    auto sound = m_stream->decodeAudio();
    if (sound.pts) {
        // Only reported here; what is left out is decided by the sound layout further down.
        if (*sound.pts < m_previousAudioPts)
            log(QStringLiteral("Audio received at pts %1, previous pts: %2").arg(*sound.pts).arg(m_previousAudioPts));
        m_previousAudioPts = *sound.pts;
    }
    const auto delegate = currentDelegate();
    const bool wasSettling = m_sourceClock.settling();
    IPCaptureSoundLayout::Placement placement;
    if (!sound.blocks.empty()) {
        const MediaTime firstPicture = m_beforeSound.empty() ? MediaTime() : m_beforeSound.front().streamTime;
        // Decides who starts the clock. With a picture waiting at 5.00 s and sound at 5.02 s the
        // pictures go first; with sound at 4.98 s the sound is placed first and the pictures
        // follow below. Sound without a time cannot be compared and lets the pictures go first.
        if (delegate && firstPicture.isNumeric() && (!sound.time.isNumeric() || firstPicture <= sound.time))
            releaseBeforeSound(delegate);
        const MediaTime placed = m_sourceClock.place(sound.time, hostSeconds(), IPCaptureSourceClock::Kind::audio);
        placement = m_soundLayout.place(placed, std::int64_t(sound.blocks.size()) * NetworkStreamReader::soundBlockFrames);
        if (placement.pieceSeconds)
            log(QStringLiteral("%1 s of sound left out: it was placed before the end of the sound before it, as the "
                               "camera's clock moved back")
                    .arg(*placement.pieceSeconds, 0, 'f', 3));
    }
    if (!sound.blocks.empty() && delegate)
        releaseBeforeSound(delegate);
    const bool settling = m_sourceClock.settling();
    // This sound settled the clock, so what was held goes out before its blocks.
    if (wasSettling && !settling && delegate)
        releaseHeld(delegate);
    // Two channels of 16 bits make 4 bytes a frame. At least one channel is assumed, so the
    // division below cannot be by zero.
    const std::int64_t frameBytes = std::int64_t(std::max(sound.channels, 1)) * std::int64_t(sizeof(std::int16_t));
    std::int64_t leftOut = placement.leftOut;
    MediaTime next = placement.start;
    for (auto& block : sound.blocks) {
        std::int64_t frames = std::int64_t(block.size()) / frameBytes;
        // The part to leave out may span blocks: with 1500 frames to drop and blocks of 1024, the
        // first goes whole, and the second loses the other 476 and keeps 548.
        if (leftOut >= frames) {
            leftOut -= frames;
            continue;
        }
        if (leftOut > 0) {
            block.remove(0, qsizetype(leftOut * frameBytes));
            frames -= std::exchange(leftOut, 0);
        }
        CaptureAudioSample sample;
        sample.time = next;
        next = next + MediaTime(frames, NetworkStreamReader::soundSampleRate);
        // `next` has already moved on, so a block left out here leaves a gap and the later ones
        // keep their right times. The limit does not count while settling, as nothing is queued
        // then.
        if (!delegate || (!settling && m_pendingSoundBlocks.load() >= maximumPendingSoundBlocks))
            continue;
        sample.sampleRate = NetworkStreamReader::soundSampleRate;
        sample.channels = sound.channels;
        sample.format = CaptureAudioSample::SampleFormat::int16;
        sample.data = std::move(block);
        if (settling)
            m_settlingHeld.emplace_back(std::move(sample));
        else
            sendSound(std::move(sample), delegate);
    }
}

void IPCaptureReader::sendSound(CaptureAudioSample sample, const std::shared_ptr<IPCaptureDelegate>& delegate)
{
    sendCounted(m_audioQueue, m_pendingSoundBlocks, std::move(sample), delegate, &IPCaptureDelegate::ipCaptureAudio);
}

// Without `notify` the delegate, connection and stream lists stay for the next attempt. With it
// the close is final: the delegate is let go, so a second call, such as the destructor's, does not
// tell it again.
void IPCaptureReader::closeStream(bool notify)
{
    // Switches the silence check off while no stream is open.
    m_lastFrame.store(noDate);
    m_isRunning.store(false);
    m_stream.reset();
    if (!notify)
        return;
    std::shared_ptr<IPCaptureDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate.lock();
        m_delegate.reset();
        m_connection.reset();
        m_videoStreams.clear();
        m_audioStreams.clear();
    }
    m_timing.resetPts();
    m_previousAudioPts = 0;
    if (delegate)
        delegate->networkCaptureStopped();
    fireStopCallback();
}

void IPCaptureReader::fireStopCallback()
{
    std::function<void()> callback;
    {
        std::lock_guard lock(m_mutex);
        // Moved out under the lock, so a callback fires once at most and has to be set again for
        // another time.
        callback = std::move(m_stopCallback);
        m_stopCallback = nullptr;
    }
    if (callback)
        runOnMain(std::move(callback));
}

void IPCaptureReader::scheduleReconnect()
{
    {
        std::lock_guard lock(m_mutex);
        // One reconnection waits at a time; `reconnect` clears the mark first, so a failed attempt
        // can ask for the next.
        if (m_reconnectPending)
            return;
        m_reconnectPending = true;
    }
    m_isRunning.store(false);
    ++m_reconnectAttempts;
    // The strong reference keeps the reader alive until the delay is over.
    m_clock->schedule(reconnectDelay, [reader = shared_from_this()] { reader->reconnect(); });
}

void IPCaptureReader::reconnect()
{
    {
        std::lock_guard lock(m_mutex);
        m_reconnectPending = false;
    }
    // No reading loop runs during the wait, so a stop asked for meanwhile is carried out here.
    if (m_stopCapture.load()) {
        closeStream(true);
        return;
    }
    log(QStringLiteral("Trying to reconnect #%1").arg(m_reconnectAttempts.load()));
    // Opening blocks, up to the timeout or longer than a main thread may wait, so it gets a thread
    // of its own.
    std::thread([reader = shared_from_this()] { reader->attemptReconnect(); }).detach();
}

void IPCaptureReader::attemptReconnect()
{
    // Keeps the delegate and the connection, which the steps below still need.
    closeStream(false);
    // The loop that starts reads these: reset before it runs. The picture count goes on, and the new connection's
    // times go on the camera's clock after the time it was away.
    m_timing.resetPts();
    m_previousAudioPts = 0;
    // What the connection that dropped out held is handed over as it was placed.
    if (const auto delegate = currentDelegate()) {
        // Must come before the clock starts anew, as these samples are placed by the old run.
        releaseBeforeSound(delegate);
        releaseHeld(delegate);
    }
    // With no delegate left nothing was handed over, and the old samples must not reach the new
    // run.
    m_beforeSound.clear();
    m_settlingHeld.clear();
    m_settlingPictures = 0;
    m_sourceClock.startAnew(hostSeconds());
    m_pictureTimes.startAnew();
    m_heldPicture.reset();
    m_skippingToKey = false;
    m_soundLayout.startAnew();
    try {
        open();
        startCapture();
    } catch (const IPCaptureFailure&) {
        log(QStringLiteral("Lost connection #%1").arg(m_reconnectAttempts.load()));
        // There is no limit to the attempts. A stop during the opening can end up here as well;
        // the next `reconnect` then sees the flag and closes.
        scheduleReconnect();
        return;
    }
    // startCapture also returns quietly when a stop came; then there is no reconnection to
    // announce.
    if (!m_isRunning.load())
        return;
    // Back to 0, so the numbers in the log count the attempts of one outage.
    m_reconnectAttempts.store(0);
    log(QStringLiteral("Reconnected"));
    runOnMain([reader = shared_from_this()] {
        if (const auto delegate = reader->currentDelegate())
            delegate->networkReconnected();
    });
}
