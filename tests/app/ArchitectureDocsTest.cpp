// The developers' architecture page, checked against the tree it describes, and the repository against links to
// anything outside it.

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A path the page writes (`scheme/ui/`, `platform/LazyLibrary`, `cmake/LazyLibraries.cmake`): a file, a folder, or
// a class's file pair; "each folder's `ui/`" is a folder of some subsystem.
bool existsInTree(const QString& path)
{
    const auto exists = [](const QString& full) {
        return QFileInfo::exists(full) || QFileInfo::exists(full + QStringLiteral(".h"));
    };
    const QDir root(sourceDir());
    if (exists(root.filePath(path)))
        return true;
    const QStringList folders = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return std::any_of(folders.begin(), folders.end(),
        [&](const QString& folder) { return exists(root.filePath(folder + QLatin1Char('/') + path)); });
}

} // namespace

TEST(ArchitectureDocs, everyFileFolderAndClassThePageNamesIsThere)
{
    const QString page = textOfFile(sourceDir() + QStringLiteral("/docs/architecture.md"));
    ASSERT_FALSE(page.isEmpty());
    const QRegularExpression code(QStringLiteral("`([^`\\s]+)`"));
    int paths = 0;
    for (const QRegularExpressionMatch& match : code.globalMatch(page)) {
        const QString name = match.captured(1);
        if (!name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('<')))
            continue;
        ++paths;
        EXPECT_TRUE(existsInTree(name)) << "docs/architecture.md names " << name.toStdString();
    }
    EXPECT_GE(paths, 20);
    // "`ExportRow` (`export/`)", "`HighlightButtonPress` (`scheme/`)": the class's header in that folder.
    const QRegularExpression placed(QStringLiteral("`(\\w+)(?:::\\w+)?` \\(`(\\w+(?:/\\w+)*)/`\\)"));
    int classes = 0;
    for (const QRegularExpressionMatch& match : placed.globalMatch(page)) {
        ++classes;
        EXPECT_TRUE(existsInTree(match.captured(2) + QLatin1Char('/') + match.captured(1)))
            << "docs/architecture.md places " << match.captured(1).toStdString() << " in "
            << match.captured(2).toStdString();
    }
    EXPECT_GE(classes, 5);
    const QRegularExpression link(QStringLiteral(R"(\]\(([^)\s#]+)[^)]*\))"));
    for (const QRegularExpressionMatch& match : link.globalMatch(page)) {
        if (!match.captured(1).contains(QStringLiteral("://"))) {
            EXPECT_TRUE(QFileInfo::exists(sourceDir() + QStringLiteral("/docs/") + match.captured(1)))
                << match.captured(1).toStdString();
        }
    }
}

TEST(ArchitectureDocs, noFileOfTheRepositoryLinksOutsideIt)
{
    // Spelt in two pieces so that this file does not name it either.
    const QByteArray outside = QByteArray("../") + "shared";
    const QDir root(sourceDir());
    int files = 0;
    QDirIterator each(root.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (each.hasNext()) {
        const QString path = each.next();
        const QString relative = root.relativeFilePath(path);
        // Build trees and the version control's own files are not the repository's content.
        if (relative.startsWith(QStringLiteral("build")) || relative.startsWith(QLatin1Char('.')))
            continue;
        if (each.fileInfo().size() > 4 * 1024 * 1024)
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++files;
        EXPECT_FALSE(file.readAll().contains(outside)) << relative.toStdString() << " links outside the repository";
    }
    EXPECT_GT(files, 100);
}
