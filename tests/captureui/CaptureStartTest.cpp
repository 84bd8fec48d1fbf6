/*
 * Drives the capture setup window through its start step and checks what it hands over, with a
 * recording handler in the application's place. The fixture installs that handler before a test
 * and removes it afterwards, so the tests read the results from one vector. A window test chooses
 * a preset, starts the capture and lets an AlertAnswerer press a button, then waits on the event
 * loop for a hand-over or an alert. One further test needs no window and checks how a preset's
 * record becomes hand-over options.
 */
#include "capture/CaptureHandOver.h"
#include "capture/OutputFormat.h"
#include "capture/ui/CaptureDeviceSelectionWindow.h"
#include "platform/ThreadPoolWork.h"
#include "tests/captureui/CaptureSetupFixture.h"
#include "tests/common/AlertAnswerer.h"

#include <QPushButton>

#include <array>

namespace {

// Three sources need three graphs: a graph names its stand-in camera.
const char* const startPatterns[]
    = { "testsrc2=size=640x360:rate=30", "smptebars=size=640x360:rate=30", "rgbtestsrc=size=640x360:rate=30" };

// The start window's hand-over, as the application receives it.
class CaptureStart : public CaptureSetupFixture {
protected:
    // The handler is set on the window's class and captures this fixture, so it has to be taken
    // back in TearDown before the fixture is destroyed.
    void SetUp() override
    {
        CaptureSetupFixture::SetUp();
        CaptureDeviceSelectionWindow::setHandOverHandler(
            [this](std::shared_ptr<Document>, CaptureHandOver handOver, std::function<void(bool)> completion) {
                handOvers.push_back(std::move(handOver));
                // The completion is called with false before the handler returns; the tests look
                // at the recorded hand-over alone.
                completion(false);
            });
    }
    std::optional<QString> configurationQuestion() { return setup->configurationQuestion(); }
    // A changed output restarts its preview in the background: waits until every preview runs again.
    bool previewsRunning()
    {
        // Draining the pool comes first because the loop below reads just the present state: with
        // a restart still queued, it could pass on engines that are about to be replaced.
        waitForThreadPool(scaledMs(60000));
        return waitUntil([&] {
            // A connection without an engine counts as not running yet, and one such connection
            // makes the whole list be checked again.
            for (const auto& connection : setup->previewConnections()) {
                const auto engine = connection->cameraEngine();
                if (!engine || !engine->isSessionRunning())
                    return false;
            }
            return true;
        });
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so nothing that happens there can still reach
        // handOvers.
        CaptureDeviceSelectionWindow::setHandOverHandler({});
        CaptureSetupFixture::TearDown();
    }

    // A preset of three running test patterns, chosen.
    std::shared_ptr<CapturePresetSources> threeCameraPreset()
    {
        // Recorded at their own size, the sources have no setup issue.
        std::vector<std::shared_ptr<CameraConnection>> sources;
        // The index ties name and pattern together: 0 is Left, 1 is Centre, 2 is Right. The tests
        // below pick sources by these positions.
        for (int i = 0; i < 3; ++i) {
            const char* name = std::array { "Left", "Centre", "Right" }[size_t(i)];
            auto source = attach(QString::fromLatin1(name), QString::fromLatin1(startPatterns[i]), 640, 360);
            source->setSelectedOutputFormat(OutputFormats::find(QStringLiteral("SD 360")));
            sources.push_back(source);
        }
        auto preset = makePreset(QStringLiteral("Match"), sources);
        choose(preset);
        // With pictures showing, a test that stops an engine afterwards stops one that really ran.
        // EXPECT is used since ASSERT would return without a value, which this function's return
        // type does not allow.
        EXPECT_TRUE(waitUntil([&] { return showsPicture(1, 0) && showsPicture(1, 1) && showsPicture(1, 2); }));
        // This is the baseline: a question found later stems from what the test itself changed.
        EXPECT_FALSE(configurationQuestion());
        return preset;
    }

    // Filled by the handler in the order of arrival. A test that starts twice empties it in
    // between.
    std::vector<CaptureHandOver> handOvers;
};

} // namespace

// Live values are passed on when the server starts and the output is not "-1". The first case
// shows that "-1" as output drops the codec "HEVC" as well. "[SAME]" and "" both arrive as an
// empty string, which differs from nullopt, while "1080p" and "HEVC" pass unchanged.
TEST(CaptureHandOverOptions, liveValuesFollowTheRemoteServer)
{
    struct Case {
        bool server;
        const char* output;
        const char* codec;
        std::optional<QString> liveOutput;
        std::optional<QString> liveCodec;
    };
    const std::vector<Case> cases = {
        { true, "-1", "HEVC", std::nullopt, std::nullopt },
        { true, "[SAME]", "[SAME]", QString(), QString() },
        { true, "", "", QString(), QString() },
        { true, "1080p", "HEVC", QStringLiteral("1080p"), QStringLiteral("HEVC") },
        { false, "1080p", "HEVC", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        CapturePresetSources preset;
        preset.record.startRemoteServer = c.server;
        // Set in both server states, so the expectation below shows that the web hook does not
        // depend on the server.
        preset.record.startWebHook = true;
        preset.record.remoteLiveOutput = QString::fromLatin1(c.output);
        preset.record.remoteLiveCodec = QString::fromLatin1(c.codec);
        const auto options = CaptureHandOver::options(&preset);
        EXPECT_EQ(options.startRemoteServer, c.server) << c.output;
        EXPECT_TRUE(options.startWebHook);
        EXPECT_EQ(options.remoteLiveOutput, c.liveOutput) << c.output;
        EXPECT_EQ(options.remoteLiveCodec, c.liveCodec) << c.output;
    }
    const auto none = CaptureHandOver::options(nullptr);
    // An optional counts as true even when it holds an empty string, so this demands that both
    // live values are absent for a null preset.
    EXPECT_FALSE(none.startRemoteServer || none.startWebHook || none.remoteLiveOutput || none.remoteLiveCodec);
}

TEST_F(CaptureStart, defaultPresetWithoutSourceHandsOverOneSourcelessEngine)
{
    // Button 0 would be pressed if a question came up, so the count of 0 checked below shows that
    // none was needed.
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    choose(outline->defaultPreset);
    ASSERT_FALSE(setup->currentConnection.lock());
    setup->startCaptureButton->click();
    ASSERT_TRUE(waitUntil([&] { return !handOvers.empty(); }));
    EXPECT_EQ(answerer.shown, 0);
    ASSERT_EQ(handOvers.front().engines.size(), 1u);
    const auto& engine = handOvers.front().engines.front();
    EXPECT_TRUE(engine->isFakeCapture());
    EXPECT_EQ(engine->angleName, QStringLiteral("Angle 1"));
    EXPECT_FALSE(engine->videoDevice());
}

TEST_F(CaptureStart, aFailedPreviewIsAskedAboutAndYesSkipsTheSetupChecks)
{
    auto preset = threeCameraPreset();
    // The third source's output is larger than its input: a setup issue the checks would ask about.
    const auto formats = OutputFormats::all();
    // Picks the widest format, the first one if several share that width. The result is an
    // iterator into formats, which therefore has to stay alive while it is used.
    const auto large = std::max_element(
        formats.begin(), formats.end(), [](const auto& a, const auto& b) { return a->width < b->width; });
    preset->cameraConnections.at(2)->setSelectedOutputFormat(*large);
    ASSERT_TRUE(setup->configurationQuestion());
    // The new output restarts the third preview. Waiting here makes the engines noted below the
    // restarted ones, and it has to precede the stop, since a stopped engine would keep this check
    // from passing.
    ASSERT_TRUE(previewsRunning());
    setup->previewConnections().at(1)->stopCameraEngine();
    // Sources 0 and 2, in the order in which the hand-over is expected to list them.
    const auto survivors = std::vector { setup->previewConnections().at(0)->cameraEngine(),
        setup->previewConnections().at(2)->cameraEngine() };

    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    setup->startCapture();
    ASSERT_TRUE(waitUntil([&] { return !handOvers.empty(); }));
    // Exactly one alert: the setup issue asserted above would have made it two if its check had
    // still run after the answer.
    ASSERT_EQ(answerer.shown, 1);
    EXPECT_EQ(answerer.texts.front().toStdString(),
        std::string("We expected 3 devices to capture, but only 2 seem to work. Do you want to start capturing "
                    "with the working devices?"));
    ASSERT_EQ(handOvers.front().engines.size(), 2u);
    EXPECT_EQ(handOvers.front().engines, survivors);
}

TEST_F(CaptureStart, issuesAtTwoSourcesAskOnceNamingTheUpscaledCameraAndNoKeepsTheWindow)
{
    auto preset = threeCameraPreset();
    const auto formats = OutputFormats::all();
    const auto large = std::max_element(
        formats.begin(), formats.end(), [](const auto& a, const auto& b) { return a->width < b->width; });
    // Centre and Right both get the oversized output, so asking per source would show two alerts.
    for (int i : { 1, 2 })
        preset->cameraConnections.at(size_t(i))->setSelectedOutputFormat(*large);
    ASSERT_TRUE(previewsRunning());

    // The button is found by its text, and its index is the answer.
    AlertAnswerer answerer([](const QString&, const QStringList& buttons) { return int(buttons.indexOf("No")); });
    setup->startCapture();
    ASSERT_TRUE(waitUntil([&] { return answerer.shown == 1; }));
    // An absence cannot be waited for, so the event loop runs on for a while to give a second
    // alert or a late hand-over the chance to appear.
    spinEventLoop(200);
    EXPECT_EQ(answerer.shown, 1);
    // The question names the first upscaled camera and the size its output would scale it up to.
    EXPECT_EQ(answerer.texts.front(),
        QStringLiteral("The camera Centre sends 640 × 360, smaller than its output: when you continue its video is "
                       "upscaled to %1 × %2, which might slow down the computer and result in very large files. Are "
                       "you sure you want to continue? We recommend choosing a smaller output first.")
            .arg((*large)->width)
            .arg((*large)->height));
    EXPECT_TRUE(handOvers.empty());
}

TEST_F(CaptureStart, enginesStoppedBeforeTheAnswerAreLeftOut)
{
    threeCameraPreset();
    // One stopped engine is what brings up the question, during which the next one is stopped.
    setup->previewConnections().at(2)->stopCameraEngine();
    const auto kept = setup->previewConnections().at(0)->cameraEngine();

    // While the question is open the second source stops: the hand-over goes on without it.
    AlertAnswerer answerer([&](const QString&, const QStringList&) {
        // Runs between the question and the hand-over, so engines counted as working for the
        // question must be looked at again after the answer.
        setup->previewConnections().at(1)->stopCameraEngine();
        return 0;
    });
    setup->startCapture();
    ASSERT_TRUE(waitUntil([&] { return !handOvers.empty(); }));
    // Of three engines, one stopped before the question and one during it, which leaves the first.
    EXPECT_EQ(handOvers.front().engines, std::vector { kept });

    // With every engine stopped nothing is handed over.
    handOvers.clear();
    // The list was emptied so that the final check speaks of this second start alone. Only the
    // first engine still runs, and it stops while the question is open.
    AlertAnswerer again([&](const QString&, const QStringList&) {
        setup->previewConnections().at(0)->stopCameraEngine();
        return 0;
    });
    setup->startCapture();
    ASSERT_TRUE(waitUntil([&] { return again.shown == 1; }));
    spinEventLoop(200);
    EXPECT_TRUE(handOvers.empty());
}

TEST_F(CaptureStart, noWorkingEngineIsRefusedWithAMessage)
{
    // Unlike the default preset, which hands over a sourceless engine, a named preset without
    // sources is refused.
    auto preset = makePreset(QStringLiteral("Empty"), {});
    choose(preset);
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    setup->startCapture();
    ASSERT_TRUE(waitUntil([&] { return answerer.shown == 1; }));
    EXPECT_TRUE(answerer.texts.front().startsWith(QStringLiteral("There is an issue with the selected device(s).")));
    spinEventLoop(200);
    EXPECT_TRUE(handOvers.empty());
}
