#pragma once

#include "platform/DocumentController.h"
#include "platform/PropertyList.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "services/CoreDataController.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <mutex>
#include <optional>

// Real stand-alone playlist packages in a temporary folder, opened through the document controller as the
// application opens them, and the log lines they write.
namespace playlisttest {

inline QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

inline std::mutex& capturedLogLock()
{
    static std::mutex lock;
    return lock;
}

inline void captureLine(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard lock(capturedLogLock());
    capturedLog() << message;
}

inline bool logContains(const QString& text)
{
    std::lock_guard lock(capturedLogLock());
    return capturedLog().filter(text).size() > 0;
}

inline QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

class PlaylistDocumentFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        database = std::make_shared<CoreDataController>(folder.filePath(QStringLiteral("Documents")), 0);
        CoreDataController::setShared(database);
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(PlaylistDocument::typeName),
            { QString::fromLatin1(PlaylistDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<PlaylistDocument>(); } });
        {
            std::lock_guard lock(capturedLogLock());
            capturedLog().clear();
        }
        previousHandler = qInstallMessageHandler(captureLine);
        // Every test's windows start with the dividers of a first opening.
        UserDefaults::standard().removeObject(QStringLiteral("standalonePlaylistSplitView"));
        // Every alert is counted and answered with its first button, so that none waits for a user.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            ++alerts;
            alertTexts.append(alert.text());
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
    }
    void TearDown() override
    {
        for (const auto& document : opened) {
            if (document && !document->isClosed())
                document->close();
        }
        for (const auto& document : opened) {
            if (document)
                document->waitForWrites();
        }
        opened.clear();
        QCoreApplication::processEvents();
        qInstallMessageHandler(previousHandler);
        SkinnedAlert::setTestResponder(nullptr);
        CoreDataController::setShared(nullptr);
    }

    QString packagePath(const QString& name) const
    {
        return folder.filePath(name + QLatin1Char('.') + QString::fromLatin1(PlaylistDocument::packageExtension));
    }

    // A package holding only "playlist.json" with these bytes.
    QString makePackage(const QString& name, const QByteArray& record)
    {
        const QString path = packagePath(name);
        EXPECT_TRUE(writeFile(QDir(path).filePath(QString::fromLatin1(PlaylistDocument::recordFileName)), record));
        return path;
    }

    // A black 64x64 clip of `seconds` made with ffmpeg once per test; empty when ffmpeg fails.
    QString video(int seconds = 3)
    {
        const QString path = folder.filePath(QStringLiteral("clip-%1.mp4").arg(seconds));
        if (QFileInfo(path).size() > 0)
            return path;
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("color=c=black:s=64x64:r=5:d=%1").arg(seconds),
                "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path });
        if (!ffmpeg.waitForFinished(scaledMs(60000)) || ffmpeg.exitCode() != 0)
            return {};
        return path;
    }

    // A new package as the creators make one: its own playlist with the clean-up on, saved, one clip item per
    // video name (each a copy of `source`, by default the black ffmpeg clip, in "videos").
    std::shared_ptr<PlaylistDocument> createPackage(
        const QString& name, const QStringList& videoNames, const QString& source = QString())
    {
        const QString path = packagePath(name);
        auto document = std::make_shared<PlaylistDocument>();
        document->undoManager()->setGroupsByEvent(false);
        opened.push_back(document);
        document->setFileUrl(path);
        auto playlist = Playlist::initWithPlaylistDocument(path, name, document.get());
        playlist->shouldCleanup = true;
        document->setPlaylist(playlist);
        document->setShouldSave(true);
        document->setShouldCleanupOnClose(true);
        QDir().mkpath(QDir(path).filePath(QStringLiteral("videos")));
        const QString clip = source.isEmpty() ? video() : source;
        if (clip.isEmpty())
            return nullptr;
        document->undoManager()->disableUndoRegistration();
        for (const QString& videoName : videoNames) {
            const QString copy = QDir(path).filePath(QStringLiteral("videos/") + videoName);
            if (!QFile::copy(clip, copy))
                return nullptr;
            auto item = PlaylistHighlight::initStandaloneVideo(copy, QFileInfo(videoName).completeBaseName(), playlist);
            if (!item)
                return nullptr;
            playlist->addHighlights(item);
        }
        document->undoManager()->enableUndoRegistration();
        document->saveDocument();
        // The saves the additions queued as well.
        spinEventLoop(20);
        document->waitForWrites();
        QCoreApplication::processEvents();
        return document;
    }

    // Closes a package made by createPackage with its files kept, once its writes are done; its path.
    static QString putAway(PlaylistDocument& created)
    {
        const QString path = created.fileUrl();
        created.setShouldCleanupOnClose(false);
        created.close();
        created.waitForWrites();
        return path;
    }

    struct Opened {
        std::shared_ptr<PlaylistDocument> document;
        std::optional<Error> error;
    };
    // Opens through the shared controller (with its window when `display`) and waits until the items are in or
    // the open failed.
    Opened open(const QString& path, bool display = false)
    {
        bool ended = false;
        Opened result;
        DocumentController::shared().openDocument(
            path, display, [&](std::shared_ptr<Document> document, bool, const std::optional<Error>& error) {
                result.document = std::dynamic_pointer_cast<PlaylistDocument>(document);
                result.error = error;
                ended = true;
            });
        EXPECT_TRUE(waitUntil([&] { return ended; }));
        if (result.document)
            opened.push_back(result.document);
        return result;
    }

    static QVariantMap plist(const QString& package)
    {
        const auto read = PropertyList::readFile(QDir(package).filePath(QStringLiteral("playlist.plist")));
        return read ? read->toMap() : QVariantMap();
    }

    static void save(PlaylistDocument& document)
    {
        document.saveDocument();
        document.waitForWrites();
        QCoreApplication::processEvents();
    }

    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    std::vector<std::shared_ptr<PlaylistDocument>> opened;
    QtMessageHandler previousHandler = nullptr;
    int alerts = 0;
    QStringList alertTexts;
};

} // namespace playlisttest
