/*
 * Drives the title-slide designer through its real windows, menus, alerts and file dialogs, with
 * one long test whose steps build on each other. The preset made near the start is held by shared
 * pointer, and the canvas, inspector, export and playlist steps all work on it. Windows and panels
 * that open asynchronously are found by polling the visible top-level widgets for an object name.
 * The data store is replaced last, so what is fetched afterwards comes from disk and not from
 * objects still in memory.
 */
#include "tests/project/PlaylistDocumentSupport.h"

#include "app/ui/StandalonePlaylistWindowController.h"
#include "app/ui/TitleSlidesWindowController.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistViewController.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "playlist/ui/TitleSlidesInspectorViewController.h"
#include "playlist/ui/TitleSlidesMainView.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuModel.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"
#include "widgets/ColorWell.h"
#include "widgets/InterfaceIdentifier.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using namespace playlisttest;

namespace {

// Gives null while no visible panel has the name, so a caller can poll it inside waitUntil until
// the dialog has opened. Hidden dialogs are passed over, which keeps a closed panel from being
// taken for a new one.
QFileDialog* titleSlideDesignerPanel(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(widget);
            panel && panel->isVisible() && panel->objectName() == QLatin1String(name))
            return panel;
    return nullptr;
}

// Saved into $QUORLANE_SCREENSHOT_DIR as `name` when that is set.
void titleSlideDesignerScreenshot(QWidget* shown, const char* name)
{
    // Without the variable, or with a null widget, this does nothing, so an ordinary run writes no
    // pictures. With it set, a picture that cannot be saved fails the test.
    const QString folder = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (folder.isEmpty() || !shown)
        return;
    QDir().mkpath(folder);
    EXPECT_TRUE(shown->grab().save(QDir(folder).filePath(QString::fromLatin1(name))));
}

class TitleSlideDesignerEndToEnd : public PlaylistDocumentFixture {
protected:
    // Other tests of the program keep their title-slide menus as they were.
    void TearDown() override
    {
        // The empty manager goes in before the base fixture takes down its own state.
        PlaylistViewController::installPresetManager({});
        PlaylistDocumentFixture::TearDown();
    }
};

} // namespace

// A stand-alone playlist in its window; the designer opened from its title-slide menu makes a preset from Light,
// recolours its title, picks the subtitle on the canvas, exports and imports it; a slide of it goes into the
// playlist with the new colour, and the preset is there after a restart of the store.
TEST_F(TitleSlideDesignerEndToEnd, APresetMadeInTheDesignerIsUsedByPlaylistsAndKept)
{
    PlaylistTitleSlideConfiguration light = PlaylistTitleSlideStyle::makeDefault();
    // White behind and dark grey text leave no red in the preset, so the pixel search near the end
    // can find red only if the new title colour reached the slide.
    light.backgroundColor = QColor(Qt::white);
    light.titleColor = light.subtitleColor = light.textColor = QColor(50, 50, 56);
    ASSERT_TRUE(PlaylistTitleSlidePreset::create("Light", light));
    const auto created = createPackage("Set pieces", { "corner.mp4" });
    ASSERT_TRUE(created);
    const QString path = created->fileUrl();
    // The package is opened again from its path below, so it has to outlive this close. The
    // pending writes are waited for first, or the second open could read a half-written package.
    created->setShouldCleanupOnClose(false);
    created->close();
    created->waitForWrites();
    const auto document = open(path, true).document;
    ASSERT_TRUE(document);
    auto* playlistWindow = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
    ASSERT_TRUE(playlistWindow);
    PlaylistViewController* playlistView = playlistWindow->playlistViewController();

    // "Edit title slides…" of the playlist's title-slide menu.
    TitleSlidesWindowController::install();
    QMenu* menu = playlistView->titleSlideMenu();
    // Emitting the signal stands in for opening the menu, which gets its actions ready at that
    // moment. The designer's entry is expected to be the first of them.
    emit menu->aboutToShow();
    ASSERT_FALSE(menu->actions().isEmpty());
    menu->actions().front()->trigger();
    TitleSlidesWindowController* designer = nullptr;
    // The lookup goes from widget to controller, and the wait goes on while either the window is
    // not visible or the cast gives null.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->objectName() == QLatin1String("TitleSlidesWindow"))
                designer = qobject_cast<TitleSlidesWindowController*>(SkinnedWindowController::of(widget));
        return designer != nullptr;
    }));
    TitleSlidesMenuViewController& presets = *designer->menuViewController();
    ASSERT_TRUE(waitUntil([&] { return presets.outlineView()->selectionModel()->hasSelection(); }));

    // A preset from Light, named Club, as the analyst answers the two questions.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        // The answer is put off to the next turn of the event loop, so the button is pressed once
        // the alert is running. One responder serves both questions: an alert with a pop-up is
        // asked for the preset to copy, one with a text field for the new name.
        QTimer::singleShot(0, &alert, [&alert] {
            if (auto* popUp
                = alert.findChild<QComboBox*>(QLatin1String(InterfaceIdentifier::Control::alertPopUpField))) {
                popUp->setCurrentIndex(popUp->findText(QStringLiteral("Light")));
                titleSlideDesignerScreenshot(&alert, "title-slide-designer-add-preset.png");
            } else if (auto* field
                = alert.findChild<QLineEdit*>(QLatin1String(InterfaceIdentifier::Control::alertTextField))) {
                field->setText(QStringLiteral("Club"));
            }
            alert.pressButton(0);
        });
    });
    designer->window()->findChild<QAction*>(QStringLiteral("addPreset"))->trigger();
    // The search follows trigger() with no wait, so both alerts must have been answered by the
    // time trigger() returns.
    std::shared_ptr<PlaylistTitleSlidePreset> club;
    for (const auto& preset : presets.titleSlides)
        if (preset->name == QLatin1String("Club"))
            club = preset;
    ASSERT_TRUE(club);
    EXPECT_EQ(club->configuration->backgroundColor, QColor(Qt::white));

    // Its first layout on the canvas, the title red, the subtitle picked with a click.
    int row = -1;
    // Presets are the top-level rows of the model and their layouts are the children. The row
    // found here becomes the parent index of the layout selected next.
    for (int index = 0; index < presets.model()->rowCount(); ++index)
        if (presets.model()->presetAt(presets.model()->index(index, 0)) == club)
            row = index;
    ASSERT_GE(row, 0);
    presets.outlineView()->selectionModel()->setCurrentIndex(
        presets.model()->index(0, 0, presets.model()->index(row, 0)), QItemSelectionModel::ClearAndSelect);
    TitleSlidesMainView* canvas = designer->mainViewController()->mainView();
    // The canvas has to work on the preset's own configuration, since the colour set in the
    // inspector is then read back from the preset.
    ASSERT_EQ(canvas->layout->config(), club->configuration);
    TitleSlidesInspectorViewController* inspector = designer->inspectorViewController();
    inspector->headerColor()->setColor(Qt::red);
    EXPECT_EQ(club->configuration->titleColor, QColor(Qt::red));
    spinEventLoop(50);
    canvas->showLayout();
    QPoint subtitle;
    // The canvas is probed every 4 pixels, row by row, because the subtitle's place depends on the
    // layout. elementAt gives a negative number where there is no element, so that is checked
    // before indexing. A null point means not found yet, and setting it ends both loops.
    for (int y = 0; y < canvas->height() && subtitle.isNull(); y += 4)
        for (int x = 0; x < canvas->width() && subtitle.isNull(); x += 4) {
            const int element = canvas->elementAt(QPointF(x, y));
            if (element >= 0 && canvas->layout->items()[size_t(element)].type == PlaylistTitleSlideLayoutType::Subtitle)
                subtitle = QPoint(x, y);
        }
    ASSERT_FALSE(subtitle.isNull());
    QTest::mouseClick(canvas, Qt::LeftButton, {}, subtitle);
    EXPECT_EQ(inspector->tabView()->currentIndex(), 1);
    titleSlideDesignerScreenshot(designer->window(), "title-slide-designer.png");

    // Exported through its panel, imported back under the file's name.
    const QString exported = folder.filePath(QStringLiteral("Away Kit.Qorltitleslide"));
    designer->window()->findChild<QAction*>(QStringLiteral("exportLayout"))->trigger();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = titleSlideDesignerPanel("titleSlideExportPanel")) != nullptr; }));
    panel->selectFile(exported);
    // accept() is protected in QFileDialog, but as a slot it can be called through the
    // meta-object.
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(exported); }));
    designer->window()->findChild<QAction*>(QStringLiteral("importLayout"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return (panel = titleSlideDesignerPanel("titleSlideImportPanel")) != nullptr; }));
    panel->selectFile(exported);
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(presets.titleSlides.begin(), presets.titleSlides.end(),
            [](const auto& preset) { return preset->name == QLatin1String("Away Kit"); });
    }));

    // A slide of Club in the playlist: its thumbnail has the red title.
    playlistView->addTitleSlide(club->layouts.front(), PlaylistTitleSlideData::makePlaceholder(), 3);
    // The package began with one video, so a count of two means the slide has arrived, and it is
    // the last entry.
    ASSERT_TRUE(waitUntil([&] { return document->playlist()->highlights().size() == 2; }));
    const auto slide = document->playlist()->highlights().back();
    ASSERT_TRUE(slide->titleSlideLayout);
    const auto thumbnail = slide->titleSlideLayout->cachedThumbnail(*slide->titleSlideData);
    ASSERT_TRUE(thumbnail);
    bool red = false;
    for (int y = 0; y < thumbnail->height() && !red; ++y)
        for (int x = 0; x < thumbnail->width() && !red; ++x) {
            const QColor pixel = thumbnail->pixelColor(x, y);
            // White (255, 255, 255) fails on green and the old title (50, 50, 56) fails on red,
            // while pure red (255, 0, 0) passes. The margins let slightly blended pixels count
            // too.
            red = pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80;
        }
    EXPECT_TRUE(red) << "the title in the new colour";

    // The store read anew, as after a restart: the presets are kept.
    designer->window()->close();
    // The designer goes first, then the fixture's and the shared reference to the store, and the
    // spin lets the deferred deletion run before a new store opens on the same folder. The presets
    // reference and the inspector came from the designer and must not be used from here on.
    designer->deleteLater();
    database.reset();
    CoreDataController::setShared(nullptr);
    spinEventLoop(50);
    CoreDataController::setShared(
        std::make_shared<CoreDataController>(folder.filePath(QStringLiteral("Documents")), 0));
    QStringList names;
    for (const auto& preset : PlaylistTitleSlidePreset::fetchAll())
        names << preset->name;
    EXPECT_TRUE(names.contains("Club") && names.contains("Away Kit") && names.contains("Light"))
        << names.join(", ").toStdString();
    // The names alone would show that the preset was created; the colour shows that the later edit
    // in the inspector was saved too. Should Club be missing, this loop checks nothing and the
    // check above reports it.
    for (const auto& preset : PlaylistTitleSlidePreset::fetchAll())
        if (preset->name == QLatin1String("Club")) {
            EXPECT_EQ(preset->configuration->titleColor, QColor(Qt::red));
        }
}
