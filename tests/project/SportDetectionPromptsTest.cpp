/*
 * Chooses sports through SportDetectionPrompts::setSport with scripted alert answers, and checks
 * the questions asked and the sport, version and confidence the document then holds. The fixture
 * owns one document, while the classifier it detects with is shared by the whole process and is
 * taken away after each test. Other cases start a small shell script in place of the mail program
 * to record its arguments, and reopen saved packages with edited sport keys to see when opening
 * starts a detection of its own.
 */
#include "detection/OnnxSportClassifier.h"
#include "detection/SportDetector.h"
#include "platform/PropertyList.h"
#include "project/ProjectAngles.h"
#include "project/ProjectSportDetection.h"
#include "project/SportDetectionPrompts.h"
#include "project/SportSamplePackageExport.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include "tests/common/AlertAnswerer.h"
#include "tests/common/SportDetectionFixtures.h"
#include "tests/project/ProjectPackageSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace projecttest;

namespace {

// The version that marks a sport chosen by hand. As the largest qint64 it is above the 1 that a
// detection stores.
constexpr qint64 handMade = std::numeric_limits<qint64>::max();

// Answers with fixed probabilities whatever the frame shows.
struct FixedClassifier : SportClassifier {
    Output output;
    explicit FixedClassifier(Output output)
        : output(std::move(output))
    {
    }
    Expected<Output> classify(const QImage&) override { return output; }
};

struct SportPrompts : ::testing::Test {
    ProjectDocument document;

    void TearDown() override
    {
        // The order matters: a run still queued may use the classifier, so the runs end before it
        // is taken away. Clearing it keeps one test's classifier out of the next.
        SportDetector::waitForQueuedRuns();
        SportDetector::setSharedClassifier(nullptr);
    }

    void addVideo(const QString& path)
    {
        auto video = AngleVideo::open(path, 0, 0, 0, true);
        // A failed assertion leaves only this helper; the calling test goes on without the video.
        ASSERT_TRUE(video);
        document.projectAngles().angles()->append(
            Angle::create(QFileInfo(path).path(), "Main", QUuid::createUuid(), { video }), true);
    }

    // Runs the menu item and answers every alert from `answers` in turn (Cancel-like -1 past the end).
    QStringList choose(const QString& identifier, std::vector<int> answers, int expectedAlerts)
    {
        size_t next = 0;
        AlertAnswerer answerer([&](const QString&, const QStringList&) { return next < answers.size() ? answers[next++] : -1; });
        SportDetectionPrompts::setSport(document, identifier);
        // The alerts come through the event loop, so the wait ends as soon as enough were shown.
        // The further 50 ms let a surplus alert appear and fail the equality below. With 0
        // expected the wait ends at once, and those 50 ms are the whole check.
        EXPECT_TRUE(waitUntil([&] { return answerer.shown >= expectedAlerts; })) << answerer.texts.join('\n').toStdString();
        spinEventLoop(50);
        EXPECT_EQ(answerer.shown, expectedAlerts) << answerer.texts.join('\n').toStdString();
        return answerer.texts;
    }

    // Compares the three stored values together. The confidence has two scales: a detection stores
    // a fraction such as 0.5, a choice by hand stores 100.0.
    void expectSport(SportDetectorType sport, qint64 version, double confidence)
    {
        EXPECT_EQ(document.detectedSport(), sport);
        EXPECT_EQ(document.detectedSportVersion(), version);
        EXPECT_DOUBLE_EQ(document.detectedSportConfidence(), confidence);
    }
};

} // namespace

TEST(SportDetectionPromptsText, confidenceIsAPercentageWithTwoDecimalsAtMost)
{
    // The fraction is multiplied by 100 and rounded to two decimals, and trailing zeros go except
    // for one after the point: 0.123456 gives 12.3456 and so "12.35", 0.5 gives "50.0", and
    // 0.00005 gives 0.005, which rounds up to "0.01".
    const std::pair<double, const char*> cases[] = { { 0.8734, "87.34" }, { 1.0, "100.0" }, { 0.0, "0.0" },
        { 0.5, "50.0" }, { 0.123456, "12.35" }, { 0.00005, "0.01" } };
    for (const auto& [confidence, text] : cases)
        EXPECT_EQ(SportDetectionPrompts::confidenceText(confidence), text) << confidence;
}

TEST_F(SportPrompts, choosingTheSameSportAsksNothing)
{
    // Version 0 shows that nothing was stored, since storing Default would make it 1.
    choose("Default", {}, 0);
    expectSport(SportDetectorType::Default, 0, 0);
}

TEST_F(SportPrompts, aDetectedSportIsReplacedOnlyAfterAskingThenThePackageIsOffered)
{
    // A new project: its Default with 0.0; No keeps it.
    QStringList texts = choose("Soccer", { 1 }, 1);
    // An answer is a button's index: 0 is Yes, 1 is No. value() yields an empty string if no alert
    // came, so the comparison fails without reading past the end of the list.
    EXPECT_EQ(texts.value(0),
        "Changing the detected sport may influence some machine learning tasks. Qorl detected this project to be "
        "Default with a confidence of 0.0%, are you sure you want to switch to Soccer?");
    expectSport(SportDetectorType::Default, 0, 0);

    // Detected soccer; Yes stores the hand-made basketball before the package offer, which No declines.
    document.setDetectedSport(SportDetectorType::Soccer, 1, 0.8734);
    texts = choose("Basketball", { 0, 1 }, 2);
    EXPECT_TRUE(texts.value(0).contains("to be Soccer with a confidence of 87.34%, are you sure you want to switch to "
                                        "Basketball?"))
        << texts.value(0).toStdString();
    EXPECT_TRUE(texts.value(1).startsWith("In order to improve detection of Basketball in the future"))
        << texts.value(1).toStdString();
    expectSport(SportDetectorType::Basketball, handMade, 100.0);
    EXPECT_EQ(document.settings().value("detectedSport").toString(), "Basketball");
    // Read as a 64-bit integer because a double cannot hold this number exactly.
    EXPECT_EQ(document.settings().value("detectedSportVersion").toLongLong(), handMade);

    // Chosen by hand: the next choice changes at once, without questions or offer.
    choose("Water Polo", {}, 0);
    expectSport(SportDetectorType::WaterPolo, handMade, 100.0);
    choose("Default", {}, 0);
    // Default never gets the hand-made mark, even when picked by hand: it is stored as version 1
    // with confidence 0.
    expectSport(SportDetectorType::Default, 1, 0);

    // Default after a detection: asked, stored as version 1 and 0, no offer.
    document.setDetectedSport(SportDetectorType::Rugby, 1, 0.4);
    choose("Default", { 0 }, 1);
    expectSport(SportDetectorType::Default, 1, 0);
}

TEST_F(SportPrompts, aDetectionRunAsksToTakeItsAnswer)
{
    SKIP_WITHOUT_FFMPEG();
    addVideo(SportDetectionFixtures::colourVideo("red", 20));
    // Handball is both the first and the most probable entry, so its 0.5 is what the question
    // shows as 50.0%.
    SportDetector::setSharedClassifier(std::make_shared<FixedClassifier>(
        SportClassifier::Output { { "Handball", 0.5 }, { "Soccer", 0.3 }, { "Tennis", 0.2 } }));

    // An empty identifier names no sport and so starts a detection. No leaves the document at
    // version 0, as if nothing had run.
    QStringList texts = choose(QString(), { 1 }, 1);
    EXPECT_EQ(texts.value(0), "Qorl detected Handball with a confidence of 50.0%, would you like to change this "
                              "project to Handball?");
    expectSport(SportDetectorType::Default, 0, 0);
    texts = choose("anything else runs a detection", { 0 }, 1);
    expectSport(SportDetectorType::Handball, 1, 0.5);

    // With no classifier the run has no answer to offer. One alert says so, and the Handball
    // accepted before stays as it was.
    SportDetector::setSharedClassifier(nullptr);
    texts = choose(QString(), { 0 }, 1);
    EXPECT_EQ(texts.value(0), "Qorl was unable to detect a sport in this video! Please select a sport manual.");
    expectSport(SportDetectorType::Handball, 1, 0.5);
}

TEST_F(SportPrompts, aCancelledRequestForANewSportAsksNothingMore)
{
    // This identifier is a command of its own and, unlike other unknown names, starts no
    // detection. Button 1 cancels the input, and the count of one alert proves that no package
    // offer follows.
    const QStringList texts = choose("requestSport", { 1 }, 1);
    EXPECT_EQ(texts.value(0), "Please provide us with the name of the sport you would like to be detected in Qorl?");
    expectSport(SportDetectorType::Default, 0, 0);
}

TEST_F(SportPrompts, theMailProgramGetsTheSportAndTheArchiveAsSingleArguments)
{
    QTemporaryDir folder;
    const QString record = folder.filePath("arguments.txt");
    const QString program = folder.filePath("mail");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes one argument per line into a .part file and renames it when done, so the
    // record is complete as soon as it exists. arg() fills each %1 and leaves %s alone, because
    // its placeholders need a digit.
    script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n")
                     .arg(record)
                     .toUtf8());
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SportSamplePackageExport::setMailProgram(program);

    // The blanks and the semicolon in the name show whether arguments stay whole: split at blanks,
    // the subject would fill several lines of the record.
    SportSamplePackageExport::composeMail(true, "a/b; rm -rf x", folder.filePath("p.zip"));
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(record); }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()).split('\n', Qt::SkipEmptyParts),
        QStringList({ "--subject", "Sport Detection Request - a/b; rm -rf x", "--body",
            "Please use this project to improve the detection of a/b; rm -rf x in Quorlane.", "--attach",
            folder.filePath("p.zip") }));

    // Without the program, and on No: the reminders, which name the package while no support address is set.
    SportSamplePackageExport::setMailProgram(folder.filePath("missing"));
    const QString supportKey = QString::fromLatin1(PreferenceIdentifier::General::sportDetectionSupportAddress);
    for (const QString& address : { QString(), QStringLiteral("samples@example.com") }) {
        Preferences::set(supportKey, address);
        AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
        // With true the missing program is tried first and its failure is told; with false only
        // the thanks are shown. Both alerts are awaited within the pass, so none is left for the
        // next pass's answerer.
        SportSamplePackageExport::composeMail(true, "Rugby", folder.filePath("p.zip"));
        SportSamplePackageExport::composeMail(false, "Rugby", folder.filePath("p.zip"));
        ASSERT_TRUE(waitUntil([&] { return answerer.shown == 2; }));
        if (address.isEmpty()) {
            EXPECT_EQ(answerer.texts.value(0),
                "We can't open mail, please send the package " + folder.filePath("p.zip") + " yourself.");
            EXPECT_EQ(answerer.texts.value(1),
                "Thank you, and please don't forget to send the package " + folder.filePath("p.zip") + ".");
        } else {
            EXPECT_EQ(answerer.texts.value(0), "We can't open mail, please send the package to samples@example.com");
            EXPECT_EQ(answerer.texts.value(1),
                "Thank you, and please don't forget to send the package to samples@example.com");
        }
    }
    // Both settings outlive this test, so later ones must not find the example address or the
    // missing program.
    Preferences::remove(supportKey);
    SportSamplePackageExport::setMailProgram("xdg-email");
}

namespace {

// A saved package with one real video listed and the sport keys of `sport` (none when empty).
QString packageWithVideo(const QTemporaryDir& folder, const QString& video, const QVariantMap& sport)
{
    registerProjectType();
    ProjectDocument document;
    const QString package = folder.filePath("Sport.Qorlproject");
    // saveAs returns an error if there is one, so true means failure. The empty path tells the
    // caller, as gtest's ASSERT macros cannot be used in a function that returns a value.
    if (saveAs(document, package))
        return {};
    QFile::copy(video, package + "/videos/red.mp4");
    QVariantMap settings = PropertyList::readFile(package + "/project.plist")->toMap();
    settings.remove("angles");
    // The list holds the bare file name; the file itself was copied into the package's videos
    // folder above.
    settings.insert("videos", QVariantList { "red.mp4" });
    // Saving wrote the keys of a new project's sport. They go first, so that an empty `sport`
    // leaves a package with none stored.
    for (const char* key : { "detectedSport", "detectedSportVersion", "detectedSportConfidence" })
        settings.remove(key);
    for (auto it = sport.begin(); it != sport.end(); ++it)
        settings.insert(it.key(), it.value());
    if (PropertyList::writeFile(package + "/project.plist", settings))
        return {};
    return package;
}

} // namespace

TEST_F(SportPrompts, openingAPackageWithoutAStoredSportDetectsIt)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir modelFolder;
    // Red pushes rugby.
    SKIP_WITHOUT_SPORT_MODEL(modelFolder.path(), { 12, 1, 2 });
    auto model = OnnxSportClassifier::load(
        SportDetectionFixtures::modelPath(modelFolder.path()), SportDetectionFixtures::labelsPath(modelFolder.path()));
    ASSERT_TRUE(model);
    SportDetector::setSharedClassifier(std::shared_ptr<SportClassifier>(std::move(*model)));
    const QString red = SportDetectionFixtures::colourVideo("red", 20);

    // The package name is fixed, so each package needs a folder of its own.
    QTemporaryDir unknown;
    Opened opened = open(packageWithVideo(unknown, red, {}));
    ASSERT_TRUE(opened.document);
    // Opening returns before the detection is done; version 1 marks its stored result. No answerer
    // is set up here, as this result is taken without a question.
    ASSERT_TRUE(waitUntil([&] { return opened.document->detectedSportVersion() == 1; }));
    EXPECT_EQ(opened.document->detectedSport(), SportDetectorType::Rugby);
    EXPECT_GT(opened.document->detectedSportConfidence(), 0.9);
    EXPECT_EQ(opened.document->settings().value("detectedSport").toString(), "Rugby");
    opened.document->close();

    // A valid stored sport is kept: no run.
    QTemporaryDir stored;
    // Each value differs from what a run would store: the model answers Rugby for red, with
    // version 1. A run by mistake would therefore show in the checks below.
    opened = open(packageWithVideo(stored, red,
        { { "detectedSport", "Handball" }, { "detectedSportVersion", qint64(2) }, { "detectedSportConfidence", 0.625 } }));
    ASSERT_TRUE(opened.document);
    // There is no event to wait for when nothing should happen, so queued runs are drained first
    // and the event loop then gets 50 ms to deliver a late result.
    SportDetector::waitForQueuedRuns();
    spinEventLoop(50);
    EXPECT_EQ(opened.document->detectedSport(), SportDetectorType::Handball);
    EXPECT_EQ(opened.document->detectedSportVersion(), 2);
    opened.document->close();
}
