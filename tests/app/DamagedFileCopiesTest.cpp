// A playlist or report read in part is rewritten by its next save without what was left out: before that, its file
// as it was is kept beside it under a name no document is read by, and the open alert counts what was left out and
// names the copy. One read whole keeps no copy.

#include "playlist/Playlist.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "tests/app/OpenedDocumentsFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs each kind of document through the same steps twice, once damaged and once whole: make it on
// disk, remember the bytes of the file a save rewrites, open it through the fixture's controller,
// edit, save, close. The table in the test supplies what differs between kinds, while the loop
// does the steps and the checks. The remembered bytes are the measure throughout: the rewritten
// file must come to differ from them, and a copy must equal them. The whole run is the control,
// with no alert and no copy.
struct DamagedFileCopies : OpenedDocumentsFixture {
    // A file that cannot be opened gives an empty array, the same as an empty file. The test
    // therefore insists that the original is not empty, or a missing copy would compare equal to
    // it.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Every entry of `folder` whose name holds "damaged-copy".
    static QStringList copiesIn(const QString& folder)
    {
        // Hidden and system entries and folders count too, so a copy left in another form would
        // still be found.
        return QDir(folder).entryList({ "*damaged-copy*" }, QDir::AllEntries | QDir::Hidden | QDir::System);
    }
};

const QByteArray wholeClip = R"({"name": "Whole", "type": 0, "start": 1, "end": 4})";
// It has no "end", which makes it the item left out; its name is what the alert gives in brackets.
const QByteArray damagedClip = R"({"name": "Corner", "type": 0, "start": 1})";

QByteArray playlistRecord(bool damaged)
{
    return R"({"name": "Clips", "highlights": [)" + wholeClip + (damaged ? ", " + damagedClip : QByteArray()) + "]}";
}

} // namespace

TEST_F(DamagedFileCopies, aPlaylistOrReportReadInPartKeepsItsFileBeforeTheNextSave)
{
    // `make` returns a value, so gtest's ASSERT macros cannot be used in it. In `edit` a failed
    // ASSERT leaves only the lambda, and the loop still goes on to the save.
    struct Case {
        const char* name;
        // Makes the document in `folder`; answers what to open and the file a save rewrites.
        std::function<std::pair<QString, QString>(const QString& folder, bool damaged)> make;
        const char* copyName; // beside the rewritten file
        const char* said; // in the alert, with the copy's name
        // An edit of the opened document, saved.
        std::function<void(Document&)> edit;
    };
    const Case cases[] = {
        { "a stand-alone playlist",
            [](const QString& folder, bool damaged) {
                const QString package = QDir(folder).filePath("Clips.Qorlstandaloneplaylist");
                QDir().mkpath(package);
                const QString record = QDir(package).filePath("playlist.json");
                writeTestFile(record, playlistRecord(damaged));
                return std::pair(package, record);
            },
            "playlist.damaged-copy", "1 item (Corner)",
            [](Document& document) {
                auto* playlist = qobject_cast<PlaylistDocument*>(&document);
                ASSERT_TRUE(playlist);
                ASSERT_TRUE(waitUntil([&] { return playlist->playlist() && !playlist->playlist()->isLoading(); }));
                playlist->playlist()->setName("Renamed");
            } },
        { "a project's playlist",
            [this](const QString& folder, bool damaged) {
                // Named after the run's numbered folder, so the two runs get separate projects:
                // "3.Qorlproject" damaged, "4.Qorlproject" whole.
                const QString project = sampleProject(QDir(folder).dirName() + ".Qorlproject");
                QDir().mkpath(QDir(project).filePath("playlists"));
                const QString record = QDir(project).filePath("playlists/Attack.Qorlplaylist");
                writeTestFile(record, playlistRecord(damaged));
                return std::pair(project, record);
            },
            "Attack.damaged-copy", "1 item (Corner)",
            [](Document& document) {
                auto* project = qobject_cast<ProjectDocument*>(&document);
                ASSERT_TRUE(project);
                ASSERT_TRUE(waitUntil([&] { return project->playlists().size() == 1; }, 60000));
                // One clip is left in either run, so sorting moves nothing. The wait after the
                // save relies on the written record differing in bytes from the handwritten one.
                project->playlists().front()->sortItems("name", 1);
            } },
        { "a report with an item of an unknown kind",
            [](const QString& folder, bool damaged) {
                const QString report = QDir(folder).filePath("Report.Qorlreport");
                const QString fixture = damaged ? "AllKinds" : "EveryBlock";
                QFile::copy(fixturesDir() + "/reports/" + fixture + ".Qorlreport", report);
                // QFile::copy carries the fixture's permissions over, and a read-only fixture
                // would otherwise give a report that cannot be written.
                QFile::setPermissions(report, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                // A report is a single file, so the path opened is also the path rewritten, and
                // its copy lands in the run's own folder.
                return std::pair(report, report);
            },
            "Report.Qorlreport.damaged-copy", "1 item",
            [](Document& document) {
                auto* report = qobject_cast<ReportDocument*>(&document);
                ASSERT_TRUE(report);
                const auto items = report->report()->reportItems();
                ASSERT_FALSE(items.empty());
                report->report()->removeItemWithUndo("Delete", items.front());
            } },
    };
    int number = 0;
    for (const Case& c : cases) {
        for (const bool damaged : { true, false }) {
            SCOPED_TRACE(std::string(c.name) + (damaged ? ", damaged" : ", whole"));
            // Counts on across cases, giving folders 1 to 6, so no run finds a copy left by
            // another.
            const QString folder = QDir(temporary.path()).filePath(QString::number(++number));
            ASSERT_TRUE(QDir().mkpath(folder));
            // Named apart, as a lambda below reads the rewritten file's path.
            const std::pair<QString, QString> made = c.make(folder, damaged);
            const QString& document = made.first;
            const QString& rewritten = made.second;
            // Read before opening, as the save replaces these bytes.
            const QByteArray original = contents(rewritten);
            ASSERT_FALSE(original.isEmpty());

            AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
            controller->openDocumentsAndShow({ document });
            ASSERT_TRUE(waitUntil([&] { return controller->documents().size() == 1; }));
            const QString copy = QFileInfo(rewritten).dir().filePath(c.copyName);
            if (damaged) {
                // The alert may come after the document is listed, so it has a wait of its own.
                ASSERT_TRUE(waitUntil([&] { return !answerer.texts.filter("left out").isEmpty(); }))
                    << answerer.texts.join("\n").toStdString();
                const QString alert = answerer.texts.filter("left out").first();
                for (const QString& part : { QString::fromLatin1(c.said), "“" + QString::fromLatin1(c.copyName) + "”" })
                    EXPECT_TRUE(alert.contains(part)) << part.toStdString() << " not in: " << alert.toStdString();
                EXPECT_EQ(answerer.texts.filter("left out").size(), 1);
            }

            Document& opened = *controller->documents().front();
            c.edit(opened);
            bool saved = false;
            // `error` is dereferenced only when the check fails, which is when it holds a value.
            opened.save([&](const std::optional<Error>& error) {
                EXPECT_FALSE(error) << error->localizedDescription().toStdString();
                saved = true;
            });
            // Both are needed: the callback has run, and the file on disk has really changed.
            // Otherwise the checks below could pass without a rewrite.
            ASSERT_TRUE(waitUntil([&] { return saved && contents(rewritten) != original; }, 60000));
            opened.close();
            // Lets the close finish, since the next run takes a count of one document to mean that
            // its own has opened.
            spinEventLoop(50);

            if (damaged) {
                EXPECT_EQ(contents(copy), original) << "byte for byte";
                // The exact list also rules out a second copy beside the first.
                EXPECT_EQ(copiesIn(QFileInfo(rewritten).absolutePath()), QStringList({ c.copyName }));
            } else {
                // Checked only after the save and close, so an alert raised late in the run counts
                // as well.
                EXPECT_TRUE(answerer.texts.filter("left out").isEmpty()) << answerer.texts.join("\n").toStdString();
                EXPECT_TRUE(copiesIn(QFileInfo(rewritten).absolutePath()).isEmpty());
            }
        }
    }
}
