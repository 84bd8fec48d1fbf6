#pragma once

#include "platform/AtomicFile.h"
#include "platform/Document.h"
#include "platform/TemporaryHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

// Another user who may write into a document's folder (a team share without the sticky bit, a USB stick): at one of
// the fixed points of a save it renames the temporary away and puts a link, a FIFO or a folder at its name.
namespace otheruser {

enum class Plant { link, fifo, folder };

inline const char* nameOf(Plant plant)
{
    return plant == Plant::link ? "link" : plant == Plant::fifo ? "FIFO" : "folder";
}

inline const char* nameOf(TemporaryHooks::Point point)
{
    using Point = TemporaryHooks::Point;
    return point == Point::made ? "made" : point == Point::firstContents ? "first contents" : "before the commit";
}

// Puts `plant` at `path`; a link leads to `linkTarget`.
inline bool plantAt(const QString& path, Plant plant, const QString& linkTarget)
{
    switch (plant) {
    case Plant::link:
        return QFile::link(linkTarget, path);
    case Plant::fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Plant::folder:
        return QDir().mkdir(path);
    }
    return false;
}

// While it lives, the first temporary made beside `folder`'s entries that reaches `point` is renamed to
// "<folder>/moved-away" and `plant` takes its name; `swapped` says it happened.
class Swap {
public:
    Swap(const QString& folder, TemporaryHooks::Point point, Plant plant, QString linkTarget)
    {
        const QString shared = QFileInfo(folder).canonicalFilePath();
        TemporaryHooks::setForTesting(
            [this, shared, point, plant, linkTarget](TemporaryHooks::Point reached, const QString& temporary) {
                if (m_swapped || reached != point
                    || QFileInfo(QFileInfo(temporary).absolutePath()).canonicalFilePath() != shared
                    || !AtomicFile::isTemporaryName(QFileInfo(temporary).fileName(), AtomicFile::Purpose::save))
                    return;
                m_swapped = ::rename(QFile::encodeName(temporary).constData(),
                                QFile::encodeName(shared + QStringLiteral("/moved-away")).constData())
                        == 0
                    && plantAt(temporary, plant, linkTarget);
                m_planted = temporary;
            });
    }
    ~Swap() { TemporaryHooks::setForTesting({}); }
    Swap(const Swap&) = delete;
    Swap& operator=(const Swap&) = delete;

    bool swapped() const { return m_swapped; }
    // Where the plant is.
    const QString& planted() const { return m_planted; }

private:
    bool m_swapped = false;
    QString m_planted;
};

// The mode bits of `path` itself (a link's own, not its target's).
inline mode_t modeOf(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

inline bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

// A folder another user may write into and, outside it, a file only the analyst may read, holding "secret".
struct SharedFolder {
    QTemporaryDir root;
    QString folder = root.filePath(QStringLiteral("shared"));
    QString secret = root.filePath(QStringLiteral("private.txt"));

    SharedFolder()
    {
        QDir().mkpath(folder);
        QFile file(secret);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("secret") == 6);
        EXPECT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }
};

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Saves `document`, edited and saved before at its file, while another user swaps the save's temporary for a link
// to `secret` just before the commit: the save says so, the file is as it was and no link, `secret` keeps its bytes
// and mode, and nothing else is left in the folder.
inline void expectSaveDefeatedBySwap(Document& document, const QString& secret)
{
    const QString path = document.fileUrl();
    const QByteArray before = bytesOf(path);
    const QByteArray secretBytes = bytesOf(secret);
    const mode_t secretMode = modeOf(secret);
    std::optional<Error> error = Error("not called");
    {
        const Swap swap(QFileInfo(path).absolutePath(), TemporaryHooks::Point::beforeCommit, Plant::link, secret);
        document.save([&error](const std::optional<Error>& saved) { error = saved; });
        ASSERT_TRUE(swap.swapped());
        ASSERT_TRUE(QFile::remove(swap.planted()));
    }
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->localizedDescription().contains("its temporary was replaced by another"))
        << error->localizedDescription().toStdString();
    EXPECT_TRUE(document.isDocumentEdited());
    EXPECT_FALSE(isLink(path));
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(bytesOf(secret), secretBytes);
    EXPECT_EQ(modeOf(secret), secretMode);
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList { QFileInfo(path).fileName() });
}

} // namespace otheruser
