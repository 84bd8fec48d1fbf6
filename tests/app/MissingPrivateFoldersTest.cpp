// When the user's private scratch and cache folders cannot be made, what would have gone there goes nowhere: a
// bare name would land in, or a removal empty, whatever folder the program was started in.

#include "app/ui/AutoUpdateViewController.h"
#include "platform/PrivateFiles.h"
#include "services/Functions.h"
#include "services/UpdateDownload.h"
#include "webserver/HLSVod.h"
#include "webserver/StreamStores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A plain file in the place of a folder, for its lifetime; the folder is put back after.
class FileInPlaceOfFolder {
public:
    explicit FileInPlaceOfFolder(QString path)
        : m_path(std::move(path))
        , m_aside(m_path + QStringLiteral(".aside"))
    {
        QDir().mkpath(QFileInfo(m_path).path());
        m_moved = QFileInfo::exists(m_path) && QDir().rename(m_path, m_aside);
        QFile file(m_path);
        m_placed = file.open(QIODevice::WriteOnly);
    }
    ~FileInPlaceOfFolder()
    {
        QFile::remove(m_path);
        if (m_moved)
            QDir().rename(m_aside, m_path);
    }
    bool placed() const { return m_placed; }

private:
    QString m_path;
    QString m_aside;
    bool m_moved = false;
    bool m_placed = false;
};

// Runs in `folder` for its lifetime.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

} // namespace

TEST(MissingPrivateFolders, nothingLandsInOrLeavesTheWorkingFolder)
{
    QTemporaryDir working;
    ASSERT_TRUE(working.isValid());
    const QString kept = QDir(working.path()).filePath(QStringLiteral("kept.txt"));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const WorkingFolder inside(working.path());
    ASSERT_FALSE(PrivateFiles::scratchRoot().isEmpty());
    const FileInPlaceOfFolder noScratch(
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("Scratch")));
    const FileInPlaceOfFolder noCache(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
            .filePath(QStringLiteral("com.Quorlane.CacheItems")));
    ASSERT_TRUE(noScratch.placed() && noCache.placed());
    ASSERT_TRUE(Functions::temporaryItemsURL().isEmpty());
    ASSERT_TRUE(Functions::cacheItemsURL().isEmpty());

    // The update has nowhere to go and says so.
    EXPECT_TRUE(AutoUpdateViewController::destinationFileUrl().isEmpty());
    UpdateDownload download;
    QString error;
    EXPECT_FALSE(download.start(QUrl(QStringLiteral("https://127.0.0.1:9/p.deb")), QString(64, QLatin1Char('0')),
        std::nullopt, AutoUpdateViewController::destinationFileUrl(), &error));
    EXPECT_EQ(error, QStringLiteral("Error creating download location"));

    // The web server's on-demand streams have no folder, and a project's end removes none.
    EXPECT_TRUE(HLSVod::projectFolder(QStringLiteral("PROJECT")).isEmpty());
    const auto stores = StreamStores::create();
    StreamStores::removeDocument(stores, QStringLiteral("PROJECT"));

    EXPECT_EQ(QDir(working.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("kept.txt") });
}
