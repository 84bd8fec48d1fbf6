// The autosave of a stand-alone playlist, a report or a multi-project report that cannot write (a full disk, a
// folder in the way) tells the analyst once, not at every change; after an autosave that succeeds, a new failure is
// told again. Projects tell it the same way (FailedSaveEndToEndTest).

#include "project/MultiProjectReportDocument.h"
#include "playlist/Playlist.h"
#include "project/PlaylistDocument.h"
#include "reports/ReportDocument.h"
#include "tests/app/OpenedDocumentsFixture.h"
#include "tests/common/AlertAnswerer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <sys/resource.h>

namespace {

using FailedAutosave = OpenedDocumentsFixture;

// A saved document of each kind and the file its autosave writes.
struct Saved {
    std::shared_ptr<Document> document;
    QString written;
};

bool saveAs(const std::shared_ptr<Document>& document, const QString& path, const QString& type)
{
    document->setFileType(type);
    std::optional<std::optional<Error>> saved;
    document->saveAs(path, [&](const std::optional<Error>& error) { saved = error; });
    waitUntil([&] { return saved.has_value(); });
    return saved && !*saved;
}

// Every write of this process fails past `bytes` while this lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
        : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        m_limited = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool limited() const { return m_limited; }

private:
    rlimit m_before {};
    void (*m_signal)(int);
    bool m_limited = false;
};

} // namespace

TEST_F(FailedAutosave, theSameFailureIsToldOnceUntilAnAutosaveSucceeds)
{
    const QDir folder(temporary.path());
    struct Case {
        const char* name;
        std::function<Saved()> make;
    };
    const Case cases[] = {
        { "a stand-alone playlist",
            [&] {
                auto made = controller->createStandalonePlaylist(folder.filePath("Clips.Qorlstandaloneplaylist"));
                return made ? Saved { *made, folder.filePath("Clips.Qorlstandaloneplaylist/playlist.json") } : Saved {};
            } },
        { "a report",
            [&] {
                auto report = std::make_shared<ReportDocument>();
                const QString path = folder.filePath("Week.Qorlreport");
                return saveAs(report, path, ReportDocument::typeName) ? Saved { report, path } : Saved {};
            } },
        { "a multi-project report",
            [&] {
                auto report = std::make_shared<MultiProjectReportDocument>();
                const QString path = folder.filePath("Season.QorlmultiProjectReport");
                return saveAs(report, path, MultiProjectReportDocument::typeName) ? Saved { report, path } : Saved {};
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
        const Saved saved = c.make();
        ASSERT_TRUE(saved.document);
        // A new playlist's package is written on a worker.
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(saved.written).isFile(); }));
        Document& document = *saved.document;
        document.setAutosaveDelayMs(20);
        const auto editAndAutosave = [&] {
            document.updateChangeCount(Document::ChangeType::changeDone);
            EXPECT_TRUE(document.isAutosaveScheduled());
            waitUntil([&] { return !document.isAutosaveScheduled(); });
            spinEventLoop(200);
        };

        // Folder in the way: not even root can write the file there.
        ASSERT_TRUE(QFile::remove(saved.written));
        ASSERT_TRUE(QDir().mkpath(saved.written + "/kept"));
        for (int attempt = 0; attempt < 3; ++attempt)
            editAndAutosave();
        EXPECT_TRUE(waitUntil([&] { return answerer.shown > 0; }));
        EXPECT_EQ(answerer.shown, 1) << answerer.texts.join("\n").toStdString();
        EXPECT_TRUE(document.hasUnautosavedChanges());

        ASSERT_TRUE(QDir(saved.written).removeRecursively());
        editAndAutosave();
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(saved.written).isFile(); }));
        EXPECT_EQ(answerer.shown, 1);
        ASSERT_TRUE(QFile::remove(saved.written));
        ASSERT_TRUE(QDir().mkpath(saved.written));
        editAndAutosave();
        EXPECT_TRUE(waitUntil([&] { return answerer.shown == 2; })) << answerer.texts.join("\n").toStdString();
        document.close();
    }
}

// A full disk under a stand-alone playlist, whose every edit saves it, and a report, which autosaves: each tells
// it once however many of its writes fail, the report by its name rather than that of the hidden temporary its
// save writes first.
TEST_F(FailedAutosave, aFullDiskIsToldOnceNamingTheDocument)
{
    const QDir folder(temporary.path());
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    auto made = controller->createStandalonePlaylist(folder.filePath("Clips.Qorlstandaloneplaylist"));
    ASSERT_TRUE(made);
    auto* playlist = qobject_cast<PlaylistDocument*>(made->get());
    ASSERT_TRUE(playlist);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(folder.filePath("Clips.Qorlstandaloneplaylist/playlist.json")).isFile(); }));
    const auto report = std::make_shared<ReportDocument>();
    ASSERT_TRUE(saveAs(report, folder.filePath("Week.Qorlreport"), ReportDocument::typeName));
    playlist->setAutosaveDelayMs(20);
    report->setAutosaveDelayMs(20);
    {
        const FileSizeLimit full(8);
        ASSERT_TRUE(full.limited());
        for (int edit = 0; edit < 3; ++edit) {
            playlist->playlist()->setName(QStringLiteral("Edit %1").arg(edit));
            report->updateChangeCount(Document::ChangeType::changeDone);
            waitUntil([&] { return !playlist->isAutosaveScheduled() && !report->isAutosaveScheduled(); });
            playlist->waitForWrites();
            spinEventLoop(200);
        }
    }
    const QString all = answerer.texts.join("\n");
    // The file-size limit is the whole process's: the local database's writes meanwhile may fail too, and say so.
    const QStringList documents = answerer.texts.filter(QRegularExpression(QStringLiteral("^(?!Error saving Core Data)")));
    EXPECT_EQ(documents.size(), 2) << all.toStdString();
    EXPECT_EQ(answerer.texts.filter("“Week.Qorlreport”").size(), 1) << all.toStdString();
    EXPECT_FALSE(all.contains("“.Week")) << all.toStdString();
    report->close();
    playlist->close();
}
