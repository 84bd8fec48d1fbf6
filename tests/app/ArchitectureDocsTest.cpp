// The developers' architecture page, checked against the tree it describes, and the repository against links to
// anything outside it.

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// scripts/check-layers' verdict on one include: "allowed" or "refused", or why it did not run.
QString layerVerdict(const char* file, const char* header)
{
    QProcess script;
    script.setProcessEnvironment(childTestEnvironment());
    script.start(QStringLiteral("python3"),
        { sourceDir() + QStringLiteral("/scripts/check-layers"), QStringLiteral("--may-include"),
            QString::fromLatin1(file), QString::fromLatin1(header) });
    if (!script.waitForFinished(scaledMs(60000)))
        return QStringLiteral("did not finish");
    return QString::fromUtf8(script.readAllStandardOutput()).trimmed();
}

} // namespace

// The layer rule as the page's table states it: the windows' folders one layer that may include each other and
// everything below, the project window's folder above them all, start-up on top.
TEST(ArchitectureDocs, theLayerCheckRefusesEveryIncludeOfTheApplicationFromBelow)
{
    const struct {
        const char* file;
        const char* header;
        const char* verdict;
    } cases[] {
        { "project/ui/ProviderImportPanel.cpp", "app/ui/MainWindowController.h", "refused" },
        { "cloud/ui/HeskLoginWindowController.h", "app/ui/SkinnedProjectWindows.h", "refused" },
        { "widgets/HelpButton.cpp", "app/ui/ApplicationMenus.h", "refused" },
        { "project/ProjectDocument.cpp", "app/AppDelegate.h", "refused" },
        { "app/ui/MainWindowController.cpp", "app/AppDelegate.h", "refused" },
        { "capture/ui/CaptureSetupWindowController.cpp", "webserver/ui/RemoteLinkWidgets.h", "allowed" },
        { "app/ui/MainWindowController.cpp", "project/ui/ProviderImportPanel.h", "allowed" },
        { "cloud/ui/HeskLoginWindowController.h", "widgets/SkinnedWindowController.h", "allowed" },
        { "app/AppDelegate.cpp", "app/ui/SkinnedProjectWindows.h", "allowed" },
        { "project/ProjectDocument.cpp", "widgets/SkinnedAlert.h", "refused" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(layerVerdict(c.file, c.header), QString::fromLatin1(c.verdict)) << c.file << " -> " << c.header;
}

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
