/*
 * Checks what project packages look like on disk after saving, autosaving, copying, duplicating
 * and reverting, and what remains when one of these fails or is refused. Most tests let the
 * fixture write a package into a temporary folder, change its files or the model, then save or
 * open again and compare bytes, settings or the text from describe. Alerts are answered
 * automatically and collected, so a test can also check what the user was shown. Completions come
 * through the event loop, so tests wait on flags, and those about a running save turn the loop
 * just once before they edit again.
 */
#include "tests/project/ProjectPackageSupport.h"

#include "platform/Document.h"
#include "platform/DocumentError.h"
#include "platform/Expected.h"
#include "platform/KeyedArchiver.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "project/ProjectPackageWriter.h"
#include "project/TimelineFiles.h"
#include "scheme/HighlightVariable.h"
#include "services/Bundle.h"
#include "services/SystemInformation.h"
#include "timeline/TimelineJsonFile.h"
#include "widgets/SkinnedAlert.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>

using namespace projecttest;

namespace {

// Archives properly but under a class name that is not a variable's, so the reader of variables
// has something well formed that it must still turn down.
class RogueClass final : public KeyedCoding {
public:
    QString keyedClassName() const override { return QStringLiteral("Quorlane.RogueClass"); }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encode(QStringLiteral("name"), "rogue"); }
};

// Gives each test its own folder, a known application version and an automatic answer to alerts.
// The alert texts gather in `alerts`; tests that provoke alerts in a loop clear the list before
// each case, so that their counts are per case.
struct ProjectPackage : ::testing::Test {
    QTemporaryDir folder;
    QStringList alerts;
    // Index of the button each alert is answered with.
    int answer = 0;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        registerProjectType();
        // The running version is fixed so that stored versions can be compared with it: against
        // 3.0.9 a package from 3.1.0 counts as newer and one from 3.0.5 does not.
        Bundle::registerMainInfo({ { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.0.9") },
            { QStringLiteral("CFBundleVersion"), QStringLiteral("300") } });
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            // The button is pressed in a later turn of the event loop, not from inside the
            // responder. The index is copied when the alert appears, and with the alert as the
            // timer's context the press is dropped if the alert is destroyed first.
            QTimer::singleShot(0, &alert, [&alert, index = answer] { alert.pressButton(index); });
        });
    }
    void TearDown() override
    {
        // The responder captures this fixture, so it has to be taken out before the fixture is
        // destroyed; the registered version is cleared as well, so that it does not carry over
        // into other tests.
        SkinnedAlert::setTestResponder({});
        Bundle::registerMainInfo({});
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A saved project with two populated rows, as the user leaves it.
    std::shared_ptr<ProjectDocument> savedProject(const QString& name, int highlightsPerRow = 4)
    {
        auto document = std::make_shared<ProjectDocument>();
        populate(*document, highlightsPerRow);
        // A non-fatal check, because the fatal ones of the test library return without a value and
        // cannot be used in a function that returns the document.
        EXPECT_FALSE(saveAs(*document, path(name)).has_value());
        return document;
    }

    static QVariantMap plist(const QString& package)
    {
        // An unreadable file gives an empty map, so a poll that meets a missing settings file
        // simply sees no value and tries again.
        const auto value = PropertyList::readFile(package + QStringLiteral("/project.plist"));
        return value ? value->toMap() : QVariantMap();
    }
    // Replaces the whole settings file. To change one key, a test reads the map with plist, alters
    // it and writes all of it back; keys left out are gone.
    static void writePlist(const QString& package, const QVariantMap& settings)
    {
        QDir().mkpath(package);
        ASSERT_FALSE(PropertyList::writeFile(package + QStringLiteral("/project.plist"), settings).has_value());
    }
    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        // A missing file reads as empty, so the result alone does not tell an empty file from
        // none; tests that care about this look at the file system too.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeBytes(const QString& path, const QByteArray& data)
    {
        // Creates the folders above the file first. Some tests use this to put a folder where the
        // package expects a file: writing "project.plist/inside" makes project.plist a folder,
        // provided the file of that name was removed before.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
};

} // namespace

TEST_F(ProjectPackage, ASavedProjectReopensWithItsModelAndSettings)
{
    ProjectDocument document;
    populate(document, 6);
    // Sorting, variables and the detected sport are set before the first save, so one save has to
    // carry them all. The second variable has no replacement name, to show that an absent value
    // comes back absent and not as an empty text.
    document.setSorting(TimelineSorting::colorDesc);
    document.setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("Home"), QStringLiteral("Ajax")),
        std::make_shared<HighlightVariable>(QStringLiteral("Away"), std::nullopt) });
    document.setDetectedSport(SportDetectorType::Handball, 2, 0.625);
    const QString package = path(QStringLiteral("Match.Qorlproject"));
    ASSERT_FALSE(saveAs(document, package).has_value());

    // The layout and the keys of a first save.
    EXPECT_EQ(document.fileUrl(), package);
    EXPECT_FALSE(document.isDocumentEdited());
    for (const char* folder : { "videos", "images", "titleSlides", "stillFrames", "playlists" })
        EXPECT_TRUE(QFileInfo(package + '/' + folder).isDir()) << folder;
    const QVariantMap settings = plist(package);
    EXPECT_EQ(settings.value("applicationVersion").toString(), appVersionString());
    EXPECT_EQ(settings.value("fileVersion"), QVariant(qint64(1)));
    EXPECT_EQ(settings.value("sorting").toString(), "By colour descending");
    // The type is checked as well as the key, since a position of zero could otherwise be stored
    // as an integer without being noticed.
    EXPECT_EQ(settings.value("currentTime").typeId(), QMetaType::Double);
    EXPECT_EQ(settings.value("variables").toList().size(), 2);
    EXPECT_FALSE(settings.contains("lastLoadedTimeline")) << "a new project has no current timeline yet";
    EXPECT_EQ(settings.value("detectedSport").toString(), "Handball");
    EXPECT_EQ(settings.value("detectedSportVersion"), QVariant(qint64(2)));
    EXPECT_DOUBLE_EQ(settings.value("detectedSportConfidence").toDouble(), 0.625);
    const QJsonObject json = readJson(package + QStringLiteral("/timeline.json"));
    for (const char* key : { "rows", "globalMarkers", "info", "file" })
        EXPECT_TRUE(json.contains(key)) << key;
    // Indented JSON would put line breaks between its members, so the absence of any line break
    // shows the compact form; a line break inside a text value would be escaped.
    EXPECT_FALSE(bytes(package + QStringLiteral("/timeline.json")).contains('\n')) << "compact JSON";

    Opened opened = open(package);
    ASSERT_TRUE(opened.document) << opened.error->localizedDescription().toStdString();
    ASSERT_TRUE(opened.timelineLoaded);
    ProjectDocument& reopened = *opened.document;
    // Compares the whole model at once, as text: rows with their colours, highlights with events
    // and comments, and the markers.
    EXPECT_EQ(describe(*reopened.timeline()), describe(*document.timeline()));
    EXPECT_EQ(reopened.timelineFiles(), QStringList { "timeline" });
    EXPECT_EQ(reopened.currentTimeline(), QString("timeline"));
    EXPECT_EQ(reopened.sorting(), TimelineSorting::colorDesc);
    ASSERT_EQ(reopened.variables().size(), 2u);
    EXPECT_EQ(reopened.variables()[0]->name(), "Home");
    EXPECT_EQ(reopened.variables()[0]->replacementName(), QString("Ajax"));
    EXPECT_EQ(reopened.variables()[1]->replacementName(), std::nullopt);
    EXPECT_EQ(reopened.detectedSport(), SportDetectorType::Handball);
    EXPECT_EQ(reopened.startTime(), std::optional<double>(0.0));
    EXPECT_TRUE(reopened.shouldSave());
    EXPECT_TRUE(reopened.shouldCleanupOnClose());
    EXPECT_FALSE(reopened.isDocumentEdited());
    // The identifier belongs to the document object: opening the package again gives another one,
    // even while the first document still exists.
    EXPECT_NE(reopened.uuid(), document.uuid());

    // Every further save counts on and names the current timeline.
    ASSERT_FALSE(save(reopened).has_value());
    EXPECT_EQ(plist(package).value("fileVersion"), QVariant(qint64(2)));
    EXPECT_EQ(plist(package).value("lastLoadedTimeline").toString(), "timeline");
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();
    reopened.close();
}

TEST_F(ProjectPackage, SettingsRefresh)
{
    ProjectDocument document;
    // Four starting values for four rules: a count that is no integer, a play position, a timeline
    // name that no longer applies, and a key that the refresh does not own. The checks read the
    // settings held in memory.
    document.setSetting("fileVersion", "seven");
    document.setSetting("currentTime", 42.0);
    document.setSetting("lastLoadedTimeline", "gone");
    document.setSetting("highlightschemes", QStringList { "/a.scheme" });

    // With saving off, the refresh still restarts the count at 1 and drops the stale timeline
    // name, but keeps 42.0 as the position.
    document.setShouldSave(false);
    document.storeSettings();
    EXPECT_EQ(document.setting("fileVersion"), QVariant(qint64(1))) << "a value that is no integer starts again";
    EXPECT_EQ(document.setting("currentTime"), QVariant(42.0)) << "no play position while saving is off";
    EXPECT_FALSE(document.shouldSave()) << "restored to what it was";
    EXPECT_FALSE(document.settings().contains("lastLoadedTimeline")) << "no current timeline";
    EXPECT_EQ(document.setting("highlightschemes").toStringList(), QStringList { "/a.scheme" })
        << "keys of other owners stay";

    // The same refresh with saving on: the count goes from 1 to 2, the position becomes the
    // current one, 0.0, in place of 42.0, and the timeline name is written because there is now a
    // current timeline.
    document.setShouldSave(true);
    document.setCurrentTimeline(QStringLiteral("Match"));
    document.storeSettings();
    EXPECT_EQ(document.setting("fileVersion"), QVariant(qint64(2)));
    EXPECT_EQ(document.setting("currentTime"), QVariant(0.0));
    EXPECT_EQ(document.setting("lastLoadedTimeline").toString(), "Match");
}

TEST_F(ProjectPackage, ASaveWritesOnlyTheCurrentTimelineAndLeavesEverythingElse)
{
    auto document = savedProject(QStringLiteral("Keep.Qorlproject"));
    const QString package = document->fileUrl();
    // A valid timeline of the same package that is not the current one. Its bytes must stay
    // exactly as they are, so even a rewrite with equal content in another form would show.
    const QByteArray other = R"({"rows":[],"globalMarkers":[]})";
    writeBytes(package + QStringLiteral("/Other.json"), other);
    writeBytes(package + QStringLiteral("/notes.txt"), "mine");
    writeBytes(package + QStringLiteral("/videos/clip.mp4"), "video");

    // Changes the current timeline, so that the last check can tell that the save really wrote and
    // did not merely leave everything alone.
    document->timeline()->addGlobalMarker(QStringLiteral("Second half"), 2700);
    ASSERT_FALSE(save(*document).has_value());
    EXPECT_EQ(bytes(package + QStringLiteral("/Other.json")), other);
    EXPECT_EQ(bytes(package + QStringLiteral("/notes.txt")), "mine");
    EXPECT_EQ(bytes(package + QStringLiteral("/videos/clip.mp4")), "video");
    EXPECT_TRUE(bytes(package + QStringLiteral("/timeline.json")).contains("Second half"));
}

TEST_F(ProjectPackage, SavesThatMayNotWriteCompleteWithoutError)
{
    // Each case prepares the document in its own way and then names the type to save as. In the
    // third, nothing in the document stands in the way; only the type passed to saveTo differs
    // from the project's.
    struct Case {
        const char* name;
        std::function<void(ProjectDocument&)> arrange;
        QString type;
    };
    const QString project = QString::fromLatin1(ProjectDocument::typeName);
    const std::vector<Case> cases {
        { "saving switched off", [](ProjectDocument& d) { d.setShouldSave(false); }, project },
        { "timeline importing", [](ProjectDocument& d) { d.timeline()->setImporting(true); }, project },
        { "another type", [](ProjectDocument&) {}, QStringLiteral("Qorl Report") },
    };
    for (const Case& c : cases) {
        ProjectDocument document;
        populate(document, 1);
        c.arrange(document);
        const QString package = path(QStringLiteral("%1.Qorlproject").arg(c.name));
        // Needed beside the error: finishSave also returns no error when the completion never
        // comes, so only this flag shows that a save that wrote nothing still reported its end.
        bool completed = false;
        const auto error = finishSave(
            [&](Document::SaveCompletion done) {
                document.saveTo(package, c.type, Document::SaveOperation::saveAs, std::move(done));
            },
            &completed);
        EXPECT_TRUE(completed) << c.name;
        EXPECT_FALSE(error.has_value()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(package)) << c.name;
    }
}

TEST_F(ProjectPackage, AnEditIsAutosavedIntoThePackage)
{
    auto document = savedProject(QStringLiteral("Autosave.Qorlproject"));
    // A short delay, so that the autosave comes within the wait below; no save is asked for after
    // the edit.
    document->setAutosaveDelayMs(20);
    document->undoManager()->setGroupsByEvent(false);
    document->timeline()->addRow(QStringLiteral("Corner"), Qt::green, false);
    ASSERT_TRUE(document->isDocumentEdited());
    const QString timelineFile = document->fileUrl() + QStringLiteral("/timeline.json");
    EXPECT_TRUE(waitUntil([&] { return bytes(timelineFile).contains("Corner"); }));
    // Waited for separately, since the new bytes can be on disk before the document has handled
    // the end of the save and dropped its edited mark.
    EXPECT_TRUE(waitUntil([&] { return !document->isDocumentEdited(); }));
}

TEST_F(ProjectPackage, APackageOfANewerVersionIsOpenedOnlyWhenTheUserAgrees)
{
    struct Case {
        const char* storedVersion;
        int answer; // 0 "Yes", 1 "No"
        bool asks;
        bool opens;
    };
    // Only the two 3.1.0 cases ask, since that is newer than the registered 3.0.9; "unknown" is no
    // readable version and opens without a question. The cases that must not ask carry the answer
    // "No", so an unexpected alert would also make the opening fail.
    for (const Case& c : { Case { "3.1.0 (200)", 1, true, false }, Case { "3.1.0 (200)", 0, true, true },
             Case { "3.0.5 (1)", 1, false, true }, Case { "unknown", 1, false, true } }) {
        // The answer is part of the name because 3.1.0 is tried twice, and each case needs a
        // package of its own.
        const QString package = path(QStringLiteral("Version %1 %2.Qorlproject").arg(c.storedVersion).arg(c.answer));
        {
            auto document = savedProject(QFileInfo(package).fileName(), 1);
            // Closed before its settings file is altered, so that the opening below meets a
            // package no document still holds.
            document->close();
        }
        QVariantMap settings = plist(package);
        settings.insert("applicationVersion", c.storedVersion);
        writePlist(package, settings);
        alerts.clear();
        answer = c.answer;
        Opened opened = open(package);
        EXPECT_EQ(alerts.size(), c.asks ? 1 : 0) << c.storedVersion << " " << alerts.join('|').toStdString();
        if (c.asks) {
            EXPECT_TRUE(alerts.value(0).contains("newer version of Qorl"));
        }
        EXPECT_EQ(opened.document != nullptr, c.opens) << c.storedVersion;
        if (!c.opens) {
            // Saying "No" leaves no document and comes back as an ordinary error with the message
            // for a cancelled operation, not as an empty result without explanation.
            ASSERT_TRUE(opened.error.has_value());
            EXPECT_EQ(opened.error->localizedDescription(), localizedDescription(DocumentError::Cancelled));
        } else {
            EXPECT_TRUE(opened.timelineLoaded);
            opened.document->close();
        }
    }
}

// The cases separate failures that look alike. An empty settings file and one whose root is a list
// count as a corrupt project, while text that is no property list passes on the parser's own
// error. A missing settings file is corrupt too, but that case also shows an alert, which the
// other damaged settings files do not.
TEST_F(ProjectPackage, ReadingFailures)
{
    struct Case {
        const char* name;
        std::function<void(const QString& package)> arrange;
        QString type;
        std::optional<DocumentError> code; // none: the property list's own parse error
        bool alert;
    };
    const QString project = QString::fromLatin1(ProjectDocument::typeName);
    const std::vector<Case> cases {
        { "foreign type", [](const QString& p) { writePlist(p, {}); }, QStringLiteral("Qorl Report"),
            DocumentError::UnknownFileType, true },
        { "plain file", [](const QString& p) { writeBytes(p, "x"); }, project, DocumentError::FileIsNotADirectory,
            false },
        { "no project.plist", [](const QString& p) { writeBytes(p + "/timeline.json", "{}"); }, project,
            DocumentError::ProjectCorrupt, true },
        { "empty project.plist", [](const QString& p) { writeBytes(p + "/project.plist", ""); }, project,
            DocumentError::ProjectCorrupt, false },
        { "not a property list", [](const QString& p) { writeBytes(p + "/project.plist", "<<not a plist"); }, project,
            std::nullopt, false },
        { "root is a list",
            [](const QString& p) {
                // A list is a valid property list, so the parser accepts it; the refusal comes
                // from the rule that the root has to be a map.
                ASSERT_FALSE(PropertyList::writeFile(p + "/project.plist", QVariantList { 1, 2 }).has_value());
            },
            project, DocumentError::ProjectCorrupt, false },
    };
    for (const Case& c : cases) {
        const QString package = path(QStringLiteral("%1.Qorlproject").arg(c.name));
        QDir().mkpath(QFileInfo(package).absolutePath());
        // The plain file case writes a file at the package's own path, so no folder may stand
        // there beforehand.
        if (QString(c.name) != "plain file")
            QDir().mkpath(package);
        c.arrange(package);
        alerts.clear();
        ProjectDocument document;
        // Called on the document directly, without the controller, so that the alert count and
        // wasShown describe the read alone.
        const auto error = document.readFromUrl(package, c.type);
        ASSERT_TRUE(error.has_value()) << c.name;
        if (c.code) {
            // A damaged settings file is named, with its project; other failures say their code's message.
            const QString text = error->localizedDescription();
            EXPECT_TRUE(text == localizedDescription(*c.code)
                || (text.contains("“project.plist”") && text.contains(QFileInfo(package).fileName())))
                << c.name << ": " << text.toStdString();
        } else {
            EXPECT_FALSE(error->localizedDescription().isEmpty()) << c.name;
        }
        EXPECT_EQ(alerts.size(), c.alert ? 1 : 0) << c.name;
        // Shown once, naming the package; the caller learns it was shown.
        EXPECT_EQ(error->wasShown(), c.alert) << c.name;
        if (c.alert) {
            EXPECT_TRUE(alerts.front().contains(QFileInfo(package).fileName())) << c.name;
        }
        // Gives work queued during this case a turn before the next case clears the alerts and
        // counts anew.
        spinEventLoop(0);
    }
}

// --- mended faults

TEST_F(ProjectPackage, ADamagedTimelineFailsTheOpeningWithTheReadersMessageAndLeavesThePackageAlone)
{
    const QString package = path("Damaged.Qorlproject");
    savedProject("Damaged.Qorlproject");
    const QString timeline = TimelineFiles::timelineFilePath(package, QString::fromLatin1(ProjectDocument::defaultTimelineName));
    // Compact JSON ends with the brackets that close its arrays and the root, so cutting the last
    // seven bytes leaves a file that no longer parses.
    writeBytes(timeline, bytes(timeline).chopped(7));
    QMap<QString, QByteArray> before;
    for (QDirIterator it(package, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        before.insert(it.next(), bytes(it.filePath()));
    // Kept for the comparison at the end: an opening that fails must not put the package on the
    // list of recent documents.
    const QStringList recentBefore = DocumentController::shared().recentDocumentUrls();

    std::optional<Error> failure;
    bool done = false;
    DocumentController::shared().openDocument(package, false,
        [&](std::shared_ptr<Document> document, bool, std::optional<Error> error) {
            EXPECT_FALSE(document);
            failure = error;
            done = true;
        });
    // The file is parsed off the main thread: the project is open meanwhile, in its loading state.
    EXPECT_FALSE(done);
    ASSERT_EQ(DocumentController::shared().documents().size(), 1u);
    // A plain pointer to a document that the controller owns. It is used only before the wait,
    // because the failed opening takes the document off the controller's list.
    auto* reading = qobject_cast<ProjectDocument*>(DocumentController::shared().documents().front().get());
    ASSERT_TRUE(reading);
    EXPECT_TRUE(reading->timelineIsLoading());
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(DocumentController::shared().documents().empty());
    // The expected message is taken from the reader itself, run on the same damaged file, so the
    // test checks that the reader's reason gets through and does not depend on its wording.
    const QString expected = TimelineJsonFile::readFile(timeline).error().localizedDescription();
    EXPECT_TRUE(failure->localizedDescription().contains(expected)) << failure->localizedDescription().toStdString();
    // Extra time for anything still queued after the failure; a late write or a late entry in the
    // recent list would show in the comparisons that follow.
    spinEventLoop(200);
    EXPECT_EQ(DocumentController::shared().recentDocumentUrls(), recentBefore);
    QMap<QString, QByteArray> after;
    for (QDirIterator it(package, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        after.insert(it.next(), bytes(it.filePath()));
    EXPECT_EQ(after, before);
}


TEST_F(ProjectPackage, AFailedWriteKeepsThePreviousFilesAndTheDocumentEdited)
{
    auto document = savedProject(QStringLiteral("Blocked.Qorlproject"));
    const QString package = document->fileUrl();
    const QByteArray settingsBefore = bytes(package + QStringLiteral("/project.plist"));
    // A folder where the timeline file goes: it cannot be replaced, and the settings, written after it, stay.
    QFile::remove(package + QStringLiteral("/timeline.json"));
    writeBytes(package + QStringLiteral("/timeline.json/inside"), "x");

    document->undoManager()->setGroupsByEvent(false);
    document->timeline()->addRow(QStringLiteral("Corner"), Qt::green, false);
    // The save fails at the timeline, the first of the two files, so the settings with their count
    // must still be byte for byte those of the last whole save.
    const auto error = save(*document);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->localizedDescription().contains("timeline.json"));
    // The new row is not on disk, so the document has to go on counting as edited; otherwise it
    // could be closed as if the row had been saved.
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(bytes(package + QStringLiteral("/project.plist")), settingsBefore);
    // The file inside the blocking folder still being there shows that the failed save did not
    // clear the folder away to make room.
    EXPECT_TRUE(QFileInfo(package + QStringLiteral("/timeline.json/inside")).isFile());
    // One alert for the one failed save: the writer's (the save action does not repeat it).
    EXPECT_EQ(alerts.size(), 1);
}

TEST_F(ProjectPackage, ASaveCutShortBeforeItsSettingsLeavesATimelineAGenerationAheadThatTheReaderTakes)
{
    auto document = savedProject(QStringLiteral("Behind.Qorlproject"));
    const QString package = document->fileUrl();
    // Reads the save count from both files, settings first. A missing count reads as 0 in the
    // settings but as -1 in the timeline, so two missing counts cannot pass as equal.
    const auto generations = [&] {
        const QJsonObject timeline = readJson(package + QStringLiteral("/timeline.json"));
        return std::pair { plist(package).value("fileVersion").toLongLong(),
            timeline.value("file").toArray().first().toObject().value("fileVersion").toInteger(-1) };
    };
    const auto [settings, timeline] = generations();
    EXPECT_EQ(timeline, settings) << "a whole save: both carry its generation";

    // The settings cannot be replaced: the timeline is written, one generation ahead.
    const QByteArray settingsBefore = bytes(package + QStringLiteral("/project.plist"));
    QFile::remove(package + QStringLiteral("/project.plist"));
    // The timeline, written first, goes through, and the settings fail because a folder stands in
    // their place. Together with the old settings restored below, this gives the state of a save
    // that stopped between its two files.
    writeBytes(package + QStringLiteral("/project.plist/inside"), "x");
    document->timeline()->addRow(QStringLiteral("Corner"), Qt::green, false);
    ASSERT_TRUE(save(*document).has_value());
    document->close();
    // The document is closed and released before the old settings are put back, so what follows is
    // read from disk by a new document.
    document.reset();
    QDir(package + QStringLiteral("/project.plist")).removeRecursively();
    writeBytes(package + QStringLiteral("/project.plist"), settingsBefore);
    // The first save gave both files the count 1; now the settings say 1 and the timeline says 2.
    EXPECT_EQ(generations(), std::pair(settings, settings + 1));

    // Reopened, the newer timeline is the project's, and the next save goes past both generations.
    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(opened.timelineLoaded);
    EXPECT_TRUE(opened.document->timeline()->rowNamed(QStringLiteral("Corner")));
    opened.document->timeline()->addRow(QStringLiteral("Wing"), Qt::blue, false);
    ASSERT_FALSE(save(*opened.document).has_value());
    // Counting on from the settings alone would give 2 again, the number the unfinished save
    // already used. The next save goes on from the higher count, so both files now say 3.
    EXPECT_EQ(generations(), std::pair(settings + 2, settings + 2));
    opened.document->close();
    alerts.clear();
}

TEST_F(ProjectPackage, SaveAsWritesTheWholePackageBeforeItTakesTheTargetsPlace)
{
    auto document = savedProject(QStringLiteral("Source.Qorlproject"));
    const QString source = document->fileUrl();
    // One file in each folder a package holds, and a second timeline beside them. Each file
    // contains its own relative path, so a file that is missing, empty or swapped with another
    // shows in the comparison.
    const QStringList carried { "videos/clip.mp4", "playlists/playlist-1700000000.Qorlplaylist", "images/i.png",
        "stillFrames/s.png", "titleSlides/t.png", "Other.json" };
    for (const QString& entry : carried)
        writeBytes(source + '/' + entry, entry.toUtf8());
    const QString target = path(QStringLiteral("Target.Qorlproject"));
    // The target already exists as a folder with one file of its own, so the save has to replace
    // it as a whole; merging into it would leave old.txt behind.
    writeBytes(target + QStringLiteral("/old.txt"), "old");

    ASSERT_FALSE(saveAs(*document, target).has_value());
    EXPECT_EQ(document->fileUrl(), target);
    for (const QString& entry : carried) {
        EXPECT_EQ(bytes(target + '/' + entry), entry.toUtf8()) << entry.toStdString();
        EXPECT_EQ(bytes(source + '/' + entry), entry.toUtf8()) << "the source stays: " << entry.toStdString();
    }
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/project.plist")).isFile());
    // The same timeline, a save (a generation) later.
    for (const char* key : { "rows", "globalMarkers" })
        EXPECT_EQ(readJson(target + QStringLiteral("/timeline.json")).value(key),
            readJson(source + QStringLiteral("/timeline.json")).value(key));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/old.txt"))) << "the old item was replaced";
    // Hidden entries are listed as well, so a working copy under a name that starts with a dot
    // would also be found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        (QStringList { "Source.Qorlproject", "Target.Qorlproject" }))
        << "no half-built or replaced package is left beside them";

    // Onto the package itself, or into it: refused, each with its reason, and nothing changes.
    const std::pair<QString, QString> refusals[] = {
        { target, "The project can not be saved as “Target.Qorlproject” because that is the project itself." },
        { target + QStringLiteral("/videos/Inner.Qorlproject"),
            "The project can not be saved as “Inner.Qorlproject” inside its own folder “Target.Qorlproject”." },
    };
    // After the first save the document lives at the target, so both refused paths are judged
    // against that place. Replacing itself would remove the files the copy is made from, and a
    // copy inside its own videos folder would have to contain itself.
    for (const auto& [refused, reason] : refusals) {
        const auto error = saveAs(*document, refused);
        ASSERT_TRUE(error.has_value()) << refused.toStdString();
        EXPECT_EQ(error->localizedDescription(), reason);
        EXPECT_EQ(document->fileUrl(), target);
        EXPECT_TRUE(QFileInfo(target + QStringLiteral("/videos/clip.mp4")).isFile());
    }
}

// The window's Save As can come before an opened project's first timeline has loaded (a large timeline, a busy
// machine): the copy is written once it has, and a damaged timeline says so, where the copy was once left unwritten
// without a word.
TEST_F(ProjectPackage, ACopyAskedForWhileTheFirstTimelineLoadsIsWrittenOnceItHasLoaded)
{
    const QString source = path(QStringLiteral("Source.Qorlproject"));
    QString timeline;
    {
        auto saved = savedProject(QStringLiteral("Source.Qorlproject"));
        // The text is taken while the model is at hand and compared later with the copy, which is
        // read from disk by another document.
        timeline = describe(*saved->timeline());
        saved->close();
    }
    const QString type = QString::fromLatin1(ProjectDocument::typeName);
    // The whole file goes first: the damaged case cuts the source's timeline in place, and it is
    // not restored afterwards.
    for (const bool damaged : { false, true }) {
        SCOPED_TRACE(damaged ? "damaged timeline" : "whole timeline");
        if (damaged) {
            const QByteArray whole = bytes(source + QStringLiteral("/timeline.json"));
            writeBytes(source + QStringLiteral("/timeline.json"), whole.chopped(7));
        }
        auto reading = std::make_shared<ProjectDocument>();
        // Returns with the timeline still to be read. No turn of the event loop may come between
        // this call and the save request, or the load could end first and the test would lose its
        // point.
        reading->readFromUrlInBackground(source, type, [](const std::optional<Error>&) {});
        ASSERT_TRUE(reading->firstTimelineLoading());
        const QString copy = path(damaged ? QStringLiteral("Damaged copy.Qorlproject") : QStringLiteral("Copy.Qorlproject"));
        bool completed = false;
        const auto error = finishSave(
            [&](Document::SaveCompletion done) {
                // Asked for while the load is still running, so the completion has to wait for the
                // load to end, well or badly; finishSave turns the event loop, which lets both go
                // on.
                reading->saveTo(copy, type, Document::SaveOperation::saveAs, std::move(done));
            },
            &completed);
        ASSERT_TRUE(completed);
        if (damaged) {
            // The damaged timeline ends the read, and the waiting save gets an error that names
            // the project. The copy must not exist at all, since an empty or partial one could be
            // taken for a good project.
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->localizedDescription(),
                "The project “Source” could not be saved because it was closed before its timeline was read.");
            EXPECT_FALSE(QFileInfo::exists(copy));
        } else {
            ASSERT_FALSE(error.has_value()) << error->localizedDescription().toStdString();
            // The document moves to the copy once it is written, as after any Save As.
            EXPECT_EQ(reading->fileUrl(), copy);
            const Opened opened = open(copy);
            ASSERT_TRUE(opened.document && opened.timelineLoaded);
            EXPECT_EQ(describe(*opened.document->timeline()), timeline);
            opened.document->close();
        }
        // A failed load can already have started closing the document, so it is closed here only
        // when that has not happened.
        if (!reading->isClosing())
            reading->close();
        spinEventLoop(10);
    }
}

TEST_F(ProjectPackage, AnEditMadeWhileASaveRunsKeepsTheDocumentEdited)
{
    // Ten thousand highlights in the two rows make the write long enough for the edit below to
    // fall within it.
    auto document = savedProject(QStringLiteral("Busy.Qorlproject"), 5000);
    UndoManager& undo = *document->undoManager();
    // Each added row has to be an undo step of its own: the single undo below must take back
    // "Later edit" and leave "Saved edit", the state that was written.
    undo.setGroupsByEvent(false);
    document->timeline()->addRow(QStringLiteral("Saved edit"), Qt::green, false);

    bool done = false;
    document->saveDocument([&](const std::optional<Error>&) { done = true; });
    // The snapshot is taken on the next turn of the main loop; the write then runs on its queue, and this edit
    // comes meanwhile.
    QCoreApplication::processEvents();
    // Fatal on purpose: if the save had already ended, the next edit would come after it and the
    // rest would prove nothing about an edit during a save.
    ASSERT_FALSE(done);
    document->timeline()->addRow(QStringLiteral("Later edit"), Qt::yellow, false);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // The end of the save may clear the edited mark only for what it wrote; the row added
    // meanwhile is in the model but not in the file.
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_FALSE(bytes(document->fileUrl() + QStringLiteral("/timeline.json")).contains("Later edit"));
    undo.undo();
    EXPECT_FALSE(document->isDocumentEdited()) << "undoing the later edit comes back to what is on disk";
}

// Edits of every kind made after the save was asked for, while its write runs: the file holds exactly the timeline of
// the moment it was asked for.
TEST_F(ProjectPackage, ASaveHoldsTheTimelineOfTheMomentItWasAskedFor)
{
    auto document = savedProject(QStringLiteral("Moment.Qorlproject"), 5000);
    document->undoManager()->setGroupsByEvent(false);
    const auto& row = document->timeline()->storedRows().front();
    // The highlight at index 7 is among those populate gives no comment, since 7 is not divisible
    // by 5. It gets one before the save and is removed during it, so the file must still hold both
    // the highlight and the comment.
    row->highlights()[7]->editComment(QStringLiteral("Saved comment"));
    // Taken before the save is requested, as the reference for the file. The later edits change
    // the live objects, so a write that read those would give other rows.
    const QJsonObject asked = TimelineJsonFile::exportJSON(*document->timeline(), false, false);

    bool done = false;
    document->saveDocument([&](const std::optional<Error>&) { done = true; });
    QCoreApplication::processEvents();
    ASSERT_FALSE(done);
    // Times stored as a drag stores them, a comment, an event, a new highlight, a removed one, a new row.
    const auto first = row->highlights().front();
    first->storeStart(first->start() + 0.5);
    first->storeEnd(first->end() + 0.5);
    // Storing the two times does not tell the row, so it is told once, after both are in place.
    row->highlightTimesChanged();
    first->editComment(QStringLiteral("Later comment"));
    first->addEvent(QStringLiteral("Later event"));
    row->addHighlight(std::make_shared<Highlight>(row, 90000, 90010), { .quiet = true, .plain = true });
    const auto removed = row->highlights()[7];
    row->removeHighlight(removed, { .quiet = true });
    document->timeline()->addRow(QStringLiteral("Later row"), Qt::yellow, false);
    ASSERT_TRUE(waitUntil([&] { return done; }));

    const QJsonObject saved
        = QJsonDocument::fromJson(bytes(document->fileUrl() + QStringLiteral("/timeline.json"))).object();
    // Rows and markers are compared by content, as parsed values, so the order of keys in the file
    // does not matter.
    EXPECT_EQ(saved.value("rows"), asked.value("rows"));
    EXPECT_EQ(saved.value("globalMarkers"), asked.value("globalMarkers"));
    EXPECT_TRUE(document->isDocumentEdited());
}

// Saves one after the other, with edits the change signal does not announce before and after each is asked for
// (times and comments stored directly, events renamed and moved in place, a highlight listed directly): though each
// save copies again only what changed since the one before, each file holds exactly the timeline of its moment.
TEST_F(ProjectPackage, SavesOneAfterTheOtherEachHoldTheirMoment)
{
    auto document = savedProject(QStringLiteral("Rounds.Qorlproject"), 3000);
    document->undoManager()->setGroupsByEvent(false);
    const auto& shot = document->timeline()->storedRows().front();
    const auto& goal = document->timeline()->storedRows().back();
    // Edits that go straight into the objects, made at one place in both rows. They have to be
    // found without the help of a change signal: a save that reused its earlier copy of such a
    // highlight would write old times, names or comments.
    const auto unannounced = [&](int round, int place) {
        const auto& highlight = shot->highlights()[static_cast<std::size_t>(place)];
        highlight->storeStart(highlight->start() + 0.25);
        highlight->storeComment(QStringLiteral("round %1 at %2").arg(round).arg(place));
        highlight->events().front()->setName(QStringLiteral("Renamed %1").arg(round));
        // Every third highlight holds a timed event, the last of its list.
        const auto& timed = goal->highlights()[static_cast<std::size_t>(place / 3 * 3)]->events().back();
        timed->setTime(*timed->time() + 0.5);
        // Goes around addHighlight, so the row's list grows without the usual path. The start
        // depends on round and place: round 1 at place 101 gives 50111.
        goal->mutableHighlights().push_back(
            std::make_shared<Highlight>(goal, 50000.0 + round * 10 + place, 50001.0 + round * 10 + place));
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Edits made before the request belong in this round's file, so the reference below is
        // taken after them.
        unannounced(round, 100 + round);
        const QJsonObject asked = TimelineJsonFile::exportJSON(*document->timeline(), false, false);
        bool done = false;
        document->saveDocument([&](const std::optional<Error>&) { done = true; });
        // One turn lets the save take its picture of the timeline, and the edits that follow must
        // stay out of this file.
        QCoreApplication::processEvents();
        // First a place this save has not just seen changed, then the very place edited before the
        // request. The second would show a copy that still shares objects with the live timeline.
        // Neither belongs in this round's file, but both must be in the next one.
        unannounced(round, 2000 + round);
        unannounced(round, 100 + round);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        const QJsonObject saved
            = QJsonDocument::fromJson(bytes(document->fileUrl() + QStringLiteral("/timeline.json"))).object();
        EXPECT_EQ(saved.value("rows"), asked.value("rows"));
    }
}

TEST_F(ProjectPackage, TimelineNamesNeverLeadOutsideThePackage)
{
    auto document = savedProject(QStringLiteral("Inside.Qorlproject"));
    const QString package = document->fileUrl();
    // Two steps up from the package lead past the temporary folder into its parent, so a name
    // joined to the path unchecked would create Escaped.json there.
    document->setCurrentTimeline(QStringLiteral("../../Escaped"));
    document->timeline()->addGlobalMarker(QStringLiteral("Inside"), 1);
    ASSERT_FALSE(save(*document).has_value());
    // Walks the whole temporary folder, hidden files included. The parent lies outside this walk,
    // which is why it gets a check of its own below.
    QDirIterator everything(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (everything.hasNext())
        EXPECT_TRUE(everything.next().startsWith(package + '/')) << everything.filePath().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder.path()).absolutePath() + QStringLiteral("/Escaped.json")));

    // A settings file naming a timeline outside the package opens one of the package's own.
    QVariantMap settings = plist(package);
    // The same rule when reading: a name from the settings that points outside is not followed,
    // and the package's default timeline is opened in its place.
    settings.insert("lastLoadedTimeline", "../Inside");
    writePlist(package, settings);
    document->close();
    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.document->currentTimeline(), QString("timeline"));
    opened.document->close();
}

TEST_F(ProjectPackage, APackageWithoutTimelineFileOpensEmptyAndReopens)
{
    const QString package = path(QStringLiteral("Bare.Qorlproject"));
    // The package holds nothing but a settings file with one key, so the sorting read back must
    // come from there, and all else from defaults.
    writePlist(package, { { "sorting", "By name ascending" } });
    // The second round shows that the first left the package as it was. The default timeline is
    // listed by name although it has no file yet, and the file must still be missing after each
    // opening.
    for (int opening = 0; opening < 2; ++opening) {
        Opened opened = open(package);
        ASSERT_TRUE(opened.document) << opening;
        EXPECT_TRUE(opened.timelineLoaded) << opening;
        EXPECT_EQ(opened.document->timelineFiles(), QStringList { "timeline" });
        EXPECT_TRUE(opened.document->timeline()->storedRows().empty());
        EXPECT_EQ(opened.document->sorting(), TimelineSorting::nameAsc);
        EXPECT_FALSE(QFileInfo::exists(package + QStringLiteral("/timeline.json"))) << "opening writes nothing";
        opened.document->close();
    }
}

TEST_F(ProjectPackage, VariablesAreReadWithTheAllowListAndBadOnesSkipped)
{
    // Wraps an object as the settings store a variable: one archive in its own data item. This
    // allows sound entries and bad ones to stand side by side in one list.
    const auto archive = [](std::shared_ptr<KeyedCoding> object) {
        return *KeyedArchiver::archivedData(KeyedCoding::toVariant(std::move(object)));
    };
    const QString package = path(QStringLiteral("Variables.Qorlproject"));
    // Five entries, of which the second to fourth are bad in different ways: a class that is not
    // accepted, bytes that are no archive, and a text in place of data. Each is skipped alone, so
    // the first and the last come through in their order.
    writePlist(package,
        { { "variables",
            QVariantList { archive(std::make_shared<HighlightVariable>("Home", QString("Ajax"))),
                archive(std::make_shared<RogueClass>()), QByteArray("not an archive"), QString("not data"),
                archive(std::make_shared<HighlightVariable>("Away", std::nullopt)) } } });
    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    const auto& variables = opened.document->variables();
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(variables[0]->name(), "Home");
    EXPECT_EQ(variables[1]->name(), "Away");
    opened.document->close();
}

TEST_F(ProjectPackage, MergingVariablesReplacesByNameAppendsNewOnesAndSaves)
{
    auto document = savedProject(QStringLiteral("Merge.Qorlproject"));
    document->setVariables({ std::make_shared<HighlightVariable>("Home", QString("Ajax")) });
    // One of each kind: "Home" exists and gets the new replacement in its old place, "Away" is new
    // and goes to the end, and "Referee", which is new but has no replacement name, is not taken
    // over. Three variables come in and two are left.
    document->mergeVariables({ std::make_shared<HighlightVariable>("Home", QString("PSV")),
        std::make_shared<HighlightVariable>("Away", QString("Feyenoord")),
        std::make_shared<HighlightVariable>("Referee", std::nullopt) });
    ASSERT_EQ(document->variables().size(), 2u);
    EXPECT_EQ(document->variables()[0]->replacementName(), QString("PSV"));
    EXPECT_EQ(document->variables()[1]->name(), "Away");
    // No save is asked for here: the merge starts one itself, which shows as the count going from
    // 1 to 2.
    EXPECT_TRUE(waitUntil([&] { return plist(document->fileUrl()).value("fileVersion") == QVariant(qint64(2)); }));
}

TEST_F(ProjectPackage, TypedCreationAcceptsOnlyTheProjectType)
{
    // The names are written out and not taken from the constant, so a change to the text by which
    // projects are known would show here.
    EXPECT_TRUE(ProjectDocument::create(QStringLiteral("Qorl Project")).hasValue());
    const auto refused = ProjectDocument::create(QStringLiteral("Qorl Report"));
    ASSERT_FALSE(refused.hasValue());
    EXPECT_EQ(refused.error().code(), DocumentError::UnknownFileType);
}

TEST_F(ProjectPackage, TheHandWrittenSamplePackageReadsAndSwitchesTimelines)
{
    const QString fixture = fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject");
    const QString package = path(QStringLiteral("Sample.Qorlproject"));
    QDir().mkpath(package);
    // The sample is copied because the test saves into the package, and the fixture has to stay as
    // it is for the next run.
    for (const QString& entry : QDir(fixture).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(fixture + '/' + entry, package + '/' + entry));

    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(opened.timelineLoaded);
    ProjectDocument& document = *opened.document;
    EXPECT_EQ(document.timelineFiles(), (QStringList { "Match", "Training" }));
    EXPECT_EQ(document.currentTimeline(), QString("Match"));
    // Each highlight reads as start, end, events and comment: 12.5-20 holds "Shot" without a time
    // and "Pass" at 14. One without a comment ends in a space, which the expected text has to
    // keep.
    EXPECT_EQ(describe(*document.timeline()),
        QStringList({ "row Attack #e8432d", "  12.5-20 [Shot,Pass@14] Fast break", "  40-47.25 [] ",
                        "row Defence #2d7be8", "  30-35 [Tackle@31.5] ", "marker Kick-off 2" })
            .join('\n'));
    EXPECT_EQ(document.sorting(), TimelineSorting::colorDesc);
    EXPECT_EQ(document.startTime(), std::optional<double>(12.5));
    EXPECT_EQ(document.detectedSport(), SportDetectorType::Soccer);
    EXPECT_EQ(document.detectedSportVersion(), 2);
    EXPECT_TRUE(document.variables().empty()) << "the data item is no archive";
    EXPECT_FALSE(document.isDocumentEdited());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join('\n').toStdString();

    // Another timeline: the current one is saved first, the other read in, and the settings name it.
    const QJsonObject matchBefore = readJson(package + QStringLiteral("/Match.json"));
    bool switched = false;
    bool loaded = false;
    // Reports through a callback, so the flag for being called and the flag for success are
    // separate; a switch that fails is told apart from one that never ends.
    TimelineFiles::loadTimeline(document, QStringLiteral("Training"), true, false, [&](bool ok) {
        switched = true;
        loaded = ok;
    });
    ASSERT_TRUE(waitUntil([&] { return switched; }));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(document.currentTimeline(), QString("Training"));
    EXPECT_EQ(describe(*document.timeline()), QStringLiteral("row Drill #3cb371\n  1-4 [Sprint] "));
    // Only the rows are compared, since the save before the switch may renew other parts of the
    // file, such as its count.
    EXPECT_EQ(readJson(package + QStringLiteral("/Match.json")).value("rows"), matchBefore.value("rows"));
    // The settings that name the new timeline are written by a save of their own, which can end
    // after the switch has reported, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return plist(package).value("lastLoadedTimeline") == QVariant("Training"); }));
    EXPECT_EQ(plist(package).value("fileVersion").toLongLong(), 9) << "the save before and the save after";
    document.close();
}

TEST_F(ProjectPackage, ADuplicateIsAnUntitledCopyWhoseFirstSaveCarriesThePackage)
{
    ProjectDocument untitled;
    std::optional<Expected<std::shared_ptr<Document>>> refused;
    // The refusal comes before the call returns, so it can be checked without turning the event
    // loop.
    untitled.duplicate([&](const Expected<std::shared_ptr<Document>>& copy) { refused = copy; });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->hasValue()) << "nothing to copy without a file";

    auto document = savedProject(QStringLiteral("Original.Qorlproject"));
    writeBytes(document->fileUrl() + QStringLiteral("/videos/clip.mp4"), "video");
    std::optional<Expected<std::shared_ptr<Document>>> duplicated;
    // Whether the copy was handed over before its timeline was read: a small timeline can be read by the time the
    // test looks again, so this is taken as the copy arrives.
    bool readWhenHandedOver = true;
    document->duplicate([&](const Expected<std::shared_ptr<Document>>& copy) {
        duplicated = copy;
        // The edited mark serves as the sign here: it is still off when the copy is handed over
        // and on once the copy's timeline has been read.
        readWhenHandedOver = copy && (*copy)->isDocumentEdited();
    });
    EXPECT_FALSE(duplicated) << "the package is copied on a worker";
    ASSERT_TRUE(waitUntil([&] { return duplicated.has_value(); }));
    ASSERT_TRUE(duplicated->hasValue()) << duplicated->error().localizedDescription().toStdString();
    auto copy = std::static_pointer_cast<ProjectDocument>(**duplicated);
    EXPECT_FALSE(readWhenHandedOver) << "its timeline is read off the main thread, as an open reads it";
    // Saving stays off for the copy until its timeline is in, so this wait has to come before the
    // model is compared or the copy is saved.
    ASSERT_TRUE(waitUntil([&] { return copy->shouldSave(); })) << "its timeline loaded";
    // The copy has no file of its own and counts as edited, so it is clear that it is still to be
    // saved; its name comes from the original.
    EXPECT_TRUE(copy->fileUrl().isEmpty());
    EXPECT_EQ(copy->displayName(), "Original copy");
    EXPECT_TRUE(copy->isDocumentEdited());
    EXPECT_EQ(describe(*copy->timeline()), describe(*document->timeline()));

    const QString target = path(QStringLiteral("Copy.Qorlproject"));
    ASSERT_FALSE(saveAs(*copy, target).has_value());
    // The video was never part of the model, so it can reach the new package only if the first
    // save carries over the copied package's files.
    EXPECT_EQ(bytes(target + QStringLiteral("/videos/clip.mp4")), "video");
    EXPECT_EQ(readJson(target + QStringLiteral("/timeline.json")).value("rows"),
        readJson(document->fileUrl() + QStringLiteral("/timeline.json")).value("rows"));
    copy->close();
}

TEST_F(ProjectPackage, RevertingReadsTheTimelineOffTheMainThreadAndGivesBackWhatTheFileHolds)
{
    auto document = savedProject(QStringLiteral("Revert.Qorlproject"), 6);
    const QString stored = describe(*document->timeline());
    // A weak reference, so that the test does not itself keep the old highlight alive. The inner
    // scope serves the same end, as it lets go of the row that holds the highlight.
    std::weak_ptr<Highlight> before;
    {
        const auto row = document->timeline()->storedRows().front();
        // Makes the model differ from the file, and the check after the scope confirms it; without
        // a difference, a revert that did nothing would pass.
        row->addHighlight(std::make_shared<Highlight>(row, 500, 510), { .quiet = true, .plain = true });
        before = row->highlights().front();
    }
    ASSERT_NE(describe(*document->timeline()), stored);

    // Two layers: the outer one tells whether the completion came, the inner one whether it
    // carried an error. A single layer could not tell "not yet" from "ended well".
    std::optional<std::optional<Error>> ended;
    document->revertToContentsOfUrl(document->fileUrl(), QString::fromLatin1(ProjectDocument::typeName),
        [&](const std::optional<Error>& error) { ended = error; });
    EXPECT_TRUE(document->timelineIsLoading()) << "the timeline file is read on a worker";
    EXPECT_FALSE(ended) << "the read ends in a later turn of the main loop";
    // Waits for the completion and also for the end of the loading state, since the model can be
    // compared only when both are past.
    ASSERT_TRUE(waitUntil([&] { return ended && !document->timelineIsLoading(); }));
    EXPECT_FALSE(ended->has_value());
    EXPECT_EQ(describe(*document->timeline()), stored);
    EXPECT_TRUE(before.expired()) << "the highlights it held before are let go once the file's are in";
    document->close();
}

// Save As onto a project another Quorlane has open refuses, where it put that package in the Trash under its
// analyst; a lock that is no longer renewed is nobody's and the package is replaced as any other.
TEST_F(ProjectPackage, SaveAsDoesNotReplaceAProjectOpenElsewhere)
{
    const QString held = path(QStringLiteral("Held.Qorlproject"));
    // Closed at once, so that no document of this test holds the package when the lock of another
    // holder is written into it.
    savedProject(QStringLiteral("Held.Qorlproject"))->close();
    const QByteArray timeline = textOfFile(held + QStringLiteral("/timeline.json")).toUtf8();
    // Writes a lock as another running copy would leave it. Only the time of the last renewal
    // varies; the holder and the start, an hour ago, stay the same, so the renewal alone decides
    // between the two outcomes below.
    const auto lock = [&](int renewedSecondsAgo) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QJsonObject holder { { "pid", 4711 }, { "host", "studio-2" }, { "user", "anna" }, { "path", held },
            { "since", now.addSecs(-3600).toString(Qt::ISODate) },
            { "renewed", now.addSecs(-renewedSecondsAgo).toString(Qt::ISODate) } };
        ASSERT_TRUE(writeTestFile(held + QStringLiteral("/.quorlane-lock"), QJsonDocument(holder).toJson()));
    };
    // Renewed a minute ago, so the lock counts as held: the save is refused, the message names the
    // holder's machine, and the timeline stays as it was.
    lock(60);
    ProjectDocument copy;
    // One highlight per row against four in the held project, so the two timeline files differ and
    // the last check can tell that the package was replaced.
    populate(copy, 1);
    const std::optional<Error> refused = saveAs(copy, held);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->localizedDescription().contains("open in Quorlane")) << refused->localizedDescription().toStdString();
    EXPECT_TRUE(refused->localizedDescription().contains("studio-2")) << refused->localizedDescription().toStdString();
    EXPECT_EQ(textOfFile(held + QStringLiteral("/timeline.json")).toUtf8(), timeline);

    // Renewed an hour ago, the same lock no longer counts. The limit lies somewhere between the
    // two values used here, and the test does not fix it more closely.
    lock(3600);
    EXPECT_FALSE(saveAs(copy, held).has_value());
    EXPECT_NE(textOfFile(held + QStringLiteral("/timeline.json")).toUtf8(), timeline);
    copy.close();
}
