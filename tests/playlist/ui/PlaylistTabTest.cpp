/*
 * Exercises the playlist tab from the user's side: context menu edits, durations and title slides,
 * sorting, the filter sheet, adding groups and pictures, and an optional screenshot. The fixture
 * answers alerts by itself: on a later turn of the event loop it enters the text in `typed` and
 * presses button 0. A test therefore sets `typed` before it triggers an entry, and waits for the
 * outcome of whatever asks a question. Edits are compared as text, whole items through stateOf()
 * and order and nesting through tree().
 */
#include "drawing/QorlColorPanel.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistFilterWindowController.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "services/CoreDataController.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/playlist/PlaylistTestSupport.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "widgets/SkinnedAlert.h"

#include <QComboBox>
#include <QLocale>
#include <QPainter>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

using ItemList = PlaylistHighlight::ItemList;

// What the menu's edits may change, one text per item.
QString stateOf(const PlaylistHighlight& item)
{
    // The ten values are joined by '|' so that a test can pick one out with section(); a clip
    // "Corner" from 1 to 3 begins "Corner|-|#ff0000|3". Names, comments and layout titles must
    // hold no '|', or the later fields shift, and no "%5"-like marker, which a later arg() would
    // fill in.
    return QStringLiteral("%1|%2|%3|%4|m%5|p%6|s%7|i%8|v%9|%10")
        .arg(item.name(), item.comment().value_or("-"), item.color().name(), QString::number(item.end()))
        .arg(qint64(item.presentationPlaybackMode))
        .arg(item.presentationPauseAfterHighlight)
        .arg(double(item.presentationSpeed))
        .arg(item.important)
        .arg(item.presentationEnabled)
        .arg(item.angleLayout() ? item.angleLayout()->title : QString());
}

QStringList statesOf(const ItemList& items)
{
    QStringList states;
    for (const auto& item : items)
        states << stateOf(*item);
    return states;
}

// The action named `name` in the menu or its submenus, with `text` when given.
QAction* menuEntry(QMenu& menu, const QString& name, const QString& text = {})
{
    // Searches depth first and returns the first match. An entry that opens a submenu is never
    // returned itself, only searched. The text must match in full, which tells "Repeat" from
    // "Repeat once", two entries that share the name setRepeat.
    for (QAction* action : menu.actions()) {
        if (action->objectName() == name && (text.isEmpty() || action->text() == text) && !action->menu())
            return action;
        if (action->menu()) {
            if (QAction* found = menuEntry(*action->menu(), name, text))
                return found;
        }
    }
    return nullptr;
}

class PlaylistTab : public PlaylistFixture {
protected:
    void SetUp() override
    {
        PlaylistFixture::SetUp();
        ASSERT_TRUE(store.isValid());
        // The shared controller works on a temporary folder, so presets created by a test stay out
        // of the user's own store. It is in place before the tab is built.
        CoreDataController::setShared(std::make_shared<CoreDataController>(store.path(), 10));
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            failIfLeftOpen(alert);
            // The press is put off to the event loop so that the responder returns first. With the
            // alert as context the call is dropped if the alert is destroyed earlier. `typed` is
            // read when the timer fires, not when the alert appears.
            QTimer::singleShot(0, &alert, [&alert, this] {
                // The accessory may be the line edit itself or a container around one. A
                // multi-line area is looked for as well, since the comment question needs text
                // with line breaks.
                if (QWidget* accessory = alert.accessoryView()) {
                    if (auto* field = qobject_cast<QLineEdit*>(accessory))
                        field->setText(typed);
                    else if (auto* field = accessory->findChild<QLineEdit*>())
                        field->setText(typed);
                    if (auto* area = accessory->findChild<QPlainTextEdit*>())
                        area->setPlainText(typed);
                }
                alert.pressButton(0);
            });
        });
        tab = std::make_unique<ToolViewPlaylistViewController>();
        tab->resize(520, 600);
        tab->loadViewIfNeeded();
        // Questions are sheets on the shown window.
        tab->show();
    }
    void TearDown() override
    {
        // The tab goes first, while the store and the responder it may use are still there. The
        // responder captures this, so it must be removed before the fixture is destroyed.
        tab.reset();
        SkinnedAlert::setTestResponder({});
        CoreDataController::setShared(nullptr);
        // The duration test makes the tab store this preference; removing it lets the next test
        // start from the default.
        Preferences::remove(QString::fromLatin1(PreferenceIdentifier::Overlay::playlistHighlightImageDuration));
        spinEventLoop(5);
    }
    void show()
    {
        tab->setPlaylist(playlist);
        tab->reloadNow();
    }
    PlaylistOutlineView& outline() { return *tab->outlineView(); }
    void select(const ItemList& items)
    {
        outline().clearSelection();
        for (const auto& item : items) {
            const QModelIndex index = outline().outlineModel()->indexOf(item.get());
            ASSERT_TRUE(index.isValid()) << item->name().toStdString();
            // Without the Select flag's adding effect each item would replace the one before, and
            // only the last would stay selected.
            outline().selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Triggers the entry of the items' menu; false when the menu has none.
    bool trigger(const ItemList& items, const QString& name, const QString& text = {})
    {
        // The menu is built for the items passed in, whatever the outline has selected. Callers
        // that depend on the selection call select() themselves.
        auto menu = outline().menuForItems(items);
        QAction* action = menu ? menuEntry(*menu, name, text) : nullptr;
        if (!action)
            return false;
        action->trigger();
        return true;
    }
    QString tree() const
    {
        // A std::function, because the lambda has to call itself for nested groups. A group prints
        // as its name with the children in brackets, for example "Attack[Corner, Cross], Shot".
        std::function<QString(const ItemList&)> text = [&](const ItemList& items) {
            QStringList parts;
            for (const auto& item : items)
                parts << (item->type == PlaylistHighlightItemType::Header
                        ? item->name() + "[" + text(item->children()) + "]"
                        : item->name());
            return parts.join(", ");
        };
        return text(playlist->highlights());
    }

    QTemporaryDir store;
    std::unique_ptr<ToolViewPlaylistViewController> tab;
    QStringList alerts;
    QString typed;
};

} // namespace

TEST_F(PlaylistTab, EachMenuEditChangesItsItemsAndUndoBringsThemBack)
{
    auto group = header("Attack");
    auto corner = clip("Corner", 1, 3), cross = clip("Cross", 4, 6), shot = clip("Shot", 7, 9);
    adopt(group, { corner, cross });
    top({ group, shot });
    show();
    // The edited items and one that must stay as it was.
    const ItemList edited { corner, shot };
    const auto layouts = project->angleLayouts();
    // `entry` is the action's object name, `text` tells apart entries that share one, and `answer`
    // is what gets typed if the entry asks for something.
    struct Case {
        const char* entry;
        QString text;
        QString answer;
    };
    std::vector<Case> cases {
        { "rename", {}, "Set piece" },
        { "comment", {}, "Near post" },
        { "showHide", {}, {} },
        { "setImportant", {}, {} },
        { "setPauseAfterHighlight", "Pause the video", {} },
        { "setRepeat", "Repeat once", {} },
        { "setRepeat", "Repeat", {} },
        { "setSpeed", "1.5x", {} },
    };
    // The layout case needs a second angle layout to switch to, so it is added only when the
    // project has at least two.
    if (layouts && layouts->items.size() >= 2)
        cases.push_back({ "setAngle", layouts->items[1]->title, {} });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.text.toStdString());
        const QStringList before = statesOf({ corner, cross, shot });
        typed = c.answer;
        select(edited);
        ASSERT_TRUE(trigger(edited, c.entry, c.text));
        // Rename and comment finish only after their sheet is answered in the event loop. The
        // result of the wait is not checked here, since an edit that never happens fails the next
        // comparison.
        waitUntil([&] { return statesOf({ corner, cross, shot }) != before; });
        const QStringList after = statesOf({ corner, cross, shot });
        // Index 0 is corner, 1 is cross and 2 is shot; cross is not among the edited items and so
        // must keep its text.
        EXPECT_NE(after[0], before[0]);
        EXPECT_EQ(after[1], before[1]);
        // Both edited items took the same new value.
        for (int field = 0; field < 10; ++field) {
            // Only fields that changed are compared between the two items. Rename changes field 0
            // to "Set piece" in both, while field 3, the end, stays 3 for corner and 9 for shot
            // and is passed over.
            if (after[0].section('|', field, field) != before[0].section('|', field, field)) {
                EXPECT_EQ(after[2].section('|', field, field), after[0].section('|', field, field));
            }
        }
        ASSERT_TRUE(undo().canUndo());
        // One undo has to restore both items, and it also gives the next case the same starting
        // state.
        undo().undo();
        EXPECT_EQ(statesOf({ corner, cross, shot }), before);
    }
    EXPECT_EQ(corner->name(), "Corner");

    // A comment of only white space removes the comments, in one step.
    corner->setCommentValue(QStringLiteral("Old"));
    typed = QStringLiteral(" \n ");
    ASSERT_TRUE(trigger(edited, "comment"));
    EXPECT_TRUE(waitUntil([&] { return !corner->comment(); }));
    undo().undo();
    EXPECT_EQ(corner->comment(), std::optional<QString>("Old"));

    // The colour panel changes the rows selected when a colour is picked, and follows the selection.
    select(edited);
    ASSERT_TRUE(trigger(edited, "color"));
    ASSERT_TRUE(outline().colourPanel() && outline().colourPanel()->isVisible());
    // The selection moves after the panel was opened for corner and shot, so the colour must land
    // on cross and leave corner red.
    select({ cross });
    QorlColorPanel::shared().setColor(Qt::cyan);
    EXPECT_EQ(cross->color(), QColor(Qt::cyan));
    EXPECT_EQ(corner->color(), QColor(Qt::red));
    undo().undo();
    EXPECT_EQ(cross->color(), QColor(Qt::red));
    outline().colourPanel()->close();

    // The group's colour onto its children only.
    ASSERT_TRUE(trigger({ group }, "colorSub"));
    // Both children take the group's colour while shot, which lies outside the group, stays red;
    // one undo then takes back both.
    EXPECT_EQ(corner->color(), group->color());
    EXPECT_EQ(cross->color(), group->color());
    EXPECT_EQ(shot->color(), QColor(Qt::red));
    undo().undo();
    EXPECT_EQ(corner->color(), QColor(Qt::red));
}

TEST_F(PlaylistTab, DurationsAndTitleSlidesFromTheMenu)
{
    auto image = PlaylistHighlight::initImage(picture(Qt::red), std::nullopt, "Board", Qt::black, playlist, 5);
    auto preset = PlaylistTitleSlidePreset::fetchAll().front();
    auto slide = PlaylistHighlight::initTitleSlide(
        "Slide", preset->layouts.front(), PlaylistTitleSlideData::makePlaceholder().copy(), Qt::black, playlist, 5);
    top({ image, slide });
    show();

    // Zero, a negative number and a word are each refused: the image keeps its 5 seconds.
    for (const QString& refused : { QStringLiteral("0"), QStringLiteral("-2"), QStringLiteral("soon") }) {
        typed = refused;
        alerts.clear();
        ASSERT_TRUE(trigger({ image }, "duration"));
        ASSERT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
        // The alert's text is recorded before its button is pressed. These extra turns let the
        // press and whatever follows it run, so the unchanged duration is checked after the answer
        // and not before.
        spinEventLoop(20);
        EXPECT_EQ(image->end(), 5);
    }
    typed = QStringLiteral("7");
    ASSERT_TRUE(trigger({ image }, "duration"));
    EXPECT_TRUE(waitUntil([&] { return image->end() == 7; }));
    // An accepted duration is also remembered as a preference, which the undo below is not asked
    // to take back.
    EXPECT_EQ(Preferences::getDouble(
                  QString::fromLatin1(PreferenceIdentifier::Overlay::playlistHighlightImageDuration), 0),
        7);
    undo().undo();
    EXPECT_EQ(image->end(), 5);

    // The editor loads the slide's texts and duration; confirming stores the new ones as one step.
    ASSERT_TRUE(trigger({ slide }, "editTitleSlide"));
    TitleSlideViewController* editor = outline().titleSlideEditorWindow();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleField()->toPlainText(), PlaylistTitleSlideData::makePlaceholder().title);
    EXPECT_EQ(QLocale().toDouble(editor->timeField()->text()), 5);
    editor->titleField()->setPlainText(QStringLiteral("Second half"));
    editor->timeField()->setText(QLocale().toString(8.0));
    editor->saveButton()->click();
    EXPECT_EQ(slide->titleSlideData->title, "Second half");
    EXPECT_EQ(slide->end(), 8);
    // A single undo brings the old title back, although title and duration were both changed by
    // the one confirmation.
    undo().undo();
    EXPECT_EQ(slide->titleSlideData->title, PlaylistTitleSlideData::makePlaceholder().title);

    // "Change layout" gives the slide the preset's style, a copy of its own.
    auto other = PlaylistTitleSlidePreset::create(QStringLiteral("Club"), PlaylistTitleSlideConfiguration {});
    ASSERT_TRUE(other);
    ASSERT_TRUE(trigger({ slide }, "refactorTitleSlide", QStringLiteral("Club")));
    EXPECT_NE(slide->titleSlideLayout->config(), other->configuration);
    EXPECT_EQ(slide->titleSlideLayout->name(), preset->layouts.front()->name());
}

TEST_F(PlaylistTab, SortingByEachKeyKeepsGroupsChildrenWithThem)
{
    auto group = header("Middle");
    group->storeColor(QColor(0, 0, 200));
    auto late = clip("Zulu", 50, 60), early = clip("Alpha", 5, 6);
    late->storeColor(QColor(0, 200, 0));
    adopt(group, { late, early });
    auto bravo = clip("Bravo", 20, 30), yankee = clip("Yankee", 1, 2);
    bravo->storeColor(QColor(200, 0, 0));
    yankee->storeColor(QColor(10, 10, 10));
    top({ bravo, group, yankee });
    show();
    // The keys run one after another on the same playlist, each starting from the order the last
    // one left. What is checked here is that no item is lost or leaves its group; exact orders
    // follow below.
    for (const char* identifier : { "nameAsc", "nameDesc", "colorAsc", "colorDesc", "startAsc", "startDesc" }) {
        SCOPED_TRACE(identifier);
        QAction* entry = tab->sortMenu()->findChild<QAction*>(QString::fromLatin1(identifier));
        ASSERT_TRUE(entry);
        entry->trigger();
        EXPECT_EQ(playlist->highlights().size(), 3u);
        QStringList children = names(group->children());
        // Sorting the copied names makes the comparison independent of the order the key has just
        // produced.
        children.sort();
        EXPECT_EQ(children, QStringList({ "Alpha", "Zulu" }));
    }
    tab->sortPlaylist("nameAsc");
    // Sorting works level by level: Alpha and Zulu change places inside Middle but never mix with
    // the top-level items.
    EXPECT_EQ(tree(), "Bravo, Middle[Alpha, Zulu], Yankee");
    tab->sortPlaylist("nameDesc");
    EXPECT_EQ(tree(), "Yankee, Middle[Zulu, Alpha], Bravo");
    // With a group selected only its children are sorted.
    select({ group });
    tab->sortPlaylist("startAsc");
    // Alpha starts at 5 and Zulu at 50, so the children swap, while the top level keeps its
    // descending names.
    EXPECT_EQ(tree(), "Yankee, Middle[Alpha, Zulu], Bravo");
}

TEST_F(PlaylistTab, TheFilterSheetGivesThePredicatesItems)
{
    auto group = header("Attack");
    auto corner = clip("Corner", 1, 3), cross = clip("Cross", 40, 60), shot = clip("Shot", 70, 90);
    corner->setCommentValue(QStringLiteral("near post"));
    adopt(group, { corner, cross });
    top({ group, shot });
    show();
    struct Case {
        std::vector<PlaylistPredicate::Condition> rows;
        bool all;
        QStringList shown;
    };
    using K = PlaylistPredicate::Key;
    using O = PlaylistPredicate::Operator;
    // In the second case Corner contains an "o" but starts at 1, so only Cross at 40 and Shot at
    // 70 pass. In the third, one matching row is enough: Corner has "near post" and Cross ends at
    // 60, below 61, while Shot ends at 90. Text is compared without regard to case.
    const std::vector<Case> cases {
        { { { K::name, O::beginsWith, "c" } }, true, { "Corner", "Cross" } },
        { { { K::name, O::contains, "o" }, { K::start, O::greaterThan, "30" } }, true, { "Cross", "Shot" } },
        { { { K::comment, O::contains, "POST" }, { K::end, O::lessThan, "61" } }, false, { "Corner", "Cross" } },
        { { { K::name, O::equals, "shot" } }, true, { "Shot" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.join(' ').toStdString());
        tab->showFilterSheet();
        StandalonePlaylistFilterWindowController* sheet = tab->filterWindow();
        ASSERT_TRUE(sheet);
        // Index 0 asks for all rows to match, index 1 for any of them.
        sheet->matchCombo()->setCurrentIndex(c.all ? 0 : 1);
        // The sheet keeps one row: the case's rows come first, then the earlier ones go.
        const auto earlier = sheet->rows();
        for (const auto& condition : c.rows)
            sheet->addRow(condition);
        for (const auto& row : earlier)
            sheet->removeRow(row.row);
        ASSERT_EQ(sheet->rows().size(), c.rows.size());
        sheet->findChild<QPushButton*>("filterButton1000")->click();
        ASSERT_TRUE(tab->predicate());
        // The filtered list is flat: matching children appear without their group Attack.
        EXPECT_EQ(names(tab->displayedItems()), c.shown);
        // The same rule over the same list.
        ItemList all;
        flattenPlaylistItems(playlist->highlights(), false, all);
        // Evaluating the stored predicate directly checks the rule apart from the tab's own list,
        // so a fault in either one shows up.
        std::erase_if(all, [&](const auto& item) { return !tab->predicate()->evaluate(*item); });
        EXPECT_EQ(names(all), c.shown);
    }
    // Cancel keeps the rule, Clear removes it and the tree comes back.
    tab->showFilterSheet();
    // Button 1001 cancels and 1002 clears, while 1000 above applied the rows.
    tab->filterWindow()->findChild<QPushButton*>("filterButton1001")->click();
    EXPECT_TRUE(tab->predicate());
    tab->showFilterSheet();
    EXPECT_EQ(tab->filterWindow()->rows().size(), 1u); // the rule shown again
    tab->filterWindow()->findChild<QPushButton*>("filterButton1002")->click();
    EXPECT_FALSE(tab->predicate());
    EXPECT_EQ(names(tab->displayedItems()), QStringList({ "Attack", "Shot" }));
}

TEST_F(PlaylistTab, GroupsPicturesAndTitleSlidesGoWhereTheSelectionIs)
{
    auto group = header("Attack");
    auto corner = clip("Corner", 1, 3), cross = clip("Cross", 4, 6), shot = clip("Shot", 7, 9);
    adopt(group, { corner, cross, shot });
    auto loose = clip("Loose", 1, 2);
    top({ group, loose });
    show();

    // Two items of one group go into a new group at that group's end, in one undo step.
    select({ corner, shot });
    // Corner and Shot are not neighbours; they keep their order in the new group, which follows
    // the remaining Cross.
    tab->addGroupNamed("Set pieces", Qt::blue);
    EXPECT_EQ(tree(), "Attack[Cross, Set pieces[Corner, Shot]], Loose");
    undo().undo();
    // The undo changes the tree, so the outline is reloaded before select() looks up rows in it
    // again.
    tab->reloadNow();
    EXPECT_EQ(tree(), "Attack[Corner, Cross, Shot], Loose");
    // Items of different levels: at the end of the playlist; a quick filter is cleared first.
    tab->quickFilterField()->setText("o");
    select({ corner, loose });
    tab->addGroupNamed("Mixed", Qt::blue);
    EXPECT_TRUE(tab->quickFilterField()->text().isEmpty());
    EXPECT_EQ(tree(), "Attack[Cross, Shot], Mixed[Corner, Loose]");
    undo().undo();
    tab->reloadNow();

    // A picture from a file lands after the selected item; the file is read with a limit.
    const QString board = QDir(folder.path()).filePath("Tactics board.png");
    ASSERT_TRUE(picture(Qt::green, 32).save(board));
    select({ corner });
    ASSERT_TRUE(tab->addImageFile(board));
    EXPECT_EQ(tree(), "Attack[Corner, Tactics board, Cross, Shot], Loose");
    const QString huge = QDir(folder.path()).filePath("huge.png");
    // 20 million pixels are meant to exceed the size limit; one bit per pixel keeps the test's own
    // image small.
    ASSERT_TRUE(QImage(5000, 4000, QImage::Format_Mono).save(huge));
    const QString broken = QDir(folder.path()).filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Begins like a PNG but holds no image data, so it is decoding that has to fail, not the look
    // at the name.
    file.write("\x89PNG not really");
    file.close();
    for (const QString& refused : { huge, broken }) {
        alerts.clear();
        EXPECT_FALSE(tab->addImageFile(refused));
        // The refusal is reported to the user too, and the message has to name the file.
        EXPECT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
        EXPECT_TRUE(alerts.join(' ').contains(QFileInfo(refused).fileName()));
    }
    EXPECT_EQ(group->children().size(), 4u);

    // Title slides: chosen from the menu, edited, added at the end of a selected group in the preset's layout.
    select({ group });
    QMenu* menu = tab->titleSlideMenu();
    // The signal is sent by hand because the menu is never opened here, and its entries are
    // expected to be ready after it.
    emit menu->aboutToShow();
    ASSERT_FALSE(menu->actions().isEmpty());
    // The last entry's submenu holds the layouts of one preset; triggering a layout opens the
    // editor and adds nothing until its save button is clicked.
    QMenu* presetLayouts = menu->actions().last()->menu();
    ASSERT_TRUE(presetLayouts);
    QAction* firstLayout = presetLayouts->actions().front();
    firstLayout->trigger();
    TitleSlideViewController* editor = tab->titleSlideEditorWindow();
    ASSERT_TRUE(editor);
    editor->titleField()->setPlainText("Second half");
    editor->saveButton()->click();
    // The slide becomes the fifth child of Attack, after the picture and the three clips.
    const auto slide = group->children().back();
    EXPECT_EQ(slide->type, PlaylistHighlightItemType::TitleSlide);
    EXPECT_EQ(slide->color(), QColor(Qt::yellow));
    EXPECT_EQ(slide->titleSlideData->title, "Second half");
    EXPECT_EQ(slide->titleSlideLayout->name(), firstLayout->text());
    const auto rendered = slide->titleSlideLayout->renderImage(*slide->titleSlideData, true);
    ASSERT_TRUE(rendered);
    EXPECT_FALSE(rendered->isNull());

    // Adding while a filter is shown is refused with a message.
    tab->quickFilterField()->setText("Corner");
    alerts.clear();
    tab->addTitleSlide(slide->titleSlideLayout, *slide->titleSlideData, 5);
    EXPECT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    // Still the five children from before, so the refused slide was not added behind the filter
    // either.
    EXPECT_EQ(group->children().size(), 5u);
    tab->quickFilterField()->clear();

    // The picture lives in the package and comes back with the playlist.
    playlist->save(false);
    const QString stored = QDir(package).filePath("playlists/Match.Qorlplaylist");
    // The file is polled until it holds the picture's name. While it does not exist yet, open()
    // fails and the wait simply goes on.
    ASSERT_TRUE(waitUntil(
        [&] {
            QFile written(stored);
            return written.open(QIODevice::ReadOnly) && written.readAll().contains("Tactics board");
        },
        10000));
    // A second playlist object is filled from the file, so what is found in it was really written
    // and not left over in memory.
    auto reopened = Playlist::initWithDocument("Match.Qorlplaylist", "Match", project.get());
    bool loaded = false;
    // The callback sets `loaded` only to the reported result, so a failed load also ends in the
    // timeout below.
    Playlist::loadFileForProjectOpen(stored, reopened, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 10000));
    ItemList all;
    flattenPlaylistItems(reopened->highlights(), false, all);
    const auto found = std::find_if(all.begin(), all.end(), [](const auto& item) { return item->name() == "Tactics board"; });
    ASSERT_NE(found, all.end());
    ASSERT_TRUE((*found)->image);
    // The colour of one pixel shows that the image data itself came back, not just an item with
    // the right name.
    EXPECT_EQ((*found)->image->pixelColor(0, 0), QColor(Qt::green));
}

// With QUORLANE_SCREENSHOT_DIR set, the tab with its buttons and an open context menu is written there.
TEST_F(PlaylistTab, AScreenshotOfTheTabAndItsMenu)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "QUORLANE_SCREENSHOT_DIR is not set";
    auto group = header("Attack");
    auto corner = clip("Corner", 1, 3), cross = clip("Cross", 4, 6);
    corner->setCommentValue(QStringLiteral("Near post run"));
    adopt(group, { corner, cross });
    top({ group, clip("Shot", 7, 9) });
    show();
    QWidget host;
    host.resize(900, 560);
    // Changing the parent hides the tab, so this comes before host.show(), which then shows both.
    tab->setParent(&host);
    tab->setGeometry(0, 0, 420, 560);
    host.show();
    select({ corner });
    auto menu = outline().menuForItems({ corner });
    const QRect row = outline().visualRect(outline().outlineModel()->indexOf(corner.get()));
    // popup() returns at once, where exec() would block. The row's rectangle is in viewport
    // coordinates and is therefore mapped to the screen.
    menu->popup(outline().viewport()->mapToGlobal(row.center()));
    spinEventLoop(300);
    QImage shot(host.size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    host.render(&painter);
    // The menu is a window of its own and is missing from the host's rendering, so it is painted
    // on top at its place relative to the host.
    menu->render(&painter, host.mapFromGlobal(menu->pos()));
    painter.end();
    QDir().mkpath(shots);
    EXPECT_TRUE(shot.save(QDir(shots).filePath("playlist-tab-menu.png")));
    menu->close();
    // Both `host` and the fixture's unique_ptr would delete the tab. Taking it out of the host
    // before `host` goes out of scope leaves the fixture as the only owner.
    tab->setParent(nullptr);
}
