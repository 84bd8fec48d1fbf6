#include "capture/IPCaptureReader.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionNetworkView.h"
#include "capture/ui/VerticalLevelIndicator.h"
#include "tests/capture/StreamServer.h"
#include "tests/captureui/CaptureSetupFixture.h"
#include "tests/media/MediaFixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>

namespace {

constexpr std::uint32_t h264 = 27;
constexpr std::uint32_t aac = 86018;
constexpr std::uint32_t noSuchCodec = 0x7ffffff0;

class CaptureNetworkFormTest : public CaptureSetupFixture {
protected:
    // A network camera of the default preset, shown in the form.
    std::shared_ptr<NetworkCameraConnection> show(const QString& url, std::vector<IPCaptureVideoCodec> video = {},
        std::vector<IPCaptureAudioCodec> audio = {}, qint64 selectedAudio = 0)
    {
        auto connection = std::make_shared<NetworkCameraConnection>(QStringLiteral("Roof"), url, std::nullopt);
        connection->videoStreams = std::move(video);
        connection->audioStreams = std::move(audio);
        connection->selectedAudio = selectedAudio;
        outline->defaultPreset->addConnection(connection);
        outline->listNetwork();
        outline->reloadDataSet();
        outline->selectItem(connection->uniqueID);
        EXPECT_EQ(setup->currentConnection.lock(), connection);
        return connection;
    }

    CaptureDeviceSelectionNetworkView* form() const { return setup->networkView; }

    static QStringList titles(const QComboBox* menu)
    {
        QStringList list;
        for (int i = 0; i < menu->count(); ++i)
            list << menu->itemText(i);
        return list;
    }

    static void choose(QComboBox* menu, int index)
    {
        menu->setCurrentIndex(index);
        emit menu->activated(index);
    }

    PreviewCollectionViewitem* tile() const { return setup->tile(CaptureDeviceSelectionMainViewController::presetSection, 0); }

    bool tileIsLive() const
    {
        auto* shown = tile();
        return shown && !shown->isShowingWarning() && shown->videoPreviewView
            && !shown->videoPreviewView->views().front()->currentImage().isNull();
    }

    // An address where nothing answers: an ffmpeg server not yet started there.
    StreamServer closed { StreamServer::Transport::http, StreamServer::Stream {} };
    void SetUp() override
    {
        CaptureSetupFixture::SetUp();
        closed.stop();
    }

    // The camera serves every caller, as a camera does, and its tile shows it live.
    void showListeningCamera()
    {
        closed.start();
        closed.listenAgain();
        ASSERT_TRUE(closed.isListening());
        show(closed.url(), { IPCaptureVideoCodec(0, 320, 240, h264) });
        ASSERT_TRUE(waitUntil([&] { return tileIsLive(); }));
    }
};

} // namespace

TEST_F(CaptureNetworkFormTest, aNewCameraOffersRtspWithTheFocusAndNoAudioOnly)
{
    const auto connection = show(QString());
    EXPECT_EQ(setup->connectionTypeTabView->currentIndex(), 1);
    EXPECT_EQ(form()->url->text(), QStringLiteral("rtsp://"));
    EXPECT_TRUE(waitUntil([&] { return form()->url->hasFocus(); }));
    EXPECT_EQ(form()->videoFormat->count(), 0);
    EXPECT_EQ(titles(form()->audioFormat), QStringList { QStringLiteral("No audio") });
    EXPECT_TRUE(form()->audioLeftOut->isHidden()) << "no stream, no sound to leave out";
    EXPECT_TRUE(form()->fps->text().isEmpty());
    // Filling applied the shown address, which is exactly "rtsp://" and so is not read; the preview of a camera
    // without an address says it cannot open it.
    EXPECT_EQ(connection->url, QStringLiteral("rtsp://"));
    EXPECT_EQ(connection->selectedAudio, 0);
    ASSERT_TRUE(waitUntil([&] { return connection->error.has_value(); }));
    EXPECT_EQ(connection->error, QStringLiteral("Unable to open the url"));
}

TEST_F(CaptureNetworkFormTest, theMenusNameTheStreamsAndFillingChangesNothing)
{
    const auto connection = show(closed.url(),
        { IPCaptureVideoCodec(0, 1920, 1080, h264), IPCaptureVideoCodec(3, 640, 480, noSuchCodec) },
        { IPCaptureAudioCodec(1, 1, aac), IPCaptureAudioCodec(2, 6, aac) }, 2);
    EXPECT_EQ(titles(form()->videoFormat),
        (QStringList { QStringLiteral("1920x1080 H264"), QStringLiteral("640x480 UNKNOWN") }));
    EXPECT_EQ(form()->videoFormat->currentIndex(), 0);
    EXPECT_EQ(titles(form()->audioFormat),
        (QStringList { QStringLiteral("No audio"), QStringLiteral("1 channel aac"), QStringLiteral("6 channels aac") }));
    EXPECT_EQ(form()->audioFormat->currentIndex(), 2);
    EXPECT_EQ(connection->enabledAudioChannels(), 6);
    EXPECT_TRUE(form()->fps->text().isEmpty());
    EXPECT_EQ(connection->name, QStringLiteral("Roof"));
    EXPECT_EQ(connection->url, closed.url());
    EXPECT_EQ(connection->fps, std::nullopt);
    EXPECT_EQ(connection->selectedAudio, 2);
    EXPECT_EQ(connection->videoStreams.size(), 2u);

    // "No audio" stores 0, and the form says the stream's sound is left out; the second stream 2.
    EXPECT_TRUE(form()->audioLeftOut->isHidden());
    choose(form()->audioFormat, 0);
    EXPECT_EQ(connection->selectedAudio, 0);
    EXPECT_FALSE(form()->audioLeftOut->isHidden());
    EXPECT_EQ(form()->audioLeftOut->text(), QStringLiteral("The stream has sound, which will not be recorded"));
    choose(form()->audioFormat, 2);
    EXPECT_EQ(connection->selectedAudio, 2);
    EXPECT_TRUE(form()->audioLeftOut->isHidden());

    // Without a camera shown the form applies nothing.
    form()->uniqueID.clear();
    form()->name->setText(QStringLiteral("Elsewhere"));
    form()->applyChanges();
    EXPECT_EQ(connection->name, QStringLiteral("Roof"));
}

TEST_F(CaptureNetworkFormTest, theFrameRateFieldSetsAManualRateOnlyAboveZero)
{
    const auto connection = show(closed.url(), { IPCaptureVideoCodec(0, 1280, 720, h264) });
    const std::pair<const char*, std::optional<double>> cases[] = {
        { "25", 25.0 }, { "0", std::nullopt }, { "29.97", 29.97 }, { "-5", std::nullopt }, { "fast", std::nullopt },
        { "50", 50.0 }, { "", std::nullopt },
    };
    for (const auto& [text, rate] : cases) {
        form()->fps->setText(QString::fromLatin1(text));
        QTest::keyClick(form()->fps, Qt::Key_Return);
        EXPECT_EQ(connection->fps, rate) << text;
    }
    // A stored rate fills the field, and no rate leaves it empty rather than 0.
    outline->selectItem(connection->uniqueID);
    EXPECT_TRUE(form()->fps->text().isEmpty());
    connection->fps = 25.0;
    outline->selectItem(connection->uniqueID);
    EXPECT_EQ(form()->fps->text(), QStringLiteral("25"));
}

TEST_F(CaptureNetworkFormTest, localFilesAndMetaProtocolsAreRefusedWithTheFormsError)
{
    const auto connection = show(closed.url());
    for (const char* address : { "file:/etc/passwd", "concat:/etc/passwd|/etc/hosts" }) {
        form()->url->setText(QString::fromLatin1(address));
        QTest::keyClick(form()->url, Qt::Key_Return);
        EXPECT_EQ(connection->url, closed.url()) << address;
        EXPECT_FALSE(setup->outputError->isHidden());
        EXPECT_EQ(setup->outputError->text(), NetworkCameraConnection::addressRefusal(QString::fromLatin1(address)));
    }
}

TEST_F(CaptureNetworkFormTest, aPasswordIsMaskedAndKeptWhenTheMaskStays)
{
    const auto connection = show(QStringLiteral("rtsp://admin:s3cret@127.0.0.1:9/live"));
    EXPECT_EQ(form()->url->text(),
        QStringLiteral("rtsp://admin:") + QString::fromUtf8(CaptureDeviceSelectionNetworkView::passwordMask)
            + QStringLiteral("@127.0.0.1:9/live"));
    form()->name->setText(QStringLiteral("Gate"));
    QTest::keyClick(form()->name, Qt::Key_Return);
    EXPECT_EQ(connection->name, QStringLiteral("Gate"));
    EXPECT_EQ(connection->url, QStringLiteral("rtsp://admin:s3cret@127.0.0.1:9/live"));
}

TEST_F(CaptureNetworkFormTest, returnInTheAddressProbesAndShowsTheNewStreams)
{
    SKIP_WITHOUT_FFMPEG();
    const auto connection = show(QStringLiteral("rtsp://"));
    // The preview of the empty address has failed before the new address is probed: its late error is no answer
    // of the probe's, and a second probe in its place would find the server's one client gone.
    ASSERT_TRUE(waitUntil([&] { return connection->error.has_value(); }));
    StreamServer server(StreamServer::Transport::srt, StreamServer::Stream {});
    ASSERT_TRUE(server.isListening());
    form()->url->setText(server.url());
    QTest::keyClick(form()->url, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return form()->videoFormat->count() > 0 || connection->error.has_value(); }));
    EXPECT_EQ(connection->error, std::nullopt);
    EXPECT_EQ(titles(form()->videoFormat), QStringList { QStringLiteral("320x240 H264") });
    EXPECT_EQ(connection->url, server.url());
    EXPECT_EQ(form()->url->text(), server.url());
    EXPECT_EQ(outline->selectedItem(), connection->uniqueID);
}

TEST_F(CaptureNetworkFormTest, aFailedRetryWarnsAndALaterOneShowsPictures)
{
    SKIP_WITHOUT_FFMPEG();
    const auto connection = show(closed.url(), { IPCaptureVideoCodec(0, 320, 240, h264) });
    ASSERT_TRUE(waitUntil([&] { return tile() && tile()->isShowingWarning(); }));

    form()->retry->click();
    ASSERT_TRUE(waitUntil([&] { return tile() && tile()->isShowingWarning() && !setup->outputError->isHidden(); }));
    EXPECT_EQ(setup->outputError->text(), QStringLiteral("Unable to open the url"));
    EXPECT_EQ(form()->url->text(), closed.url());

    closed.start();
    ASSERT_TRUE(closed.isListening());
    form()->retry->click();
    ASSERT_TRUE(waitUntil([&] { return tileIsLive() || (tile() && tile()->isShowingWarning()); }));
    ASSERT_TRUE(tileIsLive()) << setup->outputError->text().toStdString();
    EXPECT_EQ(connection->error, std::nullopt);
    EXPECT_TRUE(setup->outputError->isHidden() || setup->outputError->text() != QStringLiteral("Unable to open the url"));
    EXPECT_EQ(titles(form()->videoFormat), QStringList { QStringLiteral("320x240 H264") });
}

// A Retry while the tile's connection before is still being opened (the camera was started again meanwhile, here
// at another address): that connection's late failure is not the Retry's, and the tile shows the pictures the Retry
// brings, where that failure put up the warning and left it over them.
TEST_F(CaptureNetworkFormTest, aRetryWhileTheConnectionBeforeIsOpeningShowsTheRetrysPictures)
{
    SKIP_WITHOUT_FFMPEG();
    // Refused, the first connection is asked again for a few seconds before it fails.
    const auto connection = show(closed.url(), { IPCaptureVideoCodec(0, 320, 240, h264) });
    StreamServer camera(StreamServer::Transport::http, StreamServer::Stream {});
    ASSERT_TRUE(camera.isListening());
    connection->url = camera.url();
    form()->retry->click();
    ASSERT_TRUE(waitUntil([&] { return tileIsLive() || (tile() && tile()->isShowingWarning()); }));
    ASSERT_TRUE(tileIsLive()) << setup->outputError->text().toStdString();
    EXPECT_EQ(connection->error, std::nullopt);
}

// A camera that goes away while its tile shows it: the tile says so once the reader has found it silent, rather
// than hold the last picture as if live, and shows pictures again once the reader has reconnected. The camera
// serves every caller, as a camera does: a reconnection that gave up on it while it started up (a loaded machine)
// leaves it listening for the next, where a sender that ends with its one caller would be gone for good.
TEST_F(CaptureNetworkFormTest, aCameraThatGoesAwayIsShownAwayUntilItIsBack)
{
    SKIP_WITHOUT_FFMPEG();
    ASSERT_NO_FATAL_FAILURE(showListeningCamera());

    const auto connection = std::dynamic_pointer_cast<NetworkCameraConnection>(setup->currentConnection.lock());
    ASSERT_TRUE(connection);
    closed.stop();
    ASSERT_TRUE(waitUntil([&] { return tile() && tile()->isShowingWarning(); })) << [&] {
        const auto reader = connection->reader();
        return QStringLiteral("reader: %1, running %2, stop asked %3, reconnections %4; sender running %5; "
                              "sockets on its port:\n%6")
            .arg(reader ? QStringLiteral("yes") : QStringLiteral("none"))
            .arg(reader && reader->isRunning())
            .arg(reader && reader->stopRequested())
            .arg(reader ? reader->reconnectAttempts() : -1)
            .arg(closed.isRunning())
            .arg(closed.sockets())
            .toStdString();
    }();
    EXPECT_FALSE(setup->outputError->isHidden());
    // Pictures sent before it went, still on their way, leave the warning up.
    spinEventLoop(1000);
    EXPECT_TRUE(tile()->isShowingWarning());
    closed.start();
    closed.listenAgain();
    ASSERT_TRUE(waitUntil([&] { return tileIsLive(); }, 60000));
}

// A camera's picture size is known once its preview has read it: smaller than the chosen output, the form and the
// tile tell that it will be upscaled, as they do after a Retry.
TEST_F(CaptureNetworkFormTest, aPreviewThatReadsASmallerPictureWarnsOfTheUpscaling)
{
    SKIP_WITHOUT_FFMPEG();
    ASSERT_NO_FATAL_FAILURE(showListeningCamera());
    ASSERT_TRUE(waitUntil([&] { return !setup->outputError->isHidden(); }));
    EXPECT_TRUE(setup->outputError->text().startsWith(QStringLiteral("The input and output size")))
        << setup->outputError->text().toStdString();
    EXPECT_FALSE(tile()->configError->isHidden());
    EXPECT_EQ(tile()->configError->toolTip(), setup->outputError->text());
}

// A camera that stopped while its tile showed it: a Retry opens it anew and says it failed, where the reader of
// the stopped camera, asked to stop and not yet gone, was taken again and its last picture shown as live.
TEST_F(CaptureNetworkFormTest, aRetryOfAStoppedCameraWarnsInsteadOfShowingItsLastPicture)
{
    SKIP_WITHOUT_FFMPEG();
    closed.start();
    ASSERT_TRUE(closed.isListening());
    const auto connection = show(closed.url(), { IPCaptureVideoCodec(0, 320, 240, h264) });
    ASSERT_TRUE(waitUntil([&] { return tileIsLive(); }));

    closed.stop();
    form()->retry->click();
    ASSERT_TRUE(waitUntil([&] { return tile() && tile()->isShowingWarning(); }));
    EXPECT_FALSE(tileIsLive());
    EXPECT_EQ(setup->outputError->text(), QStringLiteral("Unable to open the url"));
    EXPECT_EQ(connection->error, QStringLiteral("Unable to open the url"));
}

// A camera with sound whose Retry fails after it stopped: the tile says it is not available, and its level meters
// show silence rather than the sound it had before.
TEST_F(CaptureNetworkFormTest, aCameraThatIsNotAvailableShowsSilentMeters)
{
    SKIP_WITHOUT_FFMPEG();
    StreamServer::Stream tone;
    tone.audio = QStringLiteral("sine=frequency=440:sample_rate=48000");
    StreamServer server(StreamServer::Transport::http, tone);
    ASSERT_TRUE(server.isListening());
    show(server.url(), { IPCaptureVideoCodec(0, 320, 240, h264) }, { IPCaptureAudioCodec(1, 2, aac) }, 1);
    const auto heard = [&] {
        auto* shown = tile();
        return shown && shown->audioChannelIndicators.size() == 2
            && std::all_of(shown->audioChannelIndicators.begin(), shown->audioChannelIndicators.end(),
                [](const VerticalLevelIndicator* meter) { return meter->value() > 0.05; });
    };
    ASSERT_TRUE(waitUntil([&] { return tileIsLive() && heard(); }, 60000));

    server.stop();
    form()->retry->click();
    ASSERT_TRUE(waitUntil([&] { return tile() && tile()->isShowingWarning(); }, 60000));
    spinEventLoop(500);
    ASSERT_EQ(tile()->audioChannelIndicators.size(), 2u);
    for (const VerticalLevelIndicator* meter : tile()->audioChannelIndicators)
        EXPECT_LT(meter->value(), 0.01);
}
