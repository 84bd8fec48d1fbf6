/*
 * Plays the user on the real export preferences pane and follows each choice to three places: the
 * stored setting, what the pane then shows, and the movie the next export writes. The fixture puts
 * a settings file of its own in place of the standard one and opens the window; two helpers work
 * the pop-ups and number fields, and a third runs an export and has ffprobe describe the result.
 * Settings build up within a test, so the later blocks of the long one depend on the choices made
 * before them.
 */
#include "app/ui/PreferencesExportViewController.h"
#include "app/ui/PreferencesWindowController.h"
#include "export/ExportSerialGroups.h"
#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SerialGroup.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "widgets/SkinnedAlert.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using E = PreferenceIdentifier::Export;
using V = PreferenceIdentifier::Export::Video;
using A = PreferenceIdentifier::Export::Audio;

// What ffprobe reads of a file's first video and audio streams.
struct Probed {
    QJsonObject video;
    QJsonObject audio;
    // Set apart from the object so that a movie without sound can be told by one flag.
    bool hasAudio = false;
    // The whole file, searched for the text in which the video encoder records its own options.
    QByteArray bytes;
};

// A process that does not start or finish in time gives a default Probed, so the caller's
// comparisons fail on empty texts.
Probed probe(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
        { "-v", "error", "-show_entries",
            "stream=codec_type,codec_name,profile,width,height,avg_frame_rate,sample_rate,bit_rate,nb_frames", "-of",
            "json", path });
    Probed probed;
    if (!process.waitForFinished(scaledMs(60000)))
        return probed;
    // Empty or broken output parses to a null document, whose stream array is empty, so the loop
    // then has nothing to do.
    for (const auto& value :
        QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        // The first stream of each kind counts; a second video stream finds the object filled and
        // is passed over.
        if (stream.value(QStringLiteral("codec_type")) == QLatin1String("video") && probed.video.isEmpty())
            probed.video = stream;
        if (stream.value(QStringLiteral("codec_type")) == QLatin1String("audio") && !probed.hasAudio) {
            probed.audio = stream;
            probed.hasAudio = true;
        }
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        probed.bytes = file.readAll();
    return probed;
}

// ffprobe writes the width as a JSON number but the sample rate as a string. Going through a
// variant turns both into text, so 320 and "44100" are compared alike, and a missing key becomes
// an empty text.
QString text(const QJsonObject& stream, const char* key)
{
    return stream.value(QLatin1String(key)).toVariant().toString();
}

// The real preferences window on its export pane, over a settings file of its own; each export writes a
// two-second 320x240 30 fps video with 44.1 kHz sound through the stored settings, as File ▸ Export does.
struct PreferencesExportPaneTest : ::testing::Test {
    // Stands before the settings object, which takes its path from it. Members are destroyed in
    // reverse, so the folder also outlives that object.
    QTemporaryDir temporary;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<UserDefaults>(temporary.filePath("defaults.plist"));
    std::unique_ptr<PreferencesWindowController> controller;
    // Looked up anew by each open(), which drops the window it was found in. Widgets taken from it
    // must not be kept across that call.
    PreferencesExportViewController* pane = nullptr;
    QString source;
    // Numbers the output files, export-1.mov, export-2.mov and so on, so no export of a test meets
    // the file of an earlier one.
    int exports = 0;

    void SetUp() override
    {
        // Comes before any shared state is changed. TearDown still runs after a skip, so it has to
        // cope with a controller that was never made.
        SKIP_WITHOUT_FFMPEG();
        // Has to precede registering the defaults and opening the window, so that the test's own
        // store is the standard one by then.
        UserDefaults::setStandardForTesting(defaults);
        Preferences::registerDefaults();
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
            ADD_FAILURE() << "unexpected alert: " << alert.text().toStdString();
            failIfLeftOpen(alert);
        });
        // The expectations below rest on these values: 320x240, 30 frames a second and 44100 Hz
        // are what an export shows when no setting changes them.
        source = MediaFixtures::generated(QStringLiteral("export-pane-320x240-30fps-2s.mp4"),
            { "-f", "lavfi", "-i", "testsrc=s=320x240:r=30:d=2", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
        ASSERT_FALSE(source.isEmpty());
        open();
    }
    void TearDown() override
    {
        // Export work still queued would otherwise run on while the settings and the temporary
        // folder under it are taken away.
        waitUntil([] { return exportSerialGroup().count() == 0; }, 60000);
        controller.reset();
        SkinnedAlert::setTestResponder({});
        UserDefaults::setStandardForTesting(nullptr);
    }

    // May be called again in the middle of a test: the old window goes first, and the new one
    // shows what is stored by then.
    void open()
    {
        controller.reset();
        controller = std::make_unique<PreferencesWindowController>();
        controller->showPane(PreferencesWindowController::exportPane);
        controller->showWindow();
        ASSERT_TRUE(waitUntil([&] { return controller->window()->isVisible(); }));
        pane = qobject_cast<PreferencesExportViewController*>(controller->pane(PreferencesWindowController::exportPane));
        ASSERT_NE(pane, nullptr);
    }

    // A choice of the user in a pop-up, by its title.
    static void choose(QComboBox* popUp, const QString& title)
    {
        // The search is for the exact title and gives -1 if no entry has it; the assertion then
        // ends the helper before anything is chosen.
        const int index = popUp->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popUp->setCurrentIndex(index);
        // Qt sends this signal when a user picks an entry, not when code sets the index, so it is
        // sent by hand here. It also goes out if the entry was already the current one.
        emit popUp->activated(index);
    }
    // A number typed into a field and ended with Return.
    static void type(QSpinBox* field, int value)
    {
        // The keys go to the spin box's inner editor, so the typed digits pass the same checks as
        // those of a user.
        auto* line = field->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        field->setFocus();
        // With the old number selected, the digits replace it; otherwise they would be inserted
        // into it.
        line->selectAll();
        QTest::keyClicks(line, QString::number(value));
        QTest::keyClick(line, Qt::Key_Return);
    }

    // Exports the source with the stored settings and reads the file back.
    Probed exportNow()
    {
        auto asset = MediaAsset::load(source);
        EXPECT_TRUE(bool(asset));
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // above and an empty result handed back.
        if (!asset)
            return {};
        auto composition = std::make_shared<Composition>();
        // The call yields something that tests false when it succeeds. The whole source is placed
        // at time zero.
        EXPECT_FALSE(
            composition->insertTimeRange(TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, MediaTime::zero()));
        const QString path = temporary.filePath(QStringLiteral("export-%1.mov").arg(++exports));
        auto exporter = VideoExporter::initWithComposition(composition);
        // Empty while the export runs, then true or false. It is shared because the handler holds
        // a copy and may be called after this function has returned, for instance when the wait
        // below runs out.
        auto ended = std::make_shared<std::optional<bool>>();
        // Progress below 1 leaves the result empty, so the wait ends only on an error or on
        // exactly 1.
        exporter->progressHandler = [ended](const VideoExporter::ErrorPointer& error, float progress) {
            if (error)
                *ended = false;
            else if (progress == 1.0f)
                *ended = true;
        };
        exporter->exportTo(path, false);
        EXPECT_TRUE(waitUntil([&] { return ended->has_value(); }, 120000));
        // A timeout leaves no value; value_or turns that into a failure instead of reading an
        // empty optional.
        EXPECT_TRUE(ended->value_or(false)) << path.toStdString();
        // The last progress report may come before the export's group has drained, so the file is
        // read only after that.
        waitUntil([] { return exportSerialGroup().count() == 0; }, 60000);
        return probe(path);
    }
};

} // namespace

// Each control stores the setting the custom export reads, and the next export writes what it says.
TEST_F(PreferencesExportPaneTest, everyControlReachesTheNextExport)
{
    choose(pane->videoExportQuality(), QStringLiteral("Custom"));
    EXPECT_EQ(Preferences::getString(E::exportQuality, {}), "Custom");
    // Apart from the quality, the registered defaults are in force here, and the size, frame rate
    // and sample rate come out as those of the source.
    Probed file = exportNow();
    EXPECT_EQ(text(file.video, "codec_name"), "h264");
    EXPECT_EQ(text(file.video, "profile"), "Main");
    EXPECT_EQ(text(file.video, "width"), "320");
    EXPECT_EQ(text(file.video, "height"), "240");
    EXPECT_EQ(text(file.video, "avg_frame_rate"), "30/1");
    // x264 writes its options as plain text into the stream, so the raw bytes show the rate mode,
    // which the ffprobe query does not ask for.
    EXPECT_TRUE(file.bytes.contains("rc=crf")) << "no data rate: the encoder chooses";
    ASSERT_TRUE(file.hasAudio);
    EXPECT_EQ(text(file.audio, "codec_name"), "aac");
    EXPECT_EQ(text(file.audio, "sample_rate"), "44100");

    choose(pane->videoCodec(), QStringLiteral("H.265/HEVC"));
    EXPECT_EQ(Preferences::getString(V::videoExportCodec, {}), "H.265/HEVC");
    EXPECT_EQ(text(exportNow().video, "codec_name"), "hevc");

    // An odd side is kept even, as the writer writes it, and the field says so.
    choose(pane->videoCodec(), QStringLiteral("H.264 High Auto"));
    // Entry 1 is the one that turns a size of one's own on, as the stored flag shows; the numbers
    // come from the two fields.
    choose(pane->videoSizeButton(), pane->videoSizeButton()->itemText(1));
    EXPECT_TRUE(Preferences::getBool(V::videoExportSize, false));
    type(pane->videoSizeWidth(), 641);
    type(pane->videoSizeHeight(), 360);
    // The odd 641 goes down to 640, not up to 642, in the store as well as in the field; 360 is
    // even and stays.
    EXPECT_EQ(Preferences::getInt(V::videoExportSizeWidth, 0), 640);
    EXPECT_EQ(Preferences::getInt(V::videoExportSizeHeight, 0), 360);
    EXPECT_EQ(pane->videoSizeWidth()->value(), 640);
    EXPECT_TRUE(pane->sizeNote()->isVisible());
    EXPECT_TRUE(pane->sizeNote()->text().contains("640 x 360")) << pane->sizeNote()->text().toStdString();
    file = exportNow();
    EXPECT_EQ(text(file.video, "profile"), "High");
    EXPECT_EQ(text(file.video, "width"), "640");
    EXPECT_EQ(text(file.video, "height"), "360");
    // 480 needs no rounding, so the note goes away. This width also stays stored for the exports
    // below and for the last check of the test.
    type(pane->videoSizeWidth(), 480);
    EXPECT_FALSE(pane->sizeNote()->isVisible());

    choose(pane->videoFrameRateButton(), pane->videoFrameRateButton()->itemText(1));
    type(pane->videoFrameRate(), 12);
    EXPECT_EQ(Preferences::getInt(V::videoExportFrameRateFps, 0), 12);
    choose(pane->videoDataRateButton(), pane->videoDataRateButton()->itemText(1));
    type(pane->videoDataRate(), 900);
    EXPECT_EQ(Preferences::getInt(V::videoExportDataRateKbps, 0), 900);
    // One export covers the width, the frame rate and the data rate, since all three settings are
    // now in force together.
    file = exportNow();
    EXPECT_EQ(text(file.video, "width"), "480");
    EXPECT_EQ(text(file.video, "avg_frame_rate"), "12/1");
    // The encoder's own record of its settings: 900 × 1024 bit/s on average.
    EXPECT_TRUE(file.bytes.contains("rc=abr")) << "the data rate reaches the encoder";
    // 900 × 1024 is 921600 bit/s; x264 counts in thousands, which gives 921 once the fraction of
    // 921.6 is cut.
    EXPECT_TRUE(file.bytes.contains("bitrate=921"));

    // The low-delay variant stays chosen and says what is written.
    choose(pane->audioCodec(), QStringLiteral("AAC Low Delay"));
    EXPECT_EQ(Preferences::getString(A::audioExportCodec, {}), "AAC Low Delay");
    // Three things are kept apart: the store has the title chosen, the note names AAC-LC, and the
    // file below reads as profile LC.
    EXPECT_TRUE(pane->audioCodecNote()->isVisible());
    EXPECT_TRUE(pane->audioCodecNote()->text().contains("AAC-LC"));
    choose(pane->audioExportSampleRate(), QStringLiteral("48.000 kHz"));
    EXPECT_EQ(Preferences::getString(A::audioExportSampleRate, {}), "48.000 kHz");
    choose(pane->audioExportDataRate(), QStringLiteral("32 kbps"));
    EXPECT_EQ(Preferences::getString(A::audioExportDataRate, {}), "32 kbps");
    // 48 kHz takes at least 64 kbps.
    EXPECT_TRUE(pane->audioDataRateNote()->isVisible());
    EXPECT_TRUE(pane->audioDataRateNote()->text().contains("64 kbps"));
    file = exportNow();
    ASSERT_TRUE(file.hasAudio);
    EXPECT_EQ(text(file.audio, "codec_name"), "aac");
    EXPECT_EQ(text(file.audio, "profile"), "LC");
    EXPECT_EQ(text(file.audio, "sample_rate"), "48000");
    // Kept as measured, since an encoder only comes near the rate it is asked for. By the note
    // this sound is written at 64 kbps, so 256 kbps asks for four times as much, and the factor of
    // two below leaves ample room.
    const double lowRate = text(file.audio, "bit_rate").toDouble();
    choose(pane->audioExportDataRate(), QStringLiteral("256 kbps"));
    EXPECT_FALSE(pane->audioDataRateNote()->isVisible());
    file = exportNow();
    EXPECT_GT(text(file.audio, "bit_rate").toDouble(), 2 * lowRate) << "the data rate reaches the sound's encoder";

    choose(pane->audioExportEnabled(), pane->audioExportEnabled()->itemText(1));
    EXPECT_FALSE(Preferences::getBool(A::audioExportEnabled, true));
    EXPECT_FALSE(pane->audioCodec()->isEnabled());
    // The low-delay codec is still the one stored, yet its note goes along with the sound.
    EXPECT_FALSE(pane->audioCodecNote()->isVisible());
    EXPECT_FALSE(exportNow().hasAudio);

    // Back to a format: the custom settings stay as they are, unused.
    choose(pane->videoExportQuality(), QStringLiteral("Low"));
    EXPECT_EQ(Preferences::getString(E::exportQuality, {}), "Low");
    EXPECT_FALSE(pane->customExportSettings()->isVisible());
    file = exportNow();
    // The format brings its own height of 128, neither the source's 240 nor the 360 typed above.
    EXPECT_EQ(text(file.video, "height"), "128");
    EXPECT_EQ(Preferences::getInt(V::videoExportSizeWidth, 0), 480);

    // Runs only if the environment names a folder for pictures; otherwise the test ends here.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        Preferences::set(A::audioExportEnabled, true);
        Preferences::set(A::audioExportCodec, QStringLiteral("AAC Low Delay"));
        Preferences::set(A::audioExportDataRate, QStringLiteral("128 kbps"));
        Preferences::set(E::exportQuality, QStringLiteral("Custom"));
        // The settings were just written directly to the store, so the window is built again to
        // show them.
        open();
        // An odd width on purpose: it becomes 1280 and brings up the size note for the picture.
        type(pane->videoSizeWidth(), 1281);
        type(pane->videoSizeHeight(), 720);
        controller->window()->resize(820, 640);
        spinEventLoop(500);
        QDir().mkpath(shots);
        EXPECT_TRUE(controller->window()->grab().save(QDir(shots).filePath(QStringLiteral("preferences-export.png"))));
    }
}

// Titles that name nothing show the entry the export uses in their place, and stay stored until the user chooses.
TEST_F(PreferencesExportPaneTest, unknownStoredTitlesShowWhatTheExportUses)
{
    // None of these titles is an entry of its pop-up. The checks after open() go through them in
    // the same order and name the entry shown in place of each.
    const std::vector<std::pair<const char*, QString>> stored {
        { E::exportQuality, QStringLiteral("Ultra") },
        { V::videoExportCodec, QStringLiteral("H.264 Nowhere") },
        { A::audioExportCodec, QStringLiteral("Vorbis") },
        { A::audioExportSampleRate, QStringLiteral("11 kHz") },
        { A::audioExportDataRate, QStringLiteral("lots") },
    };
    for (const auto& [key, title] : stored)
        Preferences::set(key, title);
    Preferences::set(V::videoExportSize, true);
    // Written past the field, which would have made the odd 333 even before storing it.
    Preferences::set(V::videoExportSizeWidth, qlonglong(333));
    open();
    EXPECT_EQ(pane->videoExportQuality()->currentIndex(), 0) << "an unknown quality exports as it passes through";
    EXPECT_TRUE(pane->overlayComment()->isVisible());
    EXPECT_EQ(pane->videoCodec()->currentText(), "H.264 Baseline Auto");
    EXPECT_EQ(pane->audioCodec()->currentText(), "AAC");
    EXPECT_EQ(pane->audioExportSampleRate()->currentText(), "44.100 kHz");
    EXPECT_EQ(pane->audioExportDataRate()->currentText(), "192 kbps");
    // Showing 332 must not write it back: the store is still at 333 further down.
    EXPECT_EQ(pane->videoSizeWidth()->value(), 332);
    // The stored quality is not the custom one, so isVisible would be false inside a hidden group
    // whatever the note's own state. isHidden asks for the note's own flag alone.
    EXPECT_FALSE(pane->sizeNote()->isHidden()) << "shown with the custom settings";
    for (const auto& [key, title] : stored)
        EXPECT_EQ(Preferences::getString(key, {}), title) << key;
    EXPECT_EQ(Preferences::getInt(V::videoExportSizeWidth, 0), 333);

    // The custom export of the same titles writes what the pane shows.
    Preferences::set(E::exportQuality, QStringLiteral("Custom"));
    // The window is not opened again: the export takes its settings from the store, where the
    // unknown titles still stand.
    const Probed file = exportNow();
    EXPECT_EQ(text(file.video, "codec_name"), "h264");
    EXPECT_EQ(text(file.video, "profile"), "Constrained Baseline");
    // The export rounds the stored 333 by the same rule as the field.
    EXPECT_EQ(text(file.video, "width"), "332");
    ASSERT_TRUE(file.hasAudio);
    EXPECT_EQ(text(file.audio, "codec_name"), "aac");
    EXPECT_EQ(text(file.audio, "sample_rate"), "44100");

    // The user's choice is stored.
    choose(pane->audioCodec(), QStringLiteral("AAC"));
    // The pop-up already showed this entry, but only choosing it replaces the stored "Vorbis".
    EXPECT_EQ(Preferences::getString(A::audioExportCodec, {}), "AAC");
}
