#include "app/QorlDocumentController.h"
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "export/ui/ExportPanels.h"
#include "export/ui/ExportWindowController.h"
#include "platform/DocumentController.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/AddVideoFiles.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/DataExtensions.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StillFrameTimeRange.h"
#include "services/ui/CallbackButton.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/Angle.h"
#include "video/Angles.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QPixmap>
#include <QTabBar>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using P = PreferenceIdentifier;

constexpr const char* standaloneChildVariable = "QUORLANE_STANDALONE_PACKAGE_CHILD";

// The titles of a menu, "-" for a separator.
QStringList titles(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QStringList checkedTitles(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isChecked())
            texts << action->text();
    }
    return texts;
}

QAction* command(const QMenu& menu, const char* name)
{
    for (QAction* action : menu.actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    ADD_FAILURE() << "no menu item " << name;
    return nullptr;
}

QFileDialog* shownPanel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible() && panel->objectName() == name)
            return panel;
    }
    return nullptr;
}

// A project saved in a temporary folder, in its real window. Every alert is answered with its first button; a
// question for a text gets `typed` (the proposal when empty).
struct ToolPaneMenus : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    // The application's controller: it knows the scheme and stand-alone playlist documents.
    std::unique_ptr<QorlDocumentController> controller;
    QStringList alerts;
    QStringList progressSheets;
    QString typed;
    // The progress sheet of a stand-alone export is left alone unless this is set; then it is cancelled.
    bool cancelProgress = false;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        endSharedDocumentController();
        controller = std::make_unique<QorlDocumentController>();
        Preferences::set(QString::fromLatin1(P::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
        Preferences::remove(QString::fromLatin1(P::Highlight::HighlightVariables));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            if (alert.objectName() == QLatin1String("progressSheet")) {
                progressSheets << alert.text();
                if (cancelProgress)
                    QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
                return;
            }
            alerts << alert.text();
            QTimer::singleShot(0, &alert, [&alert, this] {
                if (QWidget* accessory = alert.accessoryView(); accessory && !typed.isEmpty()) {
                    auto* field = qobject_cast<QLineEdit*>(accessory);
                    if (!field)
                        field = accessory->findChild<QLineEdit*>();
                    if (field)
                        field->setText(typed);
                }
                alert.pressButton(0);
            });
        });
        document = std::make_shared<ProjectDocument>();
        ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))).has_value());
        document->makeWindowControllers();
        document->showWindows();
        ASSERT_TRUE(waitUntil([&] { return tools() && window()->isVisible(); }));
    }

    void TearDown() override
    {
        VariableReplacementDialog::setTestResponder({});
        SkinnedAlert::setTestResponder({});
        if (document && !document->isClosing())
            document->close();
        spinEventLoop(20);
        document.reset();
        spinEventLoop(20);
        controller.reset();
    }

    QMainWindow* window() const { return SkinnedProjectWindows::mainWindowController(*document)->mainWindow(); }
    ToolView* tools() const
    {
        auto* controller = SkinnedProjectWindows::mainWindowController(*document);
        return controller ? qobject_cast<ToolView*>(controller->contentViewController()->toolPane()->toolView())
                          : nullptr;
    }
    QTabWidget& tabs() const { return *tools()->tabView(); }
    ToolViewPlaylistViewController* shownPlaylistTab() const { return tools()->playlistTab(tabs().currentIndex()); }

    // The tab entries of a menu: what follows its last separator.
    static QStringList entries(const QMenu& menu)
    {
        const QStringList all = titles(menu);
        return all.mid(all.lastIndexOf(QStringLiteral("-")) + 1);
    }

    ToolViewHighlightscheme* openScheme(const QString& path)
    {
        tools()->addHighlightschemeTab(path, false);
        ToolViewHighlightscheme* tab = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            tab = tools()->highlightschemeTab(tabs().currentIndex());
            return tab && tab->url() == path && tab->highlightscheme();
        })) << "the scheme tab of " << path.toStdString();
        return tab;
    }
    QString copyScheme(const QString& fixture, const QString& as)
    {
        const QString path = folder.filePath(as);
        EXPECT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/") + fixture, path));
        return path;
    }

    // "New" of the playlist menu with the name typed.
    std::shared_ptr<Playlist> newPlaylist(const QString& name)
    {
        typed = name;
        command(*tools()->playlistsMenu(), "newPlaylistTabViewItem")->trigger();
        std::shared_ptr<Playlist> made;
        EXPECT_TRUE(waitUntil([&] {
            made = shownPlaylistTab() ? shownPlaylistTab()->playlist() : nullptr;
            return made && made->name() == name;
        })) << "the tab of the new playlist " << name.toStdString();
        typed.clear();
        // The name question is not what a test looks for.
        alerts.removeAll(QStringLiteral("Please fill in the name for the new playlist."));
        return made;
    }
    // A generated video in the project, three highlights of 0.4 s on its timeline and the playlist "Clips" of them,
    // shown in its tab; null when a step failed.
    std::shared_ptr<Playlist> taggedPlaylist()
    {
        const QString video = folder.filePath(QStringLiteral("match.mp4"));
        bool imported = false;
        if (!QFile::copy(MediaFixtures::indexedMp4(), video)
            || AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
                [&](bool success, const std::optional<DocumentFailure>&) { imported = success; })
            || !waitUntil([&] { return imported; }))
            return nullptr;
        auto row = document->timeline()->addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
        std::vector<std::shared_ptr<Highlight>> tagged;
        for (double start : { 0.2, 0.8, 1.4 })
            tagged.push_back(row->addHighlight(std::make_shared<Highlight>(row, start, start + 0.4)));
        const auto clips = newPlaylist(QStringLiteral("Clips"));
        document->addHighlightsToSelectedPlaylist(tagged);
        return clips;
    }
    QString playlistFile(const Playlist& playlist) const
    {
        return QDir(document->fileUrl()).filePath(QStringLiteral("playlists/") + playlist.filename);
    }
    static QJsonObject readJson(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // With QUORLANE_SCREENSHOT_DIR set: the window with the menu popped up from the tab strip, as `name`.
    void screenshot(QMenu& menu, const QString& name)
    {
        const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QTabBar* strip = tabs().tabBar();
        const QPoint below = strip->tabRect(tabs().currentIndex()).bottomLeft();
        window()->activateWindow();
        spinEventLoop(200);
        menu.popup(strip->mapToGlobal(below));
        spinEventLoop(400);
        QPixmap shot;
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            // Painted where the menu opened: the offscreen screen places windows on its own.
            shot = window()->grab();
            QPainter painter(&shot);
            const QPixmap picture = menu.grab();
            QPoint at = strip->mapTo(window(), below);
            at.setX(std::min(at.x(), shot.width() - picture.width()));
            painter.drawPixmap(at, picture);
        } else {
            // A real display (Xvfb with a window manager): the screen as it shows the window and its menu.
            const QRect shown = window()->frameGeometry().united(menu.geometry());
            shot = window()->screen()->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
        }
        menu.hide();
        QDir().mkpath(shots);
        EXPECT_TRUE(shot.save(QDir(shots).filePath(name)));
    }
    // The items of a stand-alone package as a second process of this program reads them.
    static QJsonArray readInFreshInstance(const QString& target)
    {
        QProcess child;
        QProcessEnvironment environment = childTestEnvironment();
        environment.insert(QString::fromLatin1(standaloneChildVariable), target);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=ToolPaneMenusChild.ReadsAStandalonePackage") });
        if (!child.waitForFinished(scaledMs(120000)) || child.exitCode() != 0) {
            ADD_FAILURE() << "the fresh instance failed: " << child.errorString().toStdString();
            return {};
        }
        const QByteArray output = child.readAllStandardOutput();
        const qsizetype line = output.indexOf("items ");
        if (line < 0)
            return {};
        const qsizetype end = output.indexOf('\n', line);
        return QJsonDocument::fromJson(output.mid(line + 6, end < 0 ? -1 : end - line - 6)).array();
    }
    static void pressSave(QFileDialog& panel, const QString& path)
    {
        panel.selectFile(path);
        panel.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
    }
};

// Both menus without tabs, then with schemes and playlists: tab entries in the language's order, the selected
// tab's entry on, none while the start tab is shown; a renamed playlist moves to its new place.
TEST_F(ToolPaneMenus, theMenusListTheirCommandsAndTheTabsInOrderWithTheSelectedOneOn)
{
    EXPECT_EQ(titles(*tools()->highlightschemesMenu()), (QStringList { "New", "Open..." }));
    EXPECT_EQ(titles(*tools()->playlistsMenu()), (QStringList { "New", "Import" }));

    // The schemes' variable question answered as they open.
    VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
        for (auto* field : dialog.nameFields())
            field->setText(QStringLiteral("Ajax"));
        dialog.accept();
    });
    openScheme(copyScheme(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("Zone press.Qorlhighlightscheme")));
    openScheme(copyScheme(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("attack.Qorlhighlightscheme")));
    QMenu& schemes = *tools()->highlightschemesMenu();
    EXPECT_EQ(titles(schemes),
        (QStringList { "New", "Open...", "Edit", "Remove", "Remove all", "Reset variables", "-", "attack",
            "Zone press" }));
    EXPECT_EQ(checkedTitles(schemes), QStringList { "attack" });
    // Choosing an entry selects its tab.
    schemes.actions().back()->trigger();
    EXPECT_EQ(tabs().tabText(tabs().currentIndex()), "Zone press");
    EXPECT_EQ(checkedTitles(*tools()->highlightschemesMenu()), QStringList { "Zone press" });
    window()->resize(1400, 860);
    screenshot(*tools()->highlightschemesMenu(), QStringLiteral("tool-pane-scheme-menu.png"));

    newPlaylist(QStringLiteral("beta"));
    const auto alpha = newPlaylist(QStringLiteral("Alpha"));
    QMenu& playlists = *tools()->playlistsMenu();
    EXPECT_EQ(titles(playlists),
        (QStringList { "New", "Rename", "Remove", "Remove all", "-", "Import", "Export playlist",
            "Export as standalone playlist", "-", "Export video", "Export video parts", "-", "Alpha", "beta" }));
    EXPECT_EQ(checkedTitles(playlists), QStringList { "Alpha" });
    screenshot(playlists, QStringLiteral("tool-pane-playlist-menu.png"));
    EXPECT_TRUE(checkedTitles(*tools()->highlightschemesMenu()).isEmpty());
    EXPECT_EQ(playlists.actions().at(12)->property("customInt").toInt(), tabs().currentIndex());
    EXPECT_EQ(playlists.actions().at(12)->property("customString").toString(), "playlist");

    typed = QStringLiteral("gamma");
    command(*tools()->playlistsMenu(), "renamePlaylistTabViewItem")->trigger();
    ASSERT_TRUE(waitUntil([&] { return alpha->name() == "gamma"; }));
    EXPECT_EQ(alerts.takeLast(), "Please fill in the name for the new playlist.");
    EXPECT_EQ(entries(*tools()->playlistsMenu()), (QStringList { "beta", "gamma" }));
    EXPECT_EQ(tabs().tabText(tabs().currentIndex()), "gamma");
    ASSERT_TRUE(waitUntil([&] { return readJson(playlistFile(*alpha)).value("name").toString() == "gamma"; }));

    tools()->toggleTabViewItem(0, QString::fromLatin1(ToolView::playlistKind));
    EXPECT_TRUE(checkedTitles(*tools()->playlistsMenu()).isEmpty());
    EXPECT_TRUE(checkedTitles(*tools()->highlightschemesMenu()).isEmpty());
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
}

// "Remove" asks, sends the playlist's file to the Trash and takes its tab away; undo brings file, playlist and tab
// back. "Remove" with a scheme tab shown only closes the first playlist tab. "Remove all" leaves the playlists
// without a tab.
TEST_F(ToolPaneMenus, removingPlaylistsTrashesTheirFilesAsOneUndoStep)
{
    const auto clips = newPlaylist(QStringLiteral("Clips"));
    const QString file = playlistFile(*clips);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }));

    command(*tools()->playlistsMenu(), "removePlaylistTabViewItem")->trigger();
    ASSERT_TRUE(waitUntil([&] { return document->playlists().empty(); }));
    EXPECT_EQ(alerts.last(), "Are you sure you want to remove this playlist? This action can not be undone!");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(tools()->indexOfPlaylist(clips), -1);
    EXPECT_EQ(tools()->currentSelectedPlaylist(), nullptr);
    EXPECT_EQ(titles(*tools()->playlistsMenu()), (QStringList { "New", "Import" }));

    ASSERT_TRUE(document->undoManager()->undo());
    ASSERT_TRUE(waitUntil([&] { return tools()->indexOfPlaylist(clips) >= 0 && QFile::exists(file); }));
    EXPECT_EQ(document->playlists(), ProjectDocument::PlaylistList { clips });
    EXPECT_EQ(readJson(file).value("name").toString(), "Clips");
    ASSERT_TRUE(document->undoManager()->redo());
    EXPECT_TRUE(document->playlists().empty());
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_TRUE(document->undoManager()->undo());
    ASSERT_TRUE(waitUntil([&] { return tools()->indexOfPlaylist(clips) >= 0; }));

    // A scheme tab shown: the first playlist tab closes without a question, its playlist and file stay.
    openScheme(copyScheme(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("Attack.Qorlhighlightscheme")));
    const qsizetype asked = alerts.size();
    command(*tools()->playlistsMenu(), "removePlaylistTabViewItem")->trigger();
    spinEventLoop(20);
    EXPECT_EQ(alerts.size(), asked);
    EXPECT_EQ(tools()->indexOfPlaylist(clips), -1);
    EXPECT_EQ(document->playlists(), ProjectDocument::PlaylistList { clips });
    EXPECT_TRUE(QFile::exists(file));

    // Two playlists with tabs go, the one without a tab stays.
    const auto corners = newPlaylist(QStringLiteral("Corners"));
    const auto goals = newPlaylist(QStringLiteral("Goals"));
    command(*tools()->playlistsMenu(), "removeAllPlaylistTabViewItem")->trigger();
    ASSERT_TRUE(waitUntil([&] { return document->playlists().size() == 1; }));
    EXPECT_EQ(alerts.last(), "Are you sure you want to remove all playlists? This action can not be undone!");
    EXPECT_EQ(document->playlists().front(), clips);
    EXPECT_EQ(tools()->currentSelectedPlaylist(), nullptr);
    EXPECT_FALSE(QFile::exists(playlistFile(*corners)));
    ASSERT_TRUE(document->undoManager()->undo());
    ASSERT_TRUE(waitUntil([&] { return document->playlists().size() == 3 && QFile::exists(playlistFile(*goals)); }));
}

// "Export playlist" writes the record with its images through the save panel; a place that cannot be written says
// so and writes nothing.
TEST_F(ToolPaneMenus, exportingAPlaylistWritesItsRecordOrSaysWhyNot)
{
    const auto clips = newPlaylist(QStringLiteral("Clips"));
    clips->addHighlights(PlaylistHighlight::initHeader(QStringLiteral("Set pieces"), 1, QColor(Qt::red), clips));
    // Exported while a scheme tab is shown: the current playlist counts.
    openScheme(copyScheme(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("Attack.Qorlhighlightscheme")));
    command(*tools()->playlistsMenu(), "exportPlaylist")->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shownPanel(QStringLiteral("playlistSavePanel"))); }));
    EXPECT_EQ(panel->windowTitle(), "Choose the location to save the playlist file.");
    EXPECT_EQ(panel->directory().absolutePath(), QDir(Functions::userDocumentsFolder()).absolutePath());
    const QString target = folder.filePath(QStringLiteral("Clips.Qorlplaylist"));
    pressSave(*panel, target);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(target); }));
    const QJsonObject record = readJson(target);
    EXPECT_EQ(record.value("name").toString(), "Clips");
    EXPECT_EQ(record.value("highlights").toArray().size(), 1);

    // Below a plain file nothing can be written (file permissions do not stop the root user): the reason is given
    // and the file exported before stays as it was.
    const auto failure
        = ProjectDocument::writePlaylistExport(*clips, folder.filePath(QStringLiteral("Clips.Qorlplaylist/in.Qorlplaylist")));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("There was an error exporting the playlist file.\n")) << failure->toStdString();
    EXPECT_GT(failure->size(), qsizetype(std::strlen("There was an error exporting the playlist file.\n")));
    EXPECT_EQ(readJson(target), record);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();

    // File ▸ Export video per row… without a selected row says what it needs.
    QAction* perRow = window()->findChild<QAction*>(QStringLiteral("exportVideoPerRow"));
    ASSERT_NE(perRow, nullptr);
    perRow->trigger();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.last(), "You need to select rows in the timeline to export.");
}

// A scheme without variables is told so by "Reset variables"; one with a variable is asked for it again, and
// "Edit" refuses a read-only scheme and opens a plain one in the scheme editor.
TEST_F(ToolPaneMenus, schemeCommandsResetVariablesAndEditInTheEditor)
{
    QStringList asked;
    VariableReplacementDialog::setTestResponder([&](VariableReplacementDialog& dialog) {
        asked << dialog.nameFields().front()->text();
        dialog.nameFields().front()->setText(asked.size() == 1 ? QStringLiteral("Ajax") : QStringLiteral("PSV"));
        dialog.accept();
    });
    ToolViewHighlightscheme* tab = openScheme(
        copyScheme(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("Attack.Qorlhighlightscheme")));
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
    command(*tools()->highlightschemesMenu(), "resetVariablesHighlightscheme")->trigger();
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 2; }));
    EXPECT_EQ(tab->highlightscheme()->variables().front()->replacementName(), "PSV");
    EXPECT_EQ(tools()->highlightschemeTab(tabs().currentIndex()), tab) << "the tab stays";

    QFile plain(folder.filePath(QStringLiteral("Plain.Qorlhighlightscheme")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(R"({"buttons":{"0":{"name":"Shot","type":"Highlight","hotKey":"","x":10,"y":10,"width":120,)"
                R"("height":40}},"triggers":[],"variablesColor":[],"variablesCalculation":[]})");
    plain.close();
    openScheme(plain.fileName());
    command(*tools()->highlightschemesMenu(), "resetVariablesHighlightscheme")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    EXPECT_EQ(alerts.last(), "There are no variables in this highlight scheme.");
    EXPECT_EQ(asked.size(), 2);

    const QString locked = copyScheme(QStringLiteral("readonly.Qorlhighlightscheme"), QStringLiteral("Locked.Qorlhighlightscheme"));
    openScheme(locked);
    command(*tools()->highlightschemesMenu(), "editHighlightTabViewItem")->trigger();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts.last(), "This highlight scheme is read only and can not be edited.");
    EXPECT_EQ(DocumentController::shared().documentForUrl(locked), nullptr);

    tools()->toggleTabViewItem(tools()->tabView()->indexOf(tools()->highlightschemeTab(2)),
        QString::fromLatin1(ToolView::schemeKind));
    command(*tools()->highlightschemesMenu(), "editHighlightTabViewItem")->trigger();
    std::shared_ptr<Document> editor;
    ASSERT_TRUE(waitUntil([&] { return (editor = DocumentController::shared().documentForUrl(plain.fileName())) != nullptr; }));
    EXPECT_EQ(alerts.size(), 2);
    editor->close();
}

// The open panel has the recent schemes beside it only when there are some; "Open recent..." opens the most
// recent one when the pop-up was left alone, and records it.
TEST_F(ToolPaneMenus, theOpenPanelOffersTheRecentSchemes)
{
    DocumentController::shared().clearRecentDocuments();
    const QString zone = copyScheme(QStringLiteral("small.Qorlhighlightscheme"), QStringLiteral("Zone.Qorlhighlightscheme"));
    const QString press = copyScheme(QStringLiteral("tagging.Qorlhighlightscheme"), QStringLiteral("Press.Qorlhighlightscheme"));
    {
        ToolView fresh(document.get());
        fresh.openHighlightTabViewItem();
        QFileDialog* panel = fresh.openDialog();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->windowTitle(), "Choose the highlight scheme to load.");
        EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("recentHighlightschemes")), nullptr);
        panel->reject();
        EXPECT_EQ(fresh.openDialog(), nullptr);
    }
    DocumentController::shared().noteNewRecentDocumentUrl(zone);
    DocumentController::shared().noteNewRecentDocumentUrl(folder.filePath(QStringLiteral("Match.Qorlproject")));
    DocumentController::shared().noteNewRecentDocumentUrl(press);
    VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
        for (auto* field : dialog.nameFields())
            field->setText(QStringLiteral("Ajax"));
        dialog.accept();
    });
    command(*tools()->highlightschemesMenu(), "openHighlightTabViewItem")->trigger();
    QFileDialog* panel = tools()->openDialog();
    ASSERT_NE(panel, nullptr);
    auto* popUp = panel->findChild<QComboBox*>(QStringLiteral("recentHighlightschemePopUp"));
    ASSERT_NE(popUp, nullptr);
    QStringList offered;
    for (int index = 0; index < popUp->count(); ++index)
        offered << popUp->itemText(index);
    EXPECT_EQ(offered, (QStringList { "Press", "Zone" }));
    panel->findChild<CallbackButton*>(QStringLiteral("openRecentHighlightscheme"))->click();
    EXPECT_EQ(tools()->openDialog(), nullptr);
    ASSERT_TRUE(waitUntil([&] {
        auto* tab = tools()->highlightschemeTab(tabs().currentIndex());
        return tab && tab->url() == press;
    }));
    EXPECT_EQ(document->setting(QStringLiteral("lasthighlightscheme")).toString(), press);
    DocumentController::shared().clearRecentDocuments();
}

// "Export video parts" with nothing selected in the outline writes one file per item, each read back by ffprobe.
TEST_F(ToolPaneMenus, exportingVideoPartsGivesOneFilePerItem)
{
    if (!MediaFixtures::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg program is missing";
    Preferences::set("exportQuality", "HD 720");
    const auto clips = taggedPlaylist();
    ASSERT_TRUE(clips);
    ASSERT_EQ(clips->highlights().size(), 3u);

    const QString target = folder.filePath(QStringLiteral("parts"));
    ASSERT_TRUE(QDir().mkpath(target));
    command(*tools()->playlistsMenu(), "exportVideoParts")->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shownPanel(QString::fromLatin1(ExportPanels::panelObjectName))); }));
    panel->setDirectory(target);
    panel->selectFile(target);
    QMetaObject::invokeMethod(panel, "accept");
    QStringList files;
    ASSERT_TRUE(waitUntil(
        [&] {
            files = QDir(target).entryList({ QStringLiteral("*.mov") }, QDir::Files, QDir::Name);
            return files.size() == 3;
        },
        120000))
        << "three part files, found: " << files.join(", ").toStdString();
    for (const QString& name : files) {
        QProcess probe;
        probe.start(QStringLiteral("ffprobe"), { "-v", "error", "-select_streams", "v:0", "-show_entries",
                                                   "stream=codec_type", "-of", "csv=p=0", QDir(target).filePath(name) });
        ASSERT_TRUE(probe.waitForFinished(scaledMs(30000)));
        EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "video") << name.toStdString();
    }
    spinEventLoop(50);
}

// A project playlist as a stand-alone package through its menu: one part per highlight, the package reopened as a
// stand-alone playlist with the same items; the project's playlist is left as it was, and a cancelled export
// leaves nothing behind.
TEST_F(ToolPaneMenus, aStandalonePackageHoldsTheItemsWithTheirFootageAndCancellingLeavesNothing)
{
    if (!MediaFixtures::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg program is missing";
    const auto clips = taggedPlaylist();
    ASSERT_TRUE(clips);
    clips->addHighlights(PlaylistHighlight::initHeader(QStringLiteral("Set pieces"), 1, QColor(Qt::red), clips));
    clips->highlights().front()->setComment(QStringLiteral("Pressing high"));
    ASSERT_EQ(clips->highlights().size(), 4u);
    // A still frame of the second item, with its picture in the project's package.
    const auto held = clips->highlights()[1];
    ASSERT_TRUE(held->angleLayout());
    const QUuid frameId = QUuid::createUuid();
    const QString picture = StillFrameTimeRange::filePath(document->fileUrl(), frameId);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(picture).absolutePath()));
    QImage still(64, 36, QImage::Format_RGB32);
    still.fill(QColor(30, 140, 60));
    ASSERT_TRUE(still.save(picture, "PNG"));
    held->setStillFramesInAngle({ { held->angleLayout()->uuid,
        { std::make_shared<StillFrameTimeRange>(MediaTime(1, 2), MediaTime(3, 2), frameId, document->fileUrl()) } } });

    const QString target = folder.filePath(QStringLiteral("Clips.Qorlstandaloneplaylist"));
    command(*tools()->playlistsMenu(), "exportStandalonePlaylist")->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = shownPanel(QStringLiteral("playlistSavePanel"))); }));
    EXPECT_EQ(panel->windowTitle(), "Choose the location to save the standalone playlist file.");
    pressSave(*panel, target);
    const QString record = QDir(target).filePath(QStringLiteral("playlist.json"));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(record); }, 120000)) << "the package's record";
    EXPECT_EQ(progressSheets, QStringList { "Creating standalone playlist" });
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
    EXPECT_EQ(QDir(target).entryList({ QStringLiteral("*.mov") }, QDir::Files).size(), 0);
    EXPECT_EQ(QDir(target).entryList({ QStringLiteral("part-*.mov") }, QDir::Files).size(), 0);
    EXPECT_EQ(QDir(QDir(target).filePath(QStringLiteral("videos"))).entryList({ QStringLiteral("part-*.mov") }, QDir::Files).size(), 3);
    EXPECT_TRUE(QFile::exists(QDir(target).filePath(QStringLiteral("playlist.plist"))));
    EXPECT_TRUE(QDir(folder.path()).entryList({ QStringLiteral(".*partial*") }, QDir::Dirs | QDir::Hidden).isEmpty());
    for (const auto& item : clips->highlights())
        EXPECT_EQ(item->standaloneAngles, nullptr) << "the project's playlist is not changed";

    // Read back as a stand-alone playlist document.
    std::shared_ptr<Document> opened;
    DocumentController::shared().openDocument(
        target, false, [&](std::shared_ptr<Document> made, bool, const std::optional<Error>& error) {
            EXPECT_FALSE(error) << (error ? error->localizedDescription().toStdString() : std::string());
            opened = made;
        });
    ASSERT_TRUE(waitUntil([&] { return opened != nullptr; }));
    auto* package = dynamic_cast<PlaylistDocument*>(opened.get());
    ASSERT_NE(package, nullptr);
    ASSERT_TRUE(waitUntil([&] { return package->playlist() && package->playlist()->highlights().size() == 4; }));
    const auto& read = package->playlist()->highlights();
    for (std::size_t index = 0; index < read.size(); ++index) {
        const auto& original = clips->highlights()[index];
        EXPECT_EQ(read[index]->name(), original->name());
        EXPECT_EQ(read[index]->comment(), original->comment());
        EXPECT_DOUBLE_EQ(read[index]->start(), original->start());
        // A pass-through part begins at the key frame before the item (a second apart here, the items 0.2 s to
        // 0.8 s after one) and may end a few pictures late: its video is trimmed to the item, which still starts
        // and ends where it was tagged, so that its drawings keep their moments.
        if (original->type == PlaylistHighlightItemType::Highlight) {
            EXPECT_NEAR(read[index]->end(), original->end(), 0.05) << index;
            ASSERT_TRUE(read[index]->standaloneAngles) << index;
            ASSERT_EQ(read[index]->standaloneAngles->items.size(), 1u);
            EXPECT_EQ(read[index]->standaloneAngles->items.front()->videos().size(), 1u);
        }
    }
    opened->close();
    opened.reset();

    // And in a fresh instance of the application, which knows nothing of this project.
    const QJsonArray fresh = readInFreshInstance(target);
    ASSERT_EQ(fresh.size(), 4) << "the items read by the fresh instance";
    for (qsizetype index = 0; index < fresh.size(); ++index) {
        const QJsonObject item = fresh[index].toObject();
        const auto& original = clips->highlights()[static_cast<std::size_t>(index)];
        EXPECT_EQ(item.value("name").toString(), original->name()) << index;
        EXPECT_EQ(item.value("comment").toString(), original->comment().value_or(QString())) << index;
        const bool clip = original->type == PlaylistHighlightItemType::Highlight;
        EXPECT_EQ(item.value("videos").toInt(), clip ? 1 : 0) << index;
        // A header has no times (JSON holds no infinity).
        if (clip) {
            EXPECT_DOUBLE_EQ(item.value("start").toDouble(), original->start()) << index;
            EXPECT_NEAR(item.value("end").toDouble(), original->end(), 0.05) << index;
        }
        const QJsonArray frames = item.value("stillFrames").toArray();
        if (original != held) {
            EXPECT_TRUE(frames.isEmpty()) << index;
            continue;
        }
        ASSERT_EQ(frames.size(), 1) << "the still frame of the second item";
        const QJsonObject frame = frames.first().toObject();
        EXPECT_DOUBLE_EQ(frame.value("start").toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(frame.value("duration").toDouble(), 1.5);
        EXPECT_TRUE(frame.value("file").toString().startsWith(target + QLatin1Char('/'))) << "inside the package";
        EXPECT_EQ(frame.value("sha256").toString(), sha256HexOfFile(picture).value_or(QString()))
            << "the picture is the project's, byte for byte";
    }

    // Cancelled: nothing at the target, nothing half built beside it, no message.
    cancelProgress = true;
    const QString cancelled = folder.filePath(QStringLiteral("Cancelled.Qorlstandaloneplaylist"));
    bool ended = false;
    std::optional<bool> succeeded;
    document->exportStandalonePlaylist(clips, cancelled, nullptr, [&](bool success, std::optional<int> failures) {
        succeeded = success;
        EXPECT_FALSE(failures);
        ended = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ended; }, 60000));
    EXPECT_EQ(succeeded, false);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    // The parts stop on their own threads: the folder goes once the last has closed its file.
    EXPECT_TRUE(waitUntil([&] {
        return QDir(folder.path()).entryList({ QStringLiteral(".*partial*") }, QDir::Dirs | QDir::Hidden).isEmpty();
    }));
    spinEventLoop(200);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();

    // A place that cannot be made says so and changes nothing.
    cancelProgress = false;
    const QString blocked = folder.filePath(QStringLiteral("match.mp4/Blocked.Qorlstandaloneplaylist"));
    ended = false;
    document->exportStandalonePlaylist(clips, blocked, nullptr, [&](bool success, std::optional<int>) {
        EXPECT_FALSE(success);
        ended = true;
    });
    EXPECT_TRUE(ended);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().startsWith("There was an error exporting the playlist file as standalone playlist."));
}

// The child of the stand-alone package test: a fresh instance that opens the package named in its environment
// and prints its items as one JSON array on a line of their own.
TEST(ToolPaneMenusChild, ReadsAStandalonePackage)
{
    const QString target = qEnvironmentVariable(standaloneChildVariable);
    if (target.isEmpty())
        GTEST_SKIP() << "started only by the stand-alone package test";
    endSharedDocumentController();
    QorlDocumentController controller;
    std::shared_ptr<Document> opened;
    DocumentController::shared().openDocument(
        target, false, [&](std::shared_ptr<Document> made, bool, const std::optional<Error>& error) {
            EXPECT_FALSE(error) << (error ? error->localizedDescription().toStdString() : std::string());
            opened = made;
        });
    ASSERT_TRUE(waitUntil([&] { return opened != nullptr; }, 60000));
    auto* package = dynamic_cast<PlaylistDocument*>(opened.get());
    ASSERT_NE(package, nullptr);
    ASSERT_TRUE(waitUntil([&] { return package->playlist() && !package->playlist()->highlights().empty(); }));
    QJsonArray items;
    for (const auto& item : package->playlist()->highlights()) {
        QJsonArray frames;
        for (const auto& [layout, list] : item->stillFramesInAngle()) {
            for (const auto& frame : list) {
                const QString file = frame->url.toLocalFile();
                frames.append(QJsonObject { { "start", frame->start.seconds() },
                    { "duration", frame->durationSeconds() }, { "file", file },
                    { "sha256", sha256HexOfFile(file).value_or(QString()) } });
            }
        }
        const int videos = item->standaloneAngles && !item->standaloneAngles->items.empty()
            ? static_cast<int>(item->standaloneAngles->items.front()->videos().size())
            : 0;
        items.append(QJsonObject { { "name", item->name() }, { "comment", item->comment().value_or(QString()) },
            { "start", item->start() }, { "end", item->end() }, { "videos", videos }, { "stillFrames", frames } });
    }
    std::printf("items %s\n", QJsonDocument(items).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    opened->close();
}

} // namespace
