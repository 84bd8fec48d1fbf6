// Hostile packages made by hand: every fixed file of every document kind as a link out (to a valid file, a FIFO, a
// folder), damaged, or a link to another file of its own package. Each is opened, edited once, saved, closed and
// opened again through the real document classes; nothing outside the package may change, a damaged file stays
// byte for byte unless saved over, and what is refused is named.

#include "platform/AtomicFile.h"
#include "platform/DocumentController.h"
#include "platform/PropertyList.h"
#include "playlist/Playlist.h"
#include "project/PlaylistDocument.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemLabel.h"
#include "scheme/HighlightButtonSetValueForType.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "services/CoreDataController.h"
#include "tests/common/PlantedLinks.h"
#include "tests/common/TestSupport.h"
#include "tests/project/ProjectPackageSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <sys/stat.h>

using namespace projecttest;

namespace {

// The first three put a link to something outside at the entry's place, `damaged` puts wrong bytes
// there, and `linkInside` a link to the same content kept in the package itself.
enum class Case { linkToFile, linkToFifo, linkToFolder, damaged, linkInside };
// The tests walk this array, so a new case has to be added here as well as to the enum and the two
// switches.
const Case allCases[] = { Case::linkToFile, Case::linkToFifo, Case::linkToFolder, Case::damaged, Case::linkInside };

// Used for the failure trace, so that a failing row can be found among the many that run through
// the same code.
const char* caseName(Case which)
{
    switch (which) {
    case Case::linkToFile:
        return "link to a file outside";
    case Case::linkToFifo:
        return "link to a FIFO outside";
    case Case::linkToFolder:
        return "link to a folder outside";
    case Case::damaged:
        return "damaged";
    case Case::linkInside:
        return "link inside";
    }
    return "";
}

// An unreadable file and an empty one both give an empty array, so callers compare with content
// that is not empty.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under `root` but those inside `package`, as its type, times and (for regular files) a digest; a FIFO
// is judged by its status alone, never opened.
std::map<QString, QString> snapshot(const QString& root, const QString& package)
{
    // Keyed by path, so two snapshots compare equal whatever order the walk lists the entries in.
    std::map<QString, QString> entries;
    // The System filter is what makes the walk list FIFOs and links whose target is gone. Links
    // are listed but not followed, as the flag for that is not given.
    QDirIterator walk(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        // The slash keeps the test to the package and its content: a sibling called
        // "Sample.Qorlproject2" begins with the same text as "Sample.Qorlproject" but is still
        // recorded.
        if (path == package || path.startsWith(package + '/'))
            continue;
        struct stat status {};
        // lstat describes a link itself and not its target, and needs no open, which matters for
        // the FIFO: opening one for reading waits until somebody writes to it.
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        // The change time is recorded beside the modification time because a program can set the
        // latter back but not the former, so a write that restores the old time still shows.
        QString text = QStringLiteral("mode %1 size %2 modified %3.%4 changed %5.%6")
                           .arg(status.st_mode)
                           .arg(status.st_size)
                           .arg(status.st_mtim.tv_sec)
                           .arg(status.st_mtim.tv_nsec)
                           .arg(status.st_ctim.tv_sec)
                           .arg(status.st_ctim.tv_nsec);
        // Data read from a FIFO moves its access time, so a reader would show here. For regular
        // files that time is left out, since the digest below reads them and could move it itself.
        if (S_ISFIFO(status.st_mode))
            text += QStringLiteral(" accessed %1.%2").arg(status.st_atim.tv_sec).arg(status.st_atim.tv_nsec);
        else if (S_ISREG(status.st_mode))
            text += ' ' + QString::fromLatin1(QCryptographicHash::hash(contentsOf(path), QCryptographicHash::Sha256).toHex());
        else if (S_ISLNK(status.st_mode))
            text += ' ' + QFileInfo(path).symLinkTarget();
        entries[path] = text;
    }
    return entries;
}

bool replaceByLink(const QString& path, const QString& target)
{
    // A real folder has to go with its content. A link to a folder is removed as a link, otherwise
    // the removal would reach into the folder it names. The name must be free at the end, because
    // QFile::link does not replace an existing entry.
    QFileInfo entry(path);
    if (entry.isDir() && !entry.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
    return QFile::link(target, path);
}

// Guards logLines, since Qt calls the message handler on whichever thread logs.
std::mutex logLock;
QStringList logLines;
void captureLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(logLock);
    logLines << message;
}

// The fixed file made hostile in one of the ways; `valid` is what a sound copy of it holds (a folder's path for a
// folder). Returns the damaged bytes for Case::damaged.
QByteArray makeHostile(const QString& package, const QString& entry, Case which, const QString& outside)
{
    const QString path = QDir(package).filePath(entry);
    // Asked before anything is replaced, as afterwards the path may be a link or a plain file. In
    // the tables "playlists" is the one entry that is a folder.
    const bool folder = QFileInfo(path).isDir();
    switch (which) {
    case Case::linkToFile: {
        // A sound copy outside: what a package that read through the link would show.
        const QString copy = QDir(outside).filePath(QFileInfo(entry).fileName());
        // QFile::copy copies single files, so a folder is copied by the system's cp.
        if (folder)
            EXPECT_EQ(QProcess::execute("cp", { "-R", path, copy }), 0);
        else
            EXPECT_TRUE(QFile::copy(path, copy));
        EXPECT_TRUE(replaceByLink(path, copy));
        return {};
    }
    case Case::linkToFifo: {
        const QString fifo = QDir(outside).filePath(QStringLiteral("fifo"));
        // Fails if the name is taken, so each row needs an outside folder of its own, which
        // freshRow() provides.
        EXPECT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        EXPECT_TRUE(replaceByLink(path, fifo));
        return {};
    }
    case Case::linkToFolder: {
        const QString target = QDir(outside).filePath(QStringLiteral("folder"));
        EXPECT_TRUE(QDir().mkpath(target));
        // The folder holds a file, so that a save or a removal going through the link would change
        // something the snapshot sees.
        EXPECT_TRUE(writeTestFile(QDir(target).filePath(QStringLiteral("inside.txt")), "outside"));
        EXPECT_TRUE(replaceByLink(path, target));
        return {};
    }
    case Case::damaged: {
        // These bytes begin with a control character, which no JSON text may do. check() later
        // compares the file with the returned copy.
        const QByteArray damage("\x01{ not what it should be \xff");
        // A damaged folder is a plain file at the folder's place, which also blocks making the
        // folder anew.
        if (folder)
            QDir(path).removeRecursively();
        EXPECT_TRUE(writeTestFile(path, damage));
        return damage;
    }
    case Case::linkInside: {
        // The sound content stays in the package under a second name, "Match.json.inside" for
        // "Match.json", and the entry becomes a link to it.
        const QString copy = path + QStringLiteral(".inside");
        if (folder)
            EXPECT_TRUE(QDir().rename(path, copy));
        else
            EXPECT_TRUE(QFile::rename(path, copy));
        // The link holds the bare file name, which is resolved from the folder the link lies in.
        // For "playlists/Main.Qorlplaylist" it reads "Main.Qorlplaylist.inside" and stays within
        // "playlists".
        EXPECT_TRUE(QFile::link(QFileInfo(copy).fileName(), path));
        return {};
    }
    }
    return {};
}

// What one row of the table expects.
struct Outcome {
    // Text the open's error holds; empty when the document opens.
    QString openError;
    // Text the log holds after the open; empty for none.
    QString logged;
    // Text the save's error holds; empty when it saves.
    QString saveError;
};

} // namespace

// Shared frame for the tables: freshRow() builds a sound package, and check() spoils one entry,
// hands the package to the test's own `run` and compares the surroundings. The order matters, as
// check() uses the `outside` folder that the latest freshRow() set.
class PackageLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.isValid());
        registerProjectType();
        // Registered as a package type with its factory, so that the shared controller can make a
        // playlist document from a path.
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(PlaylistDocument::typeName),
            { QString::fromLatin1(PlaylistDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<PlaylistDocument>(); } });
        // The database goes into `home` and not into `tree`, because files it writes during a row
        // would otherwise count as changes outside the package.
        database = std::make_shared<CoreDataController>(home.filePath(QStringLiteral("Documents")), 0);
        CoreDataController::setShared(database);
        // Kept so that TearDown can put it back; until then messages are collected in logLines and
        // not printed.
        previousHandler = qInstallMessageHandler(captureLog);
        // Presses the first button of any alert on the next turn of the event loop, so no alert
        // waits for a user. Naming the alert as context drops the timer if the alert is destroyed
        // first.
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
    }
    void TearDown() override
    {
        SkinnedAlert::setTestResponder({});
        qInstallMessageHandler(previousHandler);
        CoreDataController::setShared(nullptr);
    }

    static void clearLog()
    {
        std::lock_guard lock(logLock);
        logLines.clear();
    }
    // Looks for the text anywhere within a message, case-sensitive, so a row can name just the
    // part it cares about.
    static bool loggedText(const QString& text)
    {
        std::lock_guard lock(logLock);
        return !logLines.filter(text).isEmpty();
    }

    // A fresh "outside" folder and package for one row; the package is returned.
    QString freshRow(const QString& name, const std::function<void(const QString&)>& fill)
    {
        // Each row gets a numbered folder, such as tree/1 with "outside" and "Sample.Qorlproject"
        // side by side. Nothing is shared between rows, so one row's damage cannot affect the
        // next.
        const QString row = tree.filePath(QString::number(++rows));
        outside = QDir(row).filePath(QStringLiteral("outside"));
        EXPECT_TRUE(QDir().mkpath(outside));
        const QString package = QDir(row).filePath(name);
        EXPECT_TRUE(QDir().mkpath(package));
        // The package folder exists but is empty here; `fill` adds its content. An ASSERT that
        // fails within `fill` leaves only that lambda, so the row goes on with what was made so
        // far.
        fill(package);
        return package;
    }

    // Runs one row: the hostile entry is made, the package opened, edited, saved, closed and opened again through
    // `run`; the tree outside the package is compared before and after.
    void check(const QString& package, const QString& entry, Case which, const Outcome& expected,
        const std::function<void(const QString& package, const Outcome& expected)>& run)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2: %3").arg(QFileInfo(package).fileName(), entry, caseName(which)).toStdString());
        // Comes before the first snapshot, because it creates the outside copy, FIFO or folder
        // itself; those must count as the starting state and not as a change.
        const QByteArray damage = makeHostile(package, entry, which, outside);
        // Covers the whole tree, so the folders of earlier rows are watched as well.
        const auto before = snapshot(tree.path(), package);
        // Cleared just before the run, so a message from an earlier row cannot satisfy this row's
        // `logged` text.
        clearLog();
        run(package, expected);
        if (!expected.logged.isEmpty()) {
            EXPECT_TRUE(loggedText(expected.logged)) << expected.logged.toStdString();
        }
        EXPECT_EQ(snapshot(tree.path(), package), before) << "something outside the package changed";
        const QString path = QDir(package).filePath(entry);
        // Holds for rows that open and save too: a damaged side file such as a playlist must
        // survive a save of the project around it.
        if (which == Case::damaged) {
            EXPECT_EQ(contentsOf(path), damage) << "the damaged file stays byte for byte";
        }
    }

    QTemporaryDir tree;
    // Separate from `tree`, which is the folder the snapshots compare.
    QTemporaryDir home;
    QString outside;
    int rows = 0;
    // Declared after `home`, so this reference is released before that folder is deleted.
    std::shared_ptr<CoreDataController> database;
    QtMessageHandler previousHandler = nullptr;
};

TEST_F(PackageLinks, ProjectPackages)
{
    // The sample's two timelines, or only its first as "timeline.json", the name a package without one gets.
    bool onlyTimeline = false;
    // Takes the flag by reference: the loop over the table sets it before each freshRow(), and the
    // one lambda then builds either form of the package.
    const auto fill = [&onlyTimeline](const QString& package) {
        const QString fixture = fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject");
        // Lists files only, so sub folders of the sample are not copied. The playlists folder is
        // made separately with one known playlist.
        for (const QString& name : QDir(fixture).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixture + '/' + name, package + '/' + name));
        ASSERT_TRUE(writeTestFile(package + QStringLiteral("/playlists/Main.Qorlplaylist"),
            R"({"name":"Main","highlights":[]})"));
        if (!onlyTimeline)
            return;
        // Leaves a single timeline under the name "timeline.json". The settings have to follow,
        // since they name the timeline to load.
        ASSERT_TRUE(QFile::remove(package + QStringLiteral("/Training.json")));
        ASSERT_TRUE(QFile::rename(package + QStringLiteral("/Match.json"), package + QStringLiteral("/timeline.json")));
        auto settings = PropertyList::readFile(package + QStringLiteral("/project.plist"))->toMap();
        settings.insert(QStringLiteral("lastLoadedTimeline"), QStringLiteral("timeline"));
        // writeFile returns an error when it fails, so false means written; the same reading
        // applies to save() and saveAs() below.
        ASSERT_FALSE(PropertyList::writeFile(package + QStringLiteral("/project.plist"), settings));
    };
    // Builds the sentence for one entry. The table uses it as the open error for files the project
    // cannot do without, and as a log message for playlists, without which it still opens.
    const auto linkOut = [](const QString& name) {
        return QStringLiteral("“%1” is a link out of the package and was not read.").arg(name);
    };
    const auto run = [](const QString& package, const Outcome& expected) {
        Opened opened = open(package);
        // A refused open may show as an error or as a document whose timeline did not load; both
        // are accepted. A document that did come is closed before the row ends.
        if (!expected.openError.isEmpty()) {
            ASSERT_TRUE(opened.error || !opened.timelineLoaded);
            if (opened.error) {
                EXPECT_TRUE(opened.error->localizedDescription().contains(expected.openError))
                    << opened.error->localizedDescription().toStdString();
            }
            if (opened.document)
                opened.document->close();
            return;
        }
        ASSERT_TRUE(opened.document) << (opened.error ? opened.error->localizedDescription().toStdString() : "");
        ASSERT_TRUE(opened.timelineLoaded);
        // The edit that has to survive: the row "Edited" is looked for again after the package was
        // closed and reopened.
        opened.document->timeline()->addRow(QStringLiteral("Edited"), QColor(10, 200, 10), false);
        const auto saved = save(*opened.document);
        if (expected.saveError.isEmpty()) {
            EXPECT_FALSE(saved) << saved->localizedDescription().toStdString();
        } else {
            EXPECT_TRUE(saved && saved->localizedDescription().contains(expected.saveError))
                << (saved ? saved->localizedDescription().toStdString() : "saved");
        }
        opened.document->close();
        // Done after a refused save too, since the package must still open then. The edited row is
        // looked for only when the save was expected to succeed.
        Opened again = open(package);
        ASSERT_TRUE(again.document);
        ASSERT_TRUE(again.timelineLoaded);
        if (expected.saveError.isEmpty()) {
            EXPECT_TRUE(describe(*again.document->timeline()).contains("row Edited"));
        }
        again.document->close();
    };

    // The table gives this row an empty text, which would mean that the document opens. The loop
    // replaces it by a single blank, so any message with a space in it will do.
    const QString damagedSettings = QStringLiteral("project.plist");
    // Said by the save when something that is neither a folder nor a link to one sits at the name
    // "playlists".
    const QString playlistsFolder = QStringLiteral("The folder “playlists” could not be created.");
    struct Row {
        QString entry;
        std::map<Case, Outcome> expected; // absent: opens and saves, nothing said
    };
    // The braces fill an Outcome from the front: one text is the open error, {} and a text the log
    // message, and two {} and a text the save error. No row lists `linkInside`, so a link within
    // the package must open and save silently. "Training.json" lists nothing, as it is not the
    // timeline being opened, and its five cases all pass without a word.
    const Row table[] = {
        { "project.plist",
            { { Case::linkToFile, { linkOut("project.plist") } }, { Case::linkToFifo, { linkOut("project.plist") } },
                { Case::linkToFolder, { linkOut("project.plist") } }, { Case::damaged, { "" } } } },
        { "Match.json",
            { { Case::linkToFile, { linkOut("Match.json") } }, { Case::linkToFifo, { linkOut("Match.json") } },
                { Case::linkToFolder, { linkOut("Match.json") } },
                { Case::damaged,
                    { QStringLiteral("The project “Sample” could not be opened: its timeline file “Match.json” could not "
                                     "be read.") } } } },
        { "Training.json", {} },
        { "timeline.json",
            { { Case::linkToFile, { linkOut("timeline.json") } }, { Case::linkToFifo, { linkOut("timeline.json") } },
                { Case::linkToFolder, { linkOut("timeline.json") } },
                { Case::damaged,
                    { QStringLiteral("The project “Sample” could not be opened: its timeline file “timeline.json” could not "
                                     "be read.") } } } },
        { "playlists/Main.Qorlplaylist",
            { { Case::linkToFile, { {}, linkOut("playlists/Main.Qorlplaylist") } },
                { Case::linkToFifo, { {}, linkOut("playlists/Main.Qorlplaylist") } },
                { Case::linkToFolder, { {}, linkOut("playlists/Main.Qorlplaylist") } } } },
        { "playlists",
            { { Case::linkToFile, { {}, linkOut("playlists") } }, { Case::linkToFifo, { {}, {}, playlistsFolder } },
                { Case::linkToFolder, { {}, linkOut("playlists") } }, { Case::damaged, { {}, {}, playlistsFolder } } } },
    };
    // Six entries times five cases give 30 packages, each built anew, because a run changes the
    // one it gets.
    for (const Row& row : table) {
        for (Case which : allCases) {
            // Has to be set before freshRow(), which calls `fill` at once.
            onlyTimeline = row.entry == QLatin1String("timeline.json");
            const QString package = freshRow(QStringLiteral("Sample.Qorlproject"), fill);
            auto found = row.expected.find(which);
            // An entry missing from the map turns into an Outcome of empty texts, which means
            // opens, logs nothing that is checked, and saves.
            Outcome expected = found == row.expected.end() ? Outcome {} : found->second;
            // A damaged settings file fails with the property-list reader's own words.
            if (row.entry == damagedSettings && which == Case::damaged)
                expected.openError = QStringLiteral(" ");
            check(package, row.entry, which, expected, run);
        }
    }
}

TEST_F(PackageLinks, StandalonePlaylistPackages)
{
    const auto fill = [](const QString& package) {
        ASSERT_TRUE(writeTestFile(package + QStringLiteral("/playlist.json"), R"({"name":"Match","highlights":[]})"));
        ASSERT_FALSE(PropertyList::writeFile(package + QStringLiteral("/playlist.plist"),
            QVariantMap { { QStringLiteral("fileVersion"), qint64(1) } }));
    };
    const auto run = [](const QString& package, const Outcome& expected) {
        // The controller answers through a callback. `ended` is set last there, so once the wait
        // is over the document and the error are in place.
        bool ended = false;
        std::shared_ptr<PlaylistDocument> document;
        std::optional<Error> error;
        DocumentController::shared().openDocument(
            package, false, [&](std::shared_ptr<Document> opened, bool, const std::optional<Error>& failure) {
                // The cast gives null for a document of another class, so the check for `document`
                // below also proves that the right type was made.
                document = std::dynamic_pointer_cast<PlaylistDocument>(opened);
                error = failure;
                ended = true;
            });
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        if (!expected.openError.isEmpty()) {
            // An expected refusal must come with an error; a document that arrives along with it
            // is closed all the same.
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->localizedDescription().contains(expected.openError))
                << error->localizedDescription().toStdString();
            if (document)
                document->close();
            return;
        }
        ASSERT_TRUE(document) << (error ? error->localizedDescription().toStdString() : "");
        document->playlist()->setName(QStringLiteral("Edited"));
        // Writes may still be under way when saveDocument() or close() returns, so both are waited
        // for, and the event loop gets a turn before the file is looked at.
        document->saveDocument();
        document->waitForWrites();
        document->close();
        document->waitForWrites();
        QCoreApplication::processEvents();
        EXPECT_TRUE(contentsOf(package + QStringLiteral("/playlist.json")).contains("Edited"));
        // For `linkInside` on "playlist.json" this shows that the save put a regular file in the
        // link's place.
        EXPECT_FALSE(QFileInfo(package + QStringLiteral("/playlist.json")).isSymLink());
    };
    const auto linkOut = [](const QString& name) {
        return Outcome { QStringLiteral("“%1” is a link out of the package and was not read.").arg(name) };
    };
    for (const QString& entry : { QStringLiteral("playlist.json"), QStringLiteral("playlist.plist") }) {
        // All five cases are listed, because at() throws for a missing one. The blank for
        // `damaged` accepts any message that has a space in it, so the reader's wording is left
        // open.
        const std::map<Case, Outcome> expected { { Case::linkToFile, linkOut(entry) },
            { Case::linkToFifo, linkOut(entry) }, { Case::linkToFolder, linkOut(entry) },
            { Case::damaged, { QStringLiteral(" ") } }, { Case::linkInside, {} } };
        for (Case which : allCases) {
            const QString package = freshRow(QStringLiteral("Match.Qorlstandaloneplaylist"), fill);
            check(package, entry, which, expected.at(which), run);
        }
    }
}

// A report is a file of its own: a link there is the analyst's own way to it, so it is read through, and a save
// replaces the link by the file, never writing what it names.
TEST_F(PackageLinks, ReportFiles)
{
    // The "package" here is a plain folder with one report in it. The report is written through
    // the real document, so the sound copy is in the form that the reader expects.
    const auto fill = [](const QString& folder) {
        ReportDocument document;
        auto item = ReportItemLabel::create(ReportItemShapeType::None);
        item->setStringValue(QStringLiteral("first"));
        document.report()->appendItem(item);
        // Starts as an error so that the wait can tell success from no answer yet: only a callback
        // without an error clears it, and a failed save lets the wait run out.
        std::optional<Error> error = Error(QStringLiteral("no answer"));
        document.saveAs(folder + QStringLiteral("/Weekly.Qorlreport"),
            [&error](const std::optional<Error>& result) { error = result; });
        ASSERT_TRUE(waitUntil([&] { return !error; }));
    };
    const auto run = [](const QString& folder, const Outcome& expected) {
        const QString path = folder + QStringLiteral("/Weekly.Qorlreport");
        ReportDocument document;
        // Reads the file directly, without the shared controller, so the result is there when the
        // call returns.
        const auto error = document.readFromUrl(path, QString::fromLatin1(ReportDocument::typeName));
        if (!expected.openError.isEmpty()) {
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->localizedDescription().contains(expected.openError))
                << error->localizedDescription().toStdString();
            return;
        }
        ASSERT_FALSE(error) << error->localizedDescription().toStdString();
        document.setFileUrl(path);
        auto item = ReportItemLabel::create(ReportItemShapeType::None);
        item->setStringValue(QStringLiteral("edited"));
        document.report()->appendItem(item);
        std::optional<Error> saved = Error(QStringLiteral("no answer"));
        // Saves to the very path that may be a link. That the link's target stays untouched is
        // shown afterwards by the snapshot in check().
        document.saveAs(path, [&saved](const std::optional<Error>& result) { saved = result; });
        ASSERT_TRUE(waitUntil([&] { return !saved; }));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        ReportDocument again;
        ASSERT_FALSE(again.readFromUrl(path, QString::fromLatin1(ReportDocument::typeName)));
        // One label from `fill` and one from the edit; a count of one would mean that the save did
        // not reach the file.
        EXPECT_EQ(again.report()->reportItems().size(), 2u);
    };
    const Outcome notRegular { QStringLiteral("it is not a regular file") };
    // In contrast to the packages above, a link to a regular file outside has an empty Outcome
    // here: it opens and saves. FIFO and folder are turned down for what they are, before their
    // content plays a part.
    const std::map<Case, Outcome> expected { { Case::linkToFile, {} }, { Case::linkToFifo, notRegular },
        { Case::linkToFolder, notRegular }, { Case::damaged, { QStringLiteral("could not be decrypted") } },
        { Case::linkInside, {} } };
    for (Case which : allCases) {
        const QString folder = freshRow(QStringLiteral("reports"), fill);
        // In the damaged case `run` returns after the refused read and never saves, so the bytes
        // are still those that makeHostile() wrote.
        check(folder, QStringLiteral("Weekly.Qorlreport"), which, expected.at(which), run);
    }
}

// A highlight scheme is a file of its own too: read through a link to a regular file, refused for anything else,
// and saved as a file in place of the link.
TEST_F(PackageLinks, HighlightschemeFiles)
{
    const auto fill = [](const QString& folder) {
        ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/small.Qorlhighlightscheme"),
            folder + QStringLiteral("/Board.Qorlhighlightscheme")));
        // QFile::copy takes the permissions of its source along, so a read-only sample would leave
        // a read-only copy.
        QFile::setPermissions(folder + QStringLiteral("/Board.Qorlhighlightscheme"),
            QFile::ReadOwner | QFile::WriteOwner);
    };
    const auto run = [](const QString& folder, const Outcome& expected) {
        const QString path = folder + QStringLiteral("/Board.Qorlhighlightscheme");
        HighlightschemeDocument document;
        const auto error = document.readFromUrl(path, QString::fromLatin1(HighlightschemeDocument::typeName));
        if (!expected.openError.isEmpty()) {
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->localizedDescription().contains(expected.openError))
                << error->localizedDescription().toStdString();
            return;
        }
        ASSERT_FALSE(error) << error->localizedDescription().toStdString();
        // Loading goes on after readFromUrl() has returned without an error, so the buttons may be
        // asked for only when it has ended.
        ASSERT_TRUE(waitUntil([&] { return !document.isLoading(); }));
        document.setFileUrl(path);
        const auto buttons = document.highlightscheme()->storedHighlightButtons();
        // Guards the front() below, which needs at least one button.
        ASSERT_FALSE(buttons.empty());
        document.highlightscheme()->setButtonsString({ buttons.front() }, HighlightButtonSetValueForType::name,
            QStringLiteral("edited"));
        // As with the reports, an error to begin with, which only a successful save clears.
        std::optional<Error> saved = Error(QStringLiteral("no answer"));
        document.saveAs(path, [&saved](const std::optional<Error>& result) { saved = result; });
        ASSERT_TRUE(waitUntil([&] { return !saved; }));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        HighlightschemeDocument again;
        ASSERT_FALSE(again.readFromUrl(path, QString::fromLatin1(HighlightschemeDocument::typeName)));
        ASSERT_TRUE(waitUntil([&] { return !again.isLoading(); }));
        // The edit renames a button and adds none, so the reopened scheme must have the same
        // count; a scheme cut short by the save would fail here.
        EXPECT_EQ(again.highlightscheme()->storedHighlightButtons().size(), buttons.size());
    };
    // A FIFO or a folder is never opened: the reader finds no scheme there.
    const Outcome noScheme { QStringLiteral("The file is not a highlight scheme or it is damaged.") };
    // FIFO, folder and damaged file share one message, since the reader reports each of them as
    // not being a scheme.
    const std::map<Case, Outcome> expected { { Case::linkToFile, {} }, { Case::linkToFifo, noScheme },
        { Case::linkToFolder, noScheme }, { Case::damaged, noScheme }, { Case::linkInside, {} } };
    for (Case which : allCases) {
        const QString folder = freshRow(QStringLiteral("schemes"), fill);
        check(folder, QStringLiteral("Board.Qorlhighlightscheme"), which, expected.at(which), run);
    }
}

// A copy saved under a new name takes no link out of its package along, and a link inside names the copy's file.
TEST_F(PackageLinks, ASaveAsLeavesLinksOutBehind)
{
    const QString package = freshRow(QStringLiteral("Sample.Qorlproject"), [](const QString& package) {
        const QString fixture = fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject");
        for (const QString& name : QDir(fixture).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixture + '/' + name, package + '/' + name));
    });
    ASSERT_TRUE(writeTestFile(outside + QStringLiteral("/notes.txt"), "outside"));
    // The links are put into a sub folder, so the copy has to look for them below the top level of
    // the package too.
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/images")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/notes.txt"), package + QStringLiteral("/images/notes.txt")));
    // An absolute path into the first package: copied as it stands, it would lead from the copy
    // back to the original, which is what the last check of this test rules out.
    ASSERT_TRUE(QFile::link(package + QStringLiteral("/Training.json"), package + QStringLiteral("/images/training")));
    Opened opened = open(package);
    ASSERT_TRUE(opened.document);
    ASSERT_TRUE(opened.timelineLoaded);
    const QString copy = QFileInfo(package).absolutePath() + QStringLiteral("/Copy.Qorlproject");
    ASSERT_FALSE(saveAs(*opened.document, copy));
    opened.document->close();
    // Both questions are needed: exists() follows a link and says no for one whose target is gone,
    // while isSymLink() finds the link itself.
    EXPECT_FALSE(QFileInfo(copy + QStringLiteral("/images/notes.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("/images/notes.txt")));
    // Resolves both paths to the real file, so it does not matter whether the link in the copy is
    // absolute or relative.
    EXPECT_EQ(QFileInfo(copy + QStringLiteral("/images/training")).canonicalFilePath(),
        QFileInfo(copy + QStringLiteral("/Training.json")).canonicalFilePath());
}

// Save As and a new project's first save build their package in a folder of their own: links planted at the names
// a save could take lead nowhere, and a save that fails takes away only what it made.
TEST_F(PackageLinks, SavesNeverBuildThroughALinkPlantedBesideThem)
{
    const QString package = freshRow(QStringLiteral("Sample.Qorlproject"), [](const QString& package) {
        const QString fixture = fixturesDir() + QStringLiteral("/packages/Sample.Qorlproject");
        for (const QString& name : QDir(fixture).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(fixture + '/' + name, package + '/' + name));
    });
    const QString planted = QDir(outside).filePath(QStringLiteral("planted"));
    // A known file in the folder the links lead to, so that a save building or cleaning up through
    // one of them would change something visible.
    ASSERT_TRUE(writeTestFile(planted + QStringLiteral("/kept.txt"), "the other user's"));
    const QString folder = QFileInfo(package).absolutePath();
    const QString copy = QDir(folder).filePath(QStringLiteral("Copy.Qorlproject"));
    const QString fresh = QDir(folder).filePath(QStringLiteral("New.Qorlproject"));
    const QString failing = QDir(folder).filePath(QStringLiteral("Failing.Qorlproject"));
    // Three targets for three kinds of save: Save As of an open project, the first save of a new
    // one, and a save that is made to fail. Links wait at the temporary names of each before any
    // save begins.
    for (const QString& target : { copy, fresh, failing })
        plantLinksAtCountedTemporaryNames(target, AtomicFile::Purpose::save, planted);
    // The second argument is a path that no entry here has, so nothing is left out and the whole
    // outside folder is compared.
    const auto before = snapshot(outside, QString(QLatin1Char('/')) + QStringLiteral("none"));

    Opened opened = open(package);
    ASSERT_TRUE(opened.document && opened.timelineLoaded);
    ASSERT_FALSE(saveAs(*opened.document, copy));
    // A project that has never been saved has no package to copy from, so its first save makes the
    // package from nothing.
    auto created = std::make_shared<ProjectDocument>();
    ASSERT_FALSE(saveAs(*created, fresh));
    created->close();
    // The targets must be real packages with their settings inside, not links that a save left at
    // the final name.
    for (const QString& saved : { copy, fresh }) {
        EXPECT_FALSE(QFileInfo(saved).isSymLink()) << saved.toStdString();
        EXPECT_TRUE(QFileInfo::exists(saved + QStringLiteral("/project.plist"))) << saved.toStdString();
    }

    // A copy that fails half way (a file where the package's folder goes): the planted folder is as it was.
    const QString inTheWay = QDir(opened.document->fileUrl()).filePath(QStringLiteral("stillFrames"));
    // Succeeds as well when there is no such folder, so the name is free for the plain file either
    // way.
    ASSERT_TRUE(QDir(inTheWay).removeRecursively());
    ASSERT_TRUE(writeTestFile(inTheWay, "in the way"));
    // The error is wanted here: a save that reported success would mean that the obstacle was not
    // met and the cleanup not tested.
    EXPECT_TRUE(saveAs(*opened.document, failing).has_value());
    opened.document->close();
    // A failed save leaves nothing under the target's name, not even part of a package.
    EXPECT_FALSE(QFileInfo::exists(failing));
    EXPECT_EQ(snapshot(outside, QString(QLatin1Char('/')) + QStringLiteral("none")), before);
    // The snapshot's digest covers this file already; comparing the text gives a readable message
    // if it ever changes.
    EXPECT_EQ(contentsOf(planted + QStringLiteral("/kept.txt")), QByteArray("the other user's"));
    // Nothing of the saves is left beside them but the planted links.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        EXPECT_TRUE(!name.startsWith('.') || QFileInfo(QDir(folder).filePath(name)).isSymLink()) << name.toStdString();
}
