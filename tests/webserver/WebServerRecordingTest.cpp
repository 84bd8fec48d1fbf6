#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/OutputCodec.h"
#include "capture/OutputFormat.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "tests/webserver/WebServerSupport.h"
#include "tests/capture/RecordingProbe.h"
#include "tests/common/TestSupport.h"

#include <algorithm>
#include <limits>
#include <mutex>

using namespace webserversupport;

namespace {

// Hands the recording's part store to the test.
struct StoreDelegate final : CameraEngineDelegate {
    std::mutex mutex;
    std::shared_ptr<fMP4SegmentationData> made;
    void cameraEngineDidCreateSegmentationData(
        CameraEngine&, const std::shared_ptr<fMP4SegmentationData>& store, const QString&) override
    {
        std::lock_guard lock(mutex);
        made = store;
    }
    std::shared_ptr<fMP4SegmentationData> store()
    {
        std::lock_guard lock(mutex);
        return made;
    }
};

} // namespace

// A test pattern recorded with the live feed on is played through the server by ffprobe with the secret header;
// a request held for a later part gets the final playlist when the feed stops, and the ended stream plays whole.
TEST(WebServerRecording, aRecordedAngleStreamsLiveUntilTheFeedStops)
{
    ServerFixture fixture;
    const auto delegate = std::make_shared<StoreDelegate>();
    const auto description = CaptureDeviceDiscovery::filterGraphCamera(
        QStringLiteral("Test pattern"), QStringLiteral("testsrc2=size=320x240:rate=25"), 320, 240, 25);
    const auto camera = CaptureDevice::initWithAVDevice(description.name, std::make_shared<CaptureInputDevice>(description));
    const auto settings = OutputFormats::find(QStringLiteral("SD 360"))->videoSettings(*OutputCodecs::all()[0]);
    const auto engine = CameraEngine::create(QStringLiteral("Main"), camera, nullptr, settings, std::nullopt, delegate, nullptr, true);
    engine->setRemoteOutput(OutputFormats::find(QStringLiteral("SD 360")));
    engine->startSession();
    engine->prepareRecording(fixture.folder.filePath(QStringLiteral("videos/capture-2.mov")));
    engine->startLiveFeed();
    ASSERT_TRUE(waitUntil([&] { return delegate->store() && delegate->store()->totalMediaSequenceCount() >= 3; }, 60000));

    // The recording's store takes the place of the fixture's.
    fixture.angle->videos().back()->segmentationData = delegate->store();
    fixture.live = fixture.stores->liveStream(fixture.remote->project, fixture.angle);
    ASSERT_EQ(fixture.live->segmentationData(), delegate->store());
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(fixture.port) + QString::fromUtf8(fixture.livePath(QStringLiteral("index.m3u8")));
    const auto probed = recordingprobe::probe(
        url, { QStringLiteral("-headers"), QStringLiteral("X-Qorl-Sharedsecret: %1\r\n").arg(fixture.secret) });
    const auto video = recordingprobe::stream(probed, QStringLiteral("video"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 640);
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));

    const std::int64_t next = delegate->store()->totalMediaSequenceCount() + 2;
    RawClient held(fixture.port, fixture.get(fixture.livePath(QStringLiteral("index.m3u8?_HLS_msn=%1").arg(next))));
    ASSERT_TRUE(waitUntil([&] { return fixture.live->heldRequestCount() == 1; }));
    engine->stopLiveFeed();
    // The feed's end answers it with the final playlist, unless the part it waited for came first (a loaded
    // machine can take the two parts' time between the hold and the stop).
    const Reply reply = held.reply();
    EXPECT_EQ(reply.status, 200);
    if (!reply.body.endsWith("#EXT-X-ENDLIST\r\n")) {
        EXPECT_GE(delegate->store()->totalMediaSequenceCount(), next) << "answered before its part came";
    }
    ASSERT_TRUE(waitUntil([&] { return delegate->store()->ended(); }));
    // The ended stream plays whole: its parts stay, a second each. Judged by the pictures' times, not their
    // count, as a busy machine's camera leaves pictures out.
    const auto ended = recordingprobe::probe(url,
        { QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
            QStringLiteral("packet=pts_time"), QStringLiteral("-headers"),
            QStringLiteral("X-Qorl-Sharedsecret: %1\r\n").arg(fixture.secret) });
    double first = std::numeric_limits<double>::max();
    double last = std::numeric_limits<double>::lowest();
    for (const auto& value : ended.value(QStringLiteral("packets")).toArray()) {
        const double time = value.toObject().value(QStringLiteral("pts_time")).toString().toDouble();
        first = std::min(first, time);
        last = std::max(last, time);
    }
    EXPECT_GE(last - first, double(delegate->store()->totalMediaSequenceCount() - 1) - 0.1);
    std::atomic<int> stopped { 0 };
    engine->stopRecording([&] { ++stopped; });
    ASSERT_TRUE(waitUntil([&] { return stopped.load() > 0; }, 60000));
    engine->stopSession();
}
