/*
 * Runs upload rows against a local fake of the service and checks what goes over the wire, which
 * status texts appear and what is left behind. A row exports its file, waits for its turn, sends
 * the data to "/upload/data" and the meta to "/upload/post"; after a failure or a pause it first
 * asks "/upload/pre" how much the service holds. Rows take turns, so many tests queue a second one
 * to see that a failed or removed row lets it through. Scripts answer outside the test's own
 * thread, so whatever they share with it is locked or atomic.
 */
#include "cloud/HeskUploadRow.h"
#include "platform/PrivateFiles.h"
#include "services/DataExtensions.h"
#include "services/SystemInformation.h"
#include "tests/cloud/HeskUploadTestSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using Request = FakeHeskService::Request;
using Response = FakeHeskService::Response;

// The upload endpoints, each answered by its script with the request and how many calls of that path came
// before it. Unscripted: "/upload/pre" at byte 0, the data and the meta accepted.
class UploadService {
public:
    using Script = std::function<Response(const Request&, int earlier)>;

    explicit UploadService(std::map<QString, Script> scripts = {})
        : m_scripts(std::move(scripts))
        , service([this](const Request& request) { return answer(request); })
    {
    }

    // Returns copies in order of arrival. A request is listed before its answer is ready, so tests
    // can wait for a transfer that is still being held open.
    std::vector<Request> calls(const QString& path) const
    {
        std::vector<Request> found;
        for (const Request& request : service.requests())
            if (request.target == path)
                found.push_back(request);
        return found;
    }

private:
    Response answer(const Request& request)
    {
        // Counted per path and not per row: the first call sees 0, and a second row's transfer
        // goes on from the first row's count.
        int earlier = 0;
        Script script;
        {
            // The lock covers the lookup and not the script. A script may block for a long time,
            // and other requests must be answered meanwhile.
            std::lock_guard lock(m_mutex);
            earlier = m_counts[request.target]++;
            const auto found = m_scripts.find(request.target);
            if (found != m_scripts.end())
                script = found->second;
        }
        // A script replaces the default answer for its path entirely; there is no falling back for
        // single calls.
        if (script)
            return script(request, earlier);
        if (request.target == QLatin1String("/upload/pre"))
            return Response { 200, "application/json", R"({"size":0})" };
        return Response { 200, "application/json", "{}" };
    }

    // Guards the counts, which change with each request. The scripts stay as they were given to
    // the constructor.
    std::mutex m_mutex;
    std::map<QString, Script> m_scripts;
    std::map<QString, int> m_counts;

public:
    // Declared last, so it starts after the mutex and the maps its handler uses exist, and is
    // destroyed before them.
    FakeHeskService service;
};

// The content type is JSON even for errors and empty bodies, so a row has to look at the body
// itself.
Response status(int code, QByteArray body = {})
{
    return Response { code, "application/json", std::move(body) };
}

// The first data transfer fails, so the second turn asks "/upload/pre", which answers `preBody`.
std::map<QString, UploadService::Script> failFirstDataThenPre(QByteArray preBody)
{
    // The count spans all rows, so the failure hits whichever row sends first. In these tests that
    // is the row made first; the one queued behind it gets 200.
    return { { "/upload/data",
                 [](const Request&, int earlier) { return earlier == 0 ? status(500) : status(200, "{}"); } },
        { "/upload/pre", [preBody](const Request&, int) { return status(200, preBody); } } };
}

QByteArray filePattern(int size)
{
    QByteArray bytes(size, '\0');
    // The values run 0, 7, 14 up to 252, then go on at 6, and repeat every 253 bytes. A transfer
    // resumed at byte 1000 should start with 169 and not 0, so a body cut at the wrong offset does
    // not match.
    for (int index = 0; index < size; ++index)
        bytes[index] = char(index * 7 % 253);
    return bytes;
}

// Keeps order and repeats, since one test expects the same text eight times.
std::vector<QString> retryTexts(const std::vector<QString>& statuses)
{
    std::vector<QString> retries;
    std::copy_if(statuses.begin(), statuses.end(), std::back_inserter(retries),
        [](const QString& text) { return text.startsWith(QLatin1String("Retry ")); });
    return retries;
}

class HeskUploadRowTest : public HeskUploadTest { };

TEST_F(HeskUploadRowTest, aFreshRowStreamsTheWholeFileWithoutAskingForAnOffsetThenPostsTheMeta)
{
    UploadService upload;
    route(upload.service);
    // Large enough to make the transfer more than a token body, yet still one request.
    const QByteArray bytes = filePattern(300 * 1000);
    const auto row = makeRow(bytes);
    EXPECT_EQ(row->name(), QStringLiteral("Final third"));
    EXPECT_EQ(row->kindTitle(), QStringLiteral("Video"));
    EXPECT_EQ(row->icon(), QStringLiteral("icloud.and.arrow.up"));
    ASSERT_TRUE(row->url);
    const QString file = *row->url;
    // The exported file is named after the row's hash, the same value the service receives as
    // "x-hash".
    EXPECT_EQ(QFileInfo(file).fileName(), row->fileHash() + QStringLiteral(".mp4"));
    EXPECT_EQ(row->fileHash().size(), 16);
    EXPECT_TRUE(waitUntil([&] { return row->done; })) << row->status().toStdString();

    // A row that has never failed has nothing to resume, so it goes straight to the data.
    EXPECT_TRUE(upload.calls("/upload/pre").empty());
    const std::vector<Request> data = upload.calls("/upload/data");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0].method, QStringLiteral("POST"));
    EXPECT_EQ(data[0].body, bytes);
    EXPECT_EQ(data[0].contentType, QStringLiteral("application/octet-stream"));
    EXPECT_EQ(data[0].accept, QStringLiteral("application/json"));
    // The checksum is compared with one computed here from the original bytes, so it covers the
    // export as well as the transfer.
    const std::map<QString, QString> expected { { "x-qorl-version", appVersionString() },
        { "x-organisation", "organisations/12" }, { "x-hash", row->fileHash() }, { "x-user", "user/1" },
        { "x-token", "secret-token" }, { "x-filesize", QString::number(bytes.size()) },
        { "x-sha256", hexString(sha256(bytes)) } };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(data[0].header(name), value) << name.toStdString();
    // A missing header, and not "0", is what marks a transfer from the beginning.
    EXPECT_EQ(data[0].header("x-startbyte"), std::nullopt);

    const std::vector<Request> post = upload.calls("/upload/post");
    ASSERT_EQ(post.size(), 1u);
    EXPECT_EQ(heskBody(post[0]), heskUploadMeta());
    EXPECT_EQ(post[0].contentType, QStringLiteral("application/json"));
    // The meta request repeats hash and checksum, so the service can match it to the data, but
    // gives no file size: its body is JSON.
    EXPECT_EQ(post[0].header("x-filesize"), std::nullopt);
    EXPECT_EQ(post[0].header("x-sha256"), hexString(sha256(bytes)));
    EXPECT_EQ(post[0].header("x-hash"), row->fileHash());

    std::vector<QString> shown = display.statuses(row.get());
    const std::vector<QString> road { "Exporting", "Waiting", "Uploading", "Creating file on Hestavel", "Done" };
    // Each search starts where the last one ended, so the steps must come in this order while
    // other texts, such as progress, may lie between them.
    auto at = shown.begin();
    for (const QString& step : road) {
        at = std::find(at, shown.end(), step);
        EXPECT_NE(at, shown.end()) << "status " << step.toStdString() << " in its turn";
    }
    EXPECT_EQ(row->progressPercentage(), 100);
    EXPECT_FALSE(QFile::exists(file)) << "the exported copy goes once the service has it";
    EXPECT_TRUE(holdsGivenBack());
}

TEST_F(HeskUploadRowTest, aResumedRowStartsWhereTheServiceStands)
{
    const QByteArray bytes = filePattern(50 * 1000);
    // `startByte` is the header expected on the second transfer, empty when it must be absent.
    // `sentFrom` is the first byte of its body, or -1 when no second transfer may happen.
    struct Case {
        qint64 size;
        std::optional<QString> startByte;
        qsizetype sentFrom;
    };
    // With 1000 of 50000 bytes held, the second transfer says "1000" and carries the last 49000. A
    // size equal to the file, or five bytes beyond it, both count as complete.
    for (const Case& c : { Case { 0, std::nullopt, 0 }, Case { 1000, QStringLiteral("1000"), 1000 },
             Case { bytes.size(), std::nullopt, -1 }, Case { bytes.size() + 5, std::nullopt, -1 } }) {
        SCOPED_TRACE(c.size);
        UploadService upload(failFirstDataThenPre("{\"size\":" + QByteArray::number(c.size) + "}"));
        route(upload.service);
        const auto row = makeRow(bytes);
        const auto next = makeRow(filePattern(100), heskUploadMeta("Next"));
        ASSERT_TRUE(waitUntil([&] { return row->done && next->done; })) << row->status().toStdString();
        const std::vector<Request> pre = upload.calls("/upload/pre");
        // One call although there are two rows: the second row has not failed and so never asks.
        ASSERT_EQ(pre.size(), 1u);
        EXPECT_EQ(pre[0].header("x-filesize"), QString::number(bytes.size()));
        EXPECT_EQ(pre[0].header("x-hash"), row->fileHash());
        EXPECT_EQ(pre[0].header("x-startbyte"), std::nullopt);
        EXPECT_TRUE(pre[0].body.isEmpty());
        std::vector<Request> data = upload.calls("/upload/data");
        // The queued row sends to the same path, so its transfer is taken out before counting.
        std::erase_if(data, [&](const Request& request) { return request.header("x-hash") != row->fileHash(); });
        if (c.sentFrom < 0) {
            // The service holds the whole file: only the meta goes.
            EXPECT_EQ(data.size(), 1u);
            const std::vector<QString> shown = display.statuses(row.get());
            EXPECT_NE(std::find(shown.begin(), shown.end(), "Creating file on Hestavel"), shown.end());
        } else {
            ASSERT_EQ(data.size(), 2u);
            EXPECT_EQ(data[1].header("x-startbyte"), c.startByte);
            EXPECT_EQ(data[1].body, bytes.mid(c.sentFrom));
        }
        // One meta for each row, even where the service already held all the data.
        EXPECT_EQ(upload.calls("/upload/post").size(), 2u);
        row->cancel();
        next->cancel();
    }
}

TEST_F(HeskUploadRowTest, failuresInARowShowTheirCountAndTheSixtyFirstFailsTheRow)
{
    // The first row's data fails once, then every "/upload/pre" of it: one count for both.
    std::mutex mutex;
    // Read by the scripts while the test sets it, hence the mutex. Both are declared before
    // `upload`, whose scripts hold references to them.
    QString failing;
    const auto isFailing = [&](const Request& request) {
        std::lock_guard lock(mutex);
        return request.header("x-hash") == failing;
    };
    UploadService upload(
        { { "/upload/data",
              [&](const Request& request, int) { return isFailing(request) ? status(500) : status(200, "{}"); } },
            { "/upload/pre", [&](const Request&, int) { return status(503); } } });
    route(upload.service);
    const auto row = makeRow(filePattern(4000));
    {
        std::lock_guard lock(mutex);
        // The hash is known only once the row exists, so it cannot be given to the scripts when
        // they are built.
        failing = row->fileHash();
    }
    const auto next = makeRow(filePattern(100), heskUploadMeta("Next"));
    ASSERT_TRUE(waitUntil([&] { return row->error && next->done; })) << row->status().toStdString();

    // The first failure is the data's 500 and gives "Retry 1/60...". The first 59 refusals of
    // "/upload/pre" give counts 2 to 60, with the reason shown from the sixth on. The 60th refusal
    // is failure 61: it shows no retry text and ends the row with the bare reason.
    std::vector<QString> expected;
    for (int count = 1; count <= 60; ++count)
        expected.push_back(count < 6 ? QStringLiteral("Retry %1/60...").arg(count)
                                     : QStringLiteral("Retry %1/60: (Received status code 503)").arg(count));
    EXPECT_EQ(retryTexts(display.statuses(row.get())), expected);
    EXPECT_EQ(row->status(), QStringLiteral("Received status code 503"));
    EXPECT_EQ(upload.calls("/upload/pre").size(), 60u);
    EXPECT_FALSE(row->done);
    EXPECT_TRUE(holdsGivenBack()) << "a failed row keeps the machine awake no longer";
}

TEST_F(HeskUploadRowTest, progressOfADataTransferSetsTheCountBack)
{
    // Eight transfers fail after their body has gone out, and the ninth succeeds.
    UploadService upload({ { "/upload/data",
        [](const Request&, int earlier) { return earlier < 8 ? status(502) : status(200, "{}"); } } });
    route(upload.service);
    const auto row = makeRow(filePattern(20000));
    ASSERT_TRUE(waitUntil([&] { return row->done; })) << row->status().toStdString();
    const std::vector<QString> retries = retryTexts(display.statuses(row.get()));
    // Each transfer made progress, so each failure counts as the first again. Without that the
    // texts would climb to "Retry 8/60", with the status code shown from the sixth.
    EXPECT_EQ(retries, std::vector<QString>(8, QStringLiteral("Retry 1/60...")));
    EXPECT_EQ(upload.calls("/upload/pre").size(), 8u);
}

TEST_F(HeskUploadRowTest, aConflictOrAFullDiskIsNotRetriedAndTheNextRowStarts)
{
    // Both codes mean that sending the same bytes again cannot help, so the row ends at once with
    // a text of its own instead of the status code.
    for (const auto& [code, text] : { std::pair { 409,
                                          "SHA256 checksums do not match, file was altered during upload and might be "
                                          "unplayable!" },
             std::pair { 412, "Not enough diskspace" } }) {
        SCOPED_TRACE(code);
        UploadService upload({ { "/upload/data",
            [code = code](const Request&, int earlier) { return earlier == 0 ? status(code) : status(200, "{}"); } } });
        route(upload.service);
        const auto row = makeRow(filePattern(1000));
        const auto next = makeRow(filePattern(100), heskUploadMeta("Next"));
        ASSERT_TRUE(waitUntil([&] { return row->error && next->done; })) << row->status().toStdString();
        EXPECT_EQ(row->status(), QString::fromLatin1(text));
        EXPECT_TRUE(retryTexts(display.statuses(row.get())).empty());
        EXPECT_TRUE(upload.calls("/upload/pre").empty());
        // The refused transfer and the next row's; a retry would make it three.
        EXPECT_EQ(upload.calls("/upload/data").size(), 2u);
        row->cancel();
        next->cancel();
    }
}

TEST_F(HeskUploadRowTest, aRowThatCannotGoOnFailsWithItsTextAndTheNextRowStarts)
{
    QJsonObject withoutOrganisation = heskUploadMeta();
    withoutOrganisation.remove("organisation");
    // Present but a number: the organisation has to be a string, so this is refused just like a
    // missing one.
    QJsonObject numberOrganisation = heskUploadMeta();
    numberOrganisation["organisation"] = 12;
    struct Case {
        QJsonObject meta;
        std::optional<QByteArray> preBody;
        QString text;
    };
    // The first two rows fail on their own meta. The others fail once, then get a 200 from
    // "/upload/pre" that cannot be used: an array, a size given as text, or a size that is not
    // whole. An "error" text in that answer is shown as it stands.
    for (const Case& c : { Case { withoutOrganisation, std::nullopt, "Organisation is required!" },
             Case { numberOrganisation, std::nullopt, "Organisation is required!" },
             Case { heskUploadMeta(), QByteArray("[1,2]"), "Unknown error" },
             Case { heskUploadMeta(), QByteArray(R"({"size":"12"})"), "Unknown error" },
             Case { heskUploadMeta(), QByteArray(R"({"size":1.5})"), "Unknown error" },
             Case { heskUploadMeta(), QByteArray(R"({"error":"Upload expired"})"), "Upload expired" } }) {
        SCOPED_TRACE(c.text.toStdString());
        UploadService upload(c.preBody ? failFirstDataThenPre(*c.preBody) : std::map<QString, UploadService::Script>());
        route(upload.service);
        const auto row = makeRow(filePattern(1000), c.meta);
        const auto next = makeRow(filePattern(100), heskUploadMeta("Next"));
        ASSERT_TRUE(waitUntil([&] { return row->error && next->done; })) << row->status().toStdString();
        EXPECT_EQ(row->status(), c.text);
        EXPECT_FALSE(row->done);
        row->cancel();
        next->cancel();
    }
}

TEST_F(HeskUploadRowTest, aRefusedMetaShowsTheServiceTextOrKeepsTheCreatingText)
{
    // A JSON object without "error" leaves the text of the current step in place, one with it
    // replaces that text, and a body that is no JSON falls back to the status code.
    for (const auto& [body, text] : { std::pair { QByteArray("{}"), "Creating file on Hestavel" },
             std::pair { QByteArray(R"({"error":"Folder gone"})"), "Folder gone" },
             std::pair { QByteArray(), "Received status code 500" } }) {
        SCOPED_TRACE(text);
        UploadService upload({ { "/upload/post", [body = body](const Request&, int) { return status(500, body); } } });
        route(upload.service);
        const auto row = makeRow(filePattern(1000));
        ASSERT_TRUE(waitUntil([&] { return row->error; })) << row->status().toStdString();
        EXPECT_EQ(row->status(), QString::fromLatin1(text));
        EXPECT_FALSE(row->done);
        EXPECT_EQ(upload.calls("/upload/post").size(), 1u) << "the meta is not retried by itself";
        row->cancel();
    }
}

TEST_F(HeskUploadRowTest, onlyTheBooleanTrueMakesAProjectUpload)
{
    // Yields no exporter: the kind follows from the meta, so nothing has to be exported here.
    const HeskUploadRow::ExportStarter never
        = [](const QString&, VideoExporter::ProgressHandler) { return std::shared_ptr<VideoExporter>(); };
    // The text "true" and the number 1 both stay "Video", so the value's JSON type counts and not
    // whether it looks true.
    for (const auto& [value, kind] :
        { std::pair { QJsonValue(true), "Project" }, std::pair { QJsonValue("true"), "Video" },
            std::pair { QJsonValue(1), "Video" }, std::pair { QJsonValue(false), "Video" } }) {
        QJsonObject meta = heskUploadMeta();
        meta["createProject"] = value;
        const auto row = HeskUploadRow::create("Match", meta, never);
        EXPECT_EQ(row->kindTitle(), QString::fromLatin1(kind));
        row->cancel();
    }
}

// Holds the first data transfer open until released, so a test can pause or remove a row during it.
class HeldDataService {
public:
    HeldDataService()
        : upload({ { "/upload/data", [this](const Request&, int earlier) {
                        // Later transfers pass straight through, so a resumed row or the next in
                        // the queue is not held up.
                        if (earlier == 0) {
                            // The time limit ends the wait even if a test stops early without
                            // releasing it.
                            const auto until
                                = std::chrono::steady_clock::now() + std::chrono::milliseconds(scaledMs(60000));
                            while (!released && std::chrono::steady_clock::now() < until)
                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                        }
                        return status(200, "{}");
                    } } })
    {
    }
    // Runs before the members are destroyed, so a handler still waiting can leave its loop before
    // the service goes down.
    ~HeldDataService() { released = true; }

    // Declared before `upload`, because the handler reads it for as long as the service lives.
    std::atomic<bool> released { false };
    UploadService upload;
};

TEST_F(HeskUploadRowTest, aPauseStopsTheTransferAndGivesTheHoldBackAndAResumeGoesOnFromTheService)
{
    HeldDataService held;
    route(held.upload.service);
    const QByteArray bytes = filePattern(30000);
    const auto row = makeRow(bytes);
    // The request has arrived but is unanswered, so the pause below falls in the middle of a
    // transfer.
    ASSERT_TRUE(waitUntil([&] { return held.upload.calls("/upload/data").size() == 1; }));
    EXPECT_EQ(PowerManager::holdCount(), 1);

    // As the window does: the flag first.
    row->isPaused = true;
    row->pause();
    EXPECT_TRUE(row->isPausing());
    // Within the quiet time a resume is ignored.
    row->isPaused = false;
    // The flag is cleared and set again around this call, as if a user had clicked twice quickly.
    // The row must still end up paused.
    row->resume();
    row->isPaused = true;
    ASSERT_TRUE(waitUntil([&] { return row->status() == QLatin1String("Paused"); })) << row->status().toStdString();
    EXPECT_TRUE(holdsGivenBack());
    // A resume counts only after the quiet time, so the test waits for it to end before the real
    // one.
    ASSERT_TRUE(waitUntil([&] { return !row->isPausing(); }));
    // The paused row has left the queue, so it does not keep other rows waiting.
    EXPECT_EQ(HeskApi::shared().serialUploadGroup().count(), 0u);
    // Had the early resume taken effect, the row would have asked for its offset here.
    EXPECT_TRUE(held.upload.calls("/upload/pre").empty());
    held.released = true;

    row->isPaused = false;
    row->resume();
    ASSERT_TRUE(waitUntil([&] { return row->done; })) << row->status().toStdString();
    // The resumed row asks once where to start. The service answers 0, so the second transfer is
    // the whole file again.
    EXPECT_EQ(held.upload.calls("/upload/pre").size(), 1u);
    EXPECT_EQ(held.upload.calls("/upload/data").size(), 2u);
    EXPECT_TRUE(holdsGivenBack());
    EXPECT_FALSE(QFile::exists(*row->url));
}

TEST_F(HeskUploadRowTest, aRemovedRowStopsItsTransferGivesTheHoldBackAndLeavesNoFile)
{
    HeldDataService held;
    route(held.upload.service);
    const auto row = makeRow(filePattern(30000));
    const auto next = makeRow(filePattern(100), heskUploadMeta("Next"));
    ASSERT_TRUE(waitUntil([&] { return held.upload.calls("/upload/data").size() == 1; }));
    // Copied before the row is cancelled, so that the path can still be checked afterwards.
    const QString file = *row->url;
    EXPECT_TRUE(QFile::exists(file));
    // The file lies in a folder of this process, which another instance's start-up clean-up keeps.
    const QFileInfo folder(QFileInfo(file).path());
    EXPECT_EQ(folder.path(), PrivateFiles::scratchRoot());
    EXPECT_TRUE(folder.fileName().startsWith(QStringLiteral("upload-%1-").arg(QCoreApplication::applicationPid())));
    // Neither the group nor others may read the folder that holds the exported video.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The clean-up is run while the upload is under way; a folder whose process is still alive
    // must survive it.
    PrivateFiles::removeUnusedScratchFolders();
    EXPECT_TRUE(QFile::exists(file));
    row->cancel();
    // Checked without waiting: `cancel` itself removes the file and its folder, although the
    // service still holds the request open.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath()));
    // The first transfer has not been released, so the next row gets its turn through the cancel
    // and not through an answer.
    ASSERT_TRUE(waitUntil([&] { return next->done; })) << next->status().toStdString();
    EXPECT_TRUE(holdsGivenBack());
    // Leaves time for late events of the stopped transfer, which must not mark the row as done or
    // send its meta.
    spinEventLoop(50);
    EXPECT_FALSE(row->done);
    EXPECT_EQ(held.upload.calls("/upload/post").size(), 1u) << "only the next row's meta";
}

} // namespace
