/*
 * Calls the layout editor's commands directly and compares places that have to agree: the pop-up's
 * titles, the canvas's current layout and the database. A command that raises an alert finishes
 * later, when the fixture's responder presses a button from the event loop, so it runs inside
 * settle(); commands that ask nothing are checked straight after the call. Tests steer the answers
 * beforehand through `names` and `button`. The database is shared through CoreDataController, so
 * it is in place before the editor is made and is taken away after it.
 */
#include "app/ui/AngleLayoutEditorWindowController.h"
#include "platform/KeyCodes.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "tests/common/TestSupport.h"
#include "video/ui/AngleLayoutEditorView.h"
#include "widgets/HotKeyField.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The editor shown on a database of the test's own. A name prompt takes the next of `names` (Cancel once none is
// left); every other alert is answered with button `button`. The texts of all alerts are kept.
struct AngleLayoutEditorWindow : ::testing::Test {
    QTemporaryDir folder;
    std::shared_ptr<CoreDataController> database;
    QStringList names;
    int button = 0;
    QStringList texts;
    std::unique_ptr<AngleLayoutEditorWindowController> editor;

    void SetUp() override
    {
        database = std::make_shared<CoreDataController>(folder.filePath("database"), 60000);
        CoreDataController::setShared(database);
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            texts.append(alert.text());
            int index = button;
            auto* field = qobject_cast<QLineEdit*>(alert.accessoryView());
            // Picks out the name prompts by field and wording. A HotKeyField is passed over, so
            // the hot key sheet is answered with `button` like other alerts.
            if (field && !qobject_cast<HotKeyField*>(field) && alert.text().startsWith("Please fill in")) {
                // In a name prompt button 0 confirms and button 1 cancels. An empty `names`
                // therefore cancels, which also ends a prompt that keeps asking again.
                index = names.isEmpty() ? 1 : 0;
                if (!names.isEmpty())
                    field->setText(names.takeFirst());
            }
            // The index is captured by value, so a later change of `button` does not alter an
            // answer already on its way.
            QTimer::singleShot(0, &alert, [&alert, index] { alert.pressButton(index); });
        });
        editor = std::make_unique<AngleLayoutEditorWindowController>();
        editor->showWindow();
        ASSERT_TRUE(waitUntil([&] { return editor->window()->isVisible(); }));
    }
    void TearDown() override
    {
        // The editor goes first, while its database is still shared. The responder refers to this
        // fixture, so it has to be taken out before the fixture is destroyed.
        editor.reset();
        SkinnedAlert::setTestResponder({});
        CoreDataController::setShared(nullptr);
    }
    QStringList popUpTitles() const
    {
        QStringList titles;
        for (int i = 0; i < editor->layoutPopUp()->count(); ++i)
            titles << editor->layoutPopUp()->itemText(i);
        return titles;
    }
    // Null while there is no layout, so waits test the pointer before they look inside.
    AngleLayoutPreset* current() const { return editor->canvas()->currentLayout(); }
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Runs `command` and waits until the alerts it raises are answered and `done` holds.
    void settle(const std::function<void()>& command, const std::function<bool()>& done)
    {
        // A failed wait is recorded but does not stop the test. The last spin answers alerts that
        // are still open when `done` already holds; with a `done` that is true from the start, it
        // does that work alone.
        command();
        EXPECT_TRUE(waitUntil(done));
        spinEventLoop(20);
    }
};

// A complete layout file with one tile. Its colour has no leading # and is expected to load as
// red.
const QByteArray angleLayoutWindowFile = R"({"title":"Wide","color":"FF0000","positions":[{"x":0,"y":0,"scale":1,
    "angle":1,"audio":true,"zIndex":0,"rect":{"x":0,"y":0,"width":160,"height":90}}]})";

} // namespace

TEST_F(AngleLayoutEditorWindow, namesAreUniqueExactlyWhenMadeAndWhenRenamed)
{
    // A name taken in the same letters is refused and asked for again; another case is a new name.
    names = { "Wide", "Wide", "wide" };
    settle([&] { editor->newLayout(std::nullopt); }, [&] { return popUpTitles().size() == 1; });
    // This call meets two prompts: "Wide" is refused and "wide" is taken, which uses up `names`.
    settle([&] { editor->newLayout(std::nullopt); }, [&] { return popUpTitles().size() == 2; });
    EXPECT_EQ(popUpTitles(), QStringList({ "Wide", "wide" }));
    EXPECT_EQ(texts.count("The name Wide already exists in your Angle layout presets."), 1);
    EXPECT_EQ(current()->title, "wide");
    EXPECT_TRUE(current()->positions.empty());

    // Renaming to its own title does nothing; to another's asks again for the same layout.
    texts.clear();
    names = { "wide" };
    // `names` is empty as soon as the prompt has been filled in, possibly before its button is
    // pressed; the spin at the end of settle() covers the press.
    settle([&] { editor->editName(); }, [&] { return names.isEmpty(); });
    // The prompt alone, with no complaint about a taken name: a layout's own title does not count
    // against it.
    EXPECT_EQ(texts, QStringList({ "Please fill in the new name for the Angle Layout." }));
    names = { "Wide", "Close" };
    // "Wide" belongs to the other layout and is refused; the next prompt takes "Close" and still
    // renames the layout that was "wide".
    settle([&] { editor->editName(); }, [&] { return current()->title == "Close"; });
    EXPECT_EQ(popUpTitles(), QStringList({ "Wide", "Close" }));
    EXPECT_TRUE(texts.contains("The name Wide already exists in your Angle layout presets."));
    // Cancel keeps the name.
    settle([&] { editor->editName(); }, [&] { return true; });
    EXPECT_EQ(current()->title, "Close");
    // Found under its new title, so the rename reached the database as well as the pop-up.
    EXPECT_EQ(database->fetch<AngleLayoutPreset>("title", "Close")->size(), 1u);
}

TEST_F(AngleLayoutEditorWindow, addAngleMakesTheFirstLayoutAndPlacesTilesSideBySide)
{
    names = { "Quad" };
    // With no layout yet, the command first asks for a name, then makes "Quad" and puts the first
    // tile into it. The pointer is null until then.
    settle([&] { editor->addAngle(); }, [&] { return current() && current()->positions.size() == 1; });
    const AnglePositionPreset first = current()->positions[0];
    EXPECT_EQ(first.angle, 1);
    EXPECT_TRUE(first.audio);
    // Turned into a QRectF before the centre is taken: for a width of 900 that gives 450, where
    // the whole-number QRect would give 449.
    const QRectF canvas = QRectF(editor->canvas()->rect());
    // 80 and 45 are half of 160 by 90, so the tile sits in the middle: on a 900 by 600 canvas it
    // runs from (370, 255) to (530, 345).
    EXPECT_EQ(first.rectValue(), QRectF(canvas.center() - QPointF(80, 45), QSizeF(160, 90)));
    // A layout exists now, so nothing is asked and the tile is there when the call returns.
    editor->addAngle();
    ASSERT_EQ(current()->positions.size(), 2u);
    EXPECT_EQ(current()->positions[1].angle, 2);
    EXPECT_FALSE(current()->positions[1].audio);
    EXPECT_EQ(current()->positions[1].rectValue().topLeft(), first.rectValue().topRight());
    // The minimum follows the tiles: angles 1 and 2 are in use, so a project needs two.
    EXPECT_EQ(current()->minimumNumberOfAngles, 2);
    // Stored as it goes, without a save.
    const auto stored = database->fetch<AngleLayoutPreset>("title", "Quad");
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().positions.size(), 2u);
    EXPECT_EQ(database->saveCount(), 0);
}

TEST_F(AngleLayoutEditorWindow, removingTheOnlyLayoutLeavesNone)
{
    names = { "Only" };
    settle([&] { editor->addAngle(); }, [&] { return current() != nullptr; });
    button = 1; // No
    // The first text is the name prompt from addAngle(), the second the question about removing.
    settle([&] { editor->removeLayout(); }, [&] { return texts.size() == 2; });
    EXPECT_EQ(texts.last(), "Are you sure you want to remove the angle layout Only?");
    ASSERT_NE(current(), nullptr);
    button = 0;
    settle([&] { editor->removeLayout(); }, [&] { return current() == nullptr; });
    EXPECT_TRUE(popUpTitles().isEmpty());
    EXPECT_TRUE(database->fetch<AngleLayoutPreset>()->empty());
    // The tiles are stored as objects of their own, so this shows that they go together with their
    // layout.
    EXPECT_TRUE(database->fetch<AnglePositionPreset>()->empty());
    EXPECT_TRUE(editor->canvas()->layouts().empty());
}

TEST_F(AngleLayoutEditorWindow, theHotKeyAndColourSheetsSetAndTakeAway)
{
    // Importing raises no alert for a good file, so the layout can be used at once.
    editor->importLayout(writeFile("Wide.Qorlanglelayout", angleLayoutWindowFile));
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->color, QColor(Qt::red));
    current()->hotkey = HotKey(QStringLiteral("K"), KeyCodes::Key::K, 0);
    // The hot key was put straight into the layout, without the sheet, so the label has to be told
    // to read it again.
    editor->canvas()->updateLayoutInfo();
    auto* hotkeyText = editor->window()->findChild<QLabel*>("hotkey");
    EXPECT_EQ(hotkeyText->text(), "K");

    button = 2; // Cancel changes nothing.
    settle([&] { editor->editHotkey(); }, [&] { return texts.size() == 1; });
    EXPECT_TRUE(current()->hotkey);
    button = 0; // Save with the field emptied.
    // Replaces the fixture's responder for the rest of this test, colour sheet included. It
    // empties a hot key field and leaves other accessory views alone; `button` is read when an
    // alert appears, so it can still be changed between steps.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        texts.append(alert.text());
        if (auto* field = qobject_cast<HotKeyField*>(alert.accessoryView()))
            field->setHotKey(std::nullopt);
        QTimer::singleShot(0, &alert, [&alert, index = button] { alert.pressButton(index); });
    });
    settle([&] { editor->editHotkey(); }, [&] { return !current()->hotkey; });
    EXPECT_EQ(texts.last(), "Set a hotkey for this layout or remove it.");
    EXPECT_EQ(hotkeyText->text(), "");

    button = 1; // Cancel in the colour sheet takes the colour away.
    settle([&] { editor->editColor(); }, [&] { return !current()->color; });
    EXPECT_TRUE(editor->window()->findChild<QLabel*>("colorImage")->pixmap().isNull());
    // Read from the database, to show that taking the colour away did not stop at the canvas.
    EXPECT_FALSE(database->fetch<AngleLayoutPreset>()->front().color);
}

TEST_F(AngleLayoutEditorWindow, importsGetFreeTitlesAndBadFilesSaySoOrNothing)
{
    const QString wide = writeFile("Wide.Qorlanglelayout", angleLayoutWindowFile);
    for (int i = 0; i < 3; ++i)
        editor->importLayout(wide);
    // The first import keeps the file's title; the next two find it taken and get the lowest free
    // number, [1] and then [2].
    EXPECT_EQ(popUpTitles(), QStringList({ "Wide", "Wide [1]", "Wide [2]" }));
    EXPECT_EQ(current()->title, "Wide [2]");
    EXPECT_TRUE(texts.isEmpty());
    // A file dropped onto the canvas is imported the same way.
    QMimeData dragged;
    dragged.setUrls({ QUrl::fromLocalFile(wide) });
    // A drag begins with an enter event, and Qt delivers a drop only where the enter was accepted,
    // so both are sent in that order.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->canvas(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor->canvas(), &drop);
    EXPECT_EQ(popUpTitles().size(), 4);
    EXPECT_EQ(current()->title, "Wide [3]");

    // JSON that is no layout: nothing, and nothing said.
    editor->importLayout(writeFile("list.Qorlanglelayout", "[1, 2]"));
    editor->importLayout(writeFile("bare.Qorlanglelayout", R"({"title":"Bare","positions":[]})"));
    // Gives an alert time to appear before the list is found empty; without it a late one would be
    // missed. An array and a layout with no positions are both passed over in silence.
    spinEventLoop(20);
    EXPECT_TRUE(texts.isEmpty());
    // A damaged file says so.
    editor->importLayout(writeFile("cut.Qorlanglelayout", R"({"title":"Cut","positions":[)"));
    // The positions array is never closed, so this is not valid JSON, unlike the two files before
    // it.
    ASSERT_TRUE(waitUntil([&] { return texts.size() == 1; }));
    EXPECT_TRUE(texts.front().startsWith("Error importing the angle layout. ")) << texts.front().toStdString();
    // Still the four imports of "Wide": none of the three bad files left a layout in the pop-up.
    EXPECT_EQ(popUpTitles().size(), 4);
    EXPECT_EQ(database->fetch<AngleLayoutPreset>()->size(), 4u);
}

TEST_F(AngleLayoutEditorWindow, closingPostsBothNotificationsBeforeTheSave)
{
    editor->importLayout(writeFile("Wide.Qorlanglelayout", angleLayoutWindowFile));
    QStringList posted;
    std::vector<ObserverToken> tokens;
    for (const char* name : { NotificationName::angleLayoutPresetPresetsChanged, NotificationName::resetAllAngles })
        tokens.push_back(NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(name), nullptr,
            NotificationCenter::Delivery::PostingThread,
            [&](const Notification& notification) { posted << notification.name; }));
    editor->window()->close();
    // Closing returns before either notification has gone out; they need the event loop, which
    // runs in the wait below.
    EXPECT_TRUE(posted.isEmpty()) << "queued";
    ASSERT_TRUE(waitUntil([&] { return posted.size() == 2; }));
    // The callbacks write to the local `posted`, so they are removed before it goes out of scope.
    for (const ObserverToken& token : tokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, QStringList({ "AngleLayoutPresetPresetsChanged", "ResetAllAngles" }));
    // The imported layout is still unsaved when both notifications have arrived, so observers have
    // to read it from the shared database and not from a saved file.
    EXPECT_TRUE(database->hasChanges()) << "the save follows later";
}
