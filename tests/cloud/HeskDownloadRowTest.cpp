#include "cloud/HeskDownloadRow.h"
#include "platform/PropertyList.h"
#include "services/SystemInformation.h"
#include "tests/cloud/HeskUploadTestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;
using Hesk = PreferenceIdentifier::Hesk;

QJsonObject projectReply(const QStringList& files, const QJsonObject& extra = {})
{
    QJsonArray list;
    for (const QString& file : files)
        list.append(QJsonObject { { "_id", file } });
    QJsonObject reply = extra;
    reply["project"] = QJsonObject { { "_id", "projects/5" }, { "name", "Match" }, { "file", list } };
    return reply;
}

// The storage's answer for `file` that stops after `holdAfter` bytes until `release` (5 s at most).
Response heldStorage(const QString& file, qint64 holdAfter, std::atomic<bool>& holding, std::atomic<bool>& release)
{
    Response storage;
    storage.contentType = "video/mp4";
    storage.file = file;
    storage.holdAfter = holdAfter;
    storage.hold = [&holding, &release] {
        holding = true;
        for (int wait = 0; wait < 500 && !release; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    return storage;
}

Response accessAnswer(const QString& accessToken, const QString& type)
{
    return Response { 200, "application/json", heskJson({ { "accesstoken", accessToken }, { "type", type } }) };
}

// The service's answers: "/download/pre" by "x-project", "/download/data" by "x-file", the storage by its path.
class CloudStandIn {
public:
    CloudStandIn()
        : service([this](const Request& request) { return answer(request); })
    {
    }
    void setProject(const QString& project, Response response)
    {
        std::lock_guard lock(m_mutex);
        m_answers["pre " + project] = std::move(response);
    }
    void setProject(const QString& project, const QJsonObject& reply)
    {
        setProject(project, Response { 200, "application/json", heskJson(reply) });
    }
    // A file of the project: its data answer names `accessToken` and `type`; the storage serves `file`.
    void setFile(const QString& id, const QString& accessToken, const QString& type, const QString& file)
    {
        setFileAnswer(id, accessAnswer(accessToken, type));
        Response storage;
        storage.contentType = "video/mp4";
        storage.file = file;
        setStorage("/storage/" + QUrl::toPercentEncoding(accessToken) + "." + type, storage);
    }
    void setFileAnswer(const QString& id, Response response)
    {
        std::lock_guard lock(m_mutex);
        m_answers["data " + id] = std::move(response);
    }
    void setStorage(const QString& target, Response response)
    {
        std::lock_guard lock(m_mutex);
        m_answers[target] = std::move(response);
    }

private:
    Response answer(const Request& request)
    {
        QString key = request.target;
        if (request.target == "/download/pre")
            key = "pre " + request.header("x-project").value_or(QString());
        else if (request.target == "/download/data")
            key = "data " + request.header("x-file").value_or(QString());
        std::lock_guard lock(m_mutex);
        const auto found = m_answers.find(key);
        return found == m_answers.end() ? Response { 404, "text/plain", "missing" } : found->second;
    }

    std::mutex m_mutex;
    std::map<QString, Response> m_answers;

public:
    FakeHeskService service;
};

class HeskDownloadRowTest : public HeskUploadTest {
protected:
    void SetUp() override
    {
        HeskUploadTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        downloads = folder.filePath("Downloads");
        ASSERT_TRUE(QDir().mkpath(downloads));
        Preferences::set(QString::fromLatin1(Hesk::HeskDownloadLocation), downloads);
        route(cloud.service);
    }
    void TearDown() override
    {
        for (const auto& row : display.rows())
            row->cancel();
        EXPECT_TRUE(waitUntil([] { return HeskApi::shared().serialDownloadGroup().count() == 0; }));
        Preferences::remove(QString::fromLatin1(Hesk::HeskDownloadLocation));
        HeskUploadTest::TearDown();
    }

    // A source video of `size` bytes in the test's folder.
    QString video(const QString& name, int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int index = 0; index < size; ++index)
            bytes[index] = char(index * 7 + size);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(writeTestFile(path, bytes));
        return path;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static bool ended(const std::shared_ptr<HeskDownloadRow>& row)
    {
        return waitUntil([&] { return row->done || row->error; });
    }

    // Everything in the download folder, hidden entries too.
    QStringList downloaded() const
    {
        return QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir folder;
    QString downloads;
    CloudStandIn cloud;
};

} // namespace

TEST_F(HeskDownloadRowTest, AProjectWithThreeVideosBecomesAPackageThatNamesThemInOrder)
{
    const QJsonObject timeline { { "rows", QJsonArray { QJsonObject { { "name", "Attack" } } } } };
    const QJsonArray playlists { QJsonObject { { "name", "Goals" } }, QJsonObject { { "name", "Saves" } } };
    cloud.setProject("projects/5",
        projectReply({ "files/1", "files/2", "files/3" }, { { "timeline", timeline }, { "playlists", playlists } }));
    QStringList sources;
    for (int index = 1; index <= 3; ++index) {
        sources.append(video(QString("source%1.mp4").arg(index), 100000 * index));
        cloud.setFile(QString("files/%1").arg(index), QString("access%1").arg(index), "mp4", sources.last());
    }

    const auto row = HeskDownloadRow::create("projects/5", "Match");
    EXPECT_EQ(row->kindTitle(), "Download");
    EXPECT_EQ(row->icon(), "icloud.and.arrow.down");
    ASSERT_TRUE(ended(row));
    ASSERT_TRUE(row->done) << row->status().toStdString();
    EXPECT_EQ(row->status(), "Done");
    EXPECT_EQ(row->progress(), 1.0f);
    EXPECT_FALSE(row->canPause);

    std::vector<QString> counted;
    for (const QString& status : display.statuses(row.get()))
        if (status.contains(" of "))
            counted.push_back(status);
    const std::vector<QString> expected { "Obtaining video 1 of 3", "Downloading video 1 of 3", "Moving video 1 of 3",
        "Obtaining video 2 of 3", "Downloading video 2 of 3", "Moving video 2 of 3", "Obtaining video 3 of 3",
        "Downloading video 3 of 3", "Moving video 3 of 3" };
    EXPECT_EQ(counted, expected);

    EXPECT_EQ(downloaded(), QStringList({ "Match.Qorlproject" })) << "no hidden package is left";
    const QDir package(QDir(downloads).filePath("Match.Qorlproject"));
    EXPECT_EQ(row->url, package.path());
    EXPECT_EQ(QDir(package.filePath("videos")).entryList(QDir::Files | QDir::Hidden),
        QStringList({ "Match-1.mp4", "Match-2.mp4", "Match.mp4" }));
    const QStringList stored { "Match.mp4", "Match-1.mp4", "Match-2.mp4" };
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(contents(package.filePath("videos/" + stored[index])), contents(sources[index])) << index;

    const Expected<QVariant> plist = PropertyList::readFile(package.filePath("project.plist"));
    ASSERT_TRUE(plist.hasValue());
    const QVariantMap settings = plist.value().toMap();
    EXPECT_EQ(settings.value("videos").toStringList(), stored);
    EXPECT_EQ(settings.value("fileVersion").toInt(), 0);
    EXPECT_EQ(settings.value("applicationVersion").toString(), appVersionString());

    EXPECT_EQ(QJsonDocument::fromJson(contents(package.filePath("timeline.json"))).object(), timeline);
    const QStringList playlistFiles = QDir(package.filePath("playlists")).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(playlistFiles.size(), 2) << "two playlists in one instant still get two files";
    QStringList names;
    for (const QString& file : playlistFiles) {
        EXPECT_TRUE(file.startsWith("playlist-") && file.endsWith(".Qorlplaylist")) << file.toStdString();
        names.append(
            QJsonDocument::fromJson(contents(package.filePath("playlists/" + file))).object()["name"].toString());
    }
    names.sort();
    EXPECT_EQ(names, QStringList({ "Goals", "Saves" }));

    // What the service was asked, with the caller's identity on each call.
    const std::vector<Request> requests = cloud.service.requests();
    ASSERT_EQ(requests.size(), 7u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/download/pre");
    EXPECT_EQ(requests[0].host, "api." + HeskApi::shared().initialUrl());
    EXPECT_EQ(requests[1].target, "/download/data");
    EXPECT_EQ(requests[1].header("x-file"), "files/1");
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_EQ(requests[2].target, "/storage/access1.mp4");
    EXPECT_EQ(requests[2].host, HeskApi::shared().initialUrl());
    EXPECT_FALSE(requests[2].header("x-token")) << "the storage gets no token";
    for (int index : { 0, 1, 3, 5 }) {
        EXPECT_EQ(requests[index].header("x-token"), "secret-token");
        EXPECT_EQ(requests[index].header("x-user"), "user/1");
        EXPECT_EQ(requests[index].header("x-project"), "projects/5");
        EXPECT_EQ(requests[index].accept, "application/json");
    }
    EXPECT_TRUE(holdsGivenBack());
}

TEST_F(HeskDownloadRowTest, NamesStayInsideTheFolderAndTakenNamesAreNumbered)
{
    // Each file's own type; a project without timeline or playlists.
    cloud.setProject("projects/5", projectReply({ "files/1", "files/2" }));
    cloud.setFile("files/1", "a/b", "mp4", video("one.mp4", 1000));
    cloud.setFile("files/2", "c", "mov", video("two.mov", 2000));
    cloud.setProject("projects/6", projectReply({ "files/1" }));

    std::vector<std::shared_ptr<HeskDownloadRow>> rows;
    for (int time = 0; time < 3; ++time)
        rows.push_back(HeskDownloadRow::create("projects/5", "Match"));
    rows.push_back(HeskDownloadRow::create("projects/6", "../x"));
    for (const auto& row : rows) {
        ASSERT_TRUE(ended(row));
        EXPECT_TRUE(row->done) << row->status().toStdString();
    }
    EXPECT_EQ(downloaded(),
        QStringList({ "..-x.Qorlproject", "Match (1).Qorlproject", "Match (2).Qorlproject", "Match.Qorlproject" }));
    const QDir package(QDir(downloads).filePath("Match (2).Qorlproject"));
    EXPECT_EQ(
        QDir(package.filePath("videos")).entryList(QDir::Files, QDir::Name), QStringList({ "Match.mov", "Match.mp4" }));
    EXPECT_EQ(contents(package.filePath("timeline.json")), "{}");
    EXPECT_TRUE(QDir(package.filePath("playlists")).isEmpty());
    EXPECT_EQ(cloud.service.requests()[2].target, "/storage/a%2Fb.mp4") << "the access token is one path segment";
}

TEST_F(HeskDownloadRowTest, FailuresShowTheirTextLeaveNoPackageAndLetTheNextRowRun)
{
    const QString source = video("good.mp4", 5000);
    cloud.setFile("files/1", "good", "mp4", source);
    cloud.setFileAnswer("files/bad-type", accessAnswer("t", "mp4/../x"));
    cloud.setFileAnswer("files/broken", accessAnswer("broken", "mp4"));
    cloud.setStorage("/storage/broken.mp4", Response { 500, "text/html", "<html>server error</html>" });

    const std::pair<Response, QString> cases[] = {
        { Response { 404, "text/plain", "nothing" }, "Received status code 404" },
        { Response { 200, "application/json", heskJson({ { "error", "Project is archived" } }) },
            "Project is archived" },
        { Response { 200, "application/json", heskJson(projectReply({})) }, "No files found for the project" },
        { Response { 200, "application/json", "[1]" }, "Incorrect data received from the server" },
        { Response { 200, "application/json", heskJson(projectReply({ "files/bad-type" })) },
            "Incorrect response from the server" },
        { Response { 200, "application/json", heskJson(projectReply({ "files/1", "files/broken" })) },
            "Received status code 500" },
    };
    cloud.setProject("projects/good", projectReply({ "files/1" }));
    for (const auto& [response, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        cloud.setProject("projects/bad", response);
        const auto failing = HeskDownloadRow::create("projects/bad", "Match");
        const auto next = HeskDownloadRow::create("projects/good", "Next");
        ASSERT_TRUE(ended(failing));
        EXPECT_TRUE(failing->error);
        EXPECT_EQ(failing->status(), text);
        EXPECT_FALSE(failing->canPause) << "a failed row offers no pause";
        ASSERT_TRUE(ended(next));
        EXPECT_TRUE(next->done);
        EXPECT_EQ(downloaded(), QStringList({ "Next.Qorlproject" })) << "nothing of the failed row stays";
        failing->cancel();
        QDir(QDir(downloads).filePath("Next.Qorlproject")).removeRecursively();
        EXPECT_TRUE(holdsGivenBack());
    }

    // Logged out before its turn: the row fails at once instead of holding the queue.
    HeskApi::shared().logout();
    HeskApi::shared().resetForTesting();
    const auto orphan = HeskDownloadRow::create("projects/good", "Match");
    ASSERT_TRUE(ended(orphan));
    EXPECT_EQ(orphan->status(), "You are no longer logged in. Please log in and try again!");
    EXPECT_TRUE(holdsGivenBack());
}

TEST_F(HeskDownloadRowTest, PauseLetsTheNextRowRunAndResumeFetchesOnlyTheRest)
{
    const QString big = video("big.mp4", 3 * 1024 * 1024);
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    cloud.setProject("projects/5", projectReply({ "files/big" }));
    cloud.setFileAnswer("files/big", accessAnswer("big", "mp4"));
    cloud.setStorage("/storage/big.mp4", heldStorage(big, 1024 * 1024, holding, release));
    cloud.setProject("projects/6", projectReply({ "files/small" }));
    cloud.setFile("files/small", "small", "mp4", video("small.mp4", 1000));

    const auto row = HeskDownloadRow::create("projects/5", "Match");
    const auto next = HeskDownloadRow::create("projects/6", "Next");
    ASSERT_TRUE(waitUntil([&] { return holding && row->progress() > 0.2f; }));
    EXPECT_TRUE(row->canPause);
    row->isPaused = true;
    row->pause();
    release = true;
    ASSERT_TRUE(ended(next));
    EXPECT_TRUE(next->done);
    EXPECT_FALSE(row->done);
    EXPECT_TRUE(holdsGivenBack()) << "a paused row holds nothing";

    // The rest from where the file stopped; the hold is now out of the way.
    cloud.setStorage("/storage/big.mp4", Response { 200, "video/mp4", {}, big });
    row->isPaused = false;
    row->resume();
    ASSERT_TRUE(ended(row));
    ASSERT_TRUE(row->done) << row->status().toStdString();
    EXPECT_EQ(contents(QDir(downloads).filePath("Match.Qorlproject/videos/Match.mp4")), contents(big));
    const std::vector<Request> requests = cloud.service.requests();
    const Request& last = requests.back();
    EXPECT_EQ(last.target, "/storage/big.mp4");
    const qint64 from = last.header("range").value_or("bytes=0-").mid(6).chopped(1).toLongLong();
    EXPECT_GT(from, 0) << "resume asks for the rest only";
    EXPECT_TRUE(holdsGivenBack());
}

TEST_F(HeskDownloadRowTest, CancelDuringATransferLeavesNoPackageAndNoHold)
{
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    cloud.setProject("projects/5", projectReply({ "files/big" }));
    cloud.setFileAnswer("files/big", accessAnswer("big", "mp4"));
    cloud.setStorage("/storage/big.mp4", heldStorage(video("big.mp4", 2 * 1024 * 1024), 512 * 1024, holding, release));

    const auto row = HeskDownloadRow::create("projects/5", "Match");
    ASSERT_TRUE(waitUntil([&] { return holding.load(); }));
    row->cancel();
    release = true;
    EXPECT_TRUE(display.rows().empty());
    EXPECT_TRUE(waitUntil([] { return HeskApi::shared().serialDownloadGroup().count() == 0; }));
    spinEventLoop(100);
    EXPECT_TRUE(downloaded().isEmpty());
    EXPECT_FALSE(row->done);
    EXPECT_TRUE(holdsGivenBack());
}
