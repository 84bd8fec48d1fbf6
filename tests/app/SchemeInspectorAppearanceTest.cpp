// The appearance inspector of the scheme editor in its window: each control on one and on several buttons (mixed
// display, one undo step, undo back to each button's own value), the live edits of the number fields and the
// rotation slider, the image (a refused file, flipping), the stacking order, colour variables, and the values
// written to the scheme file and read back.

#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "platform/UndoManager.h"
#include "playlist/ui/ImageViewWithFinder.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightButtonPushStateWindowController.h"
#include "scheme/ui/HighlightschemeColorVariableWindowController.h"
#include "scheme/ui/HighlightschemeViewController.h"
#include "scheme/ui/InspectorAppearanceViewController.h"
#include "scheme/ui/InspectorNotificationsViewController.h"
#include "services/ImageExtensions.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "widgets/ColorWell.h"
#include "widgets/SkinnedAlert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Key = HighlightButtonSetValueForType;

// Each test gets a fresh board in its own window with the appearance inspector showing. Undo no
// longer groups by event, so the steps a test counts are the groups the edits make themselves, and
// no event loop has to run between an edit and its undo. add() makes buttons, select() chooses
// them and brings the inspector up to date, and the tests then read the buttons and not only the
// controls.
struct SchemeInspectorAppearance : ::testing::Test {
    void SetUp() override
    {
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alertTexts << alert.text();
            failIfLeftOpen(alert);
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        document = std::make_shared<HighlightschemeDocument>();
        document->makeWindowControllers();
        document->showWindows();
        document->finishLoading();
        // A fatal failure here skips the test body, but TearDown still runs, so the document it
        // closes must be made before this wait.
        ASSERT_TRUE(waitUntil([&] {
            auto* controller = SkinnedHighlightschemeWindows::windowController(*document);
            return controller && controller->window()->isVisible();
        }));
        undo()->setGroupsByEvent(false);
        controller().showInspector(HighlightschemeInspectorType::appearance);
    }
    void TearDown() override
    {
        // The document closes while the responder is still set, so an alert raised by closing
        // would be answered too.
        document->close();
        SkinnedAlert::setTestResponder({});
    }
    Highlightscheme& scheme() { return *document->highlightscheme(); }
    UndoManager* undo() { return document->undoManager(); }
    HighlightschemeWindowController& controller()
    {
        return *SkinnedHighlightschemeWindows::windowController(*document);
    }
    InspectorAppearanceViewController& inspector()
    {
        return *controller().contentViewController()->appearanceInspector();
    }
    std::shared_ptr<HighlightButton> add(const char* name, double y)
    {
        // Buttons differ in name and y alone; x 10 and a size of 150 by 25 are what the tests take
        // as the starting values.
        return addButton(scheme(), QString::fromLatin1(name), QRectF(10, y, 150, 25));
    }
    void select(const Highlightscheme::ButtonList& buttons)
    {
        // Clearing first makes the selection exactly the given list, and an empty list selects
        // nothing. The selection is set on the buttons themselves, so update() is called to have
        // the inspector read it at once.
        scheme().deselectAllButtons();
        for (const auto& button : buttons)
            button->setSelected(true);
        inspector().update();
    }
    // Imitates a user who replaces the text: selecting all makes the first key overwrite the old
    // value, each key sends textEdited, and editingFinished is emitted by hand because neither
    // Return nor a loss of focus follows.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        emit field->editingFinished();
    }
    // White but for one red pixel at (0, 0). In a picture 8 wide a left-right flip moves it to (7,
    // 0), so a single pixel tells whether the image was flipped.
    static QImage picture(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        image.setPixelColor(0, 0, Qt::red); // the top-left corner shows a flip
        return image;
    }

    std::shared_ptr<HighlightschemeDocument> document;
    QStringList alertTexts;
};

TEST_F(SchemeInspectorAppearance, TheSegmentAndMenuEntryAreEnabledAndNothingSelectedShowsTheDefaults)
{
    EXPECT_TRUE(controller().btnInspector()->button(1)->isEnabled());
    EXPECT_TRUE(controller().btnInspector()->button(4)->isEnabled());
    EXPECT_EQ(
        controller().contentViewController()->currentVisibleInspector(), HighlightschemeInspectorType::appearance);

    auto& in = inspector();
    select({});
    // The list type is spelled out because the controls are of different classes and a bare braced
    // list has no common type to deduce.
    for (QWidget* control : std::initializer_list<QWidget*> { in.outletDisplayName(), in.outletWidth(),
             in.outletRotation(), in.outletImage(), in.outletAlignment(), in.outletBackgroundColor() })
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_EQ(in.outletDisplayName()->checkState(), Qt::Checked);
    EXPECT_EQ(in.outletDisplayHotkey()->checkState(), Qt::Checked);
    EXPECT_EQ(in.outletLockPosition()->checkState(), Qt::Unchecked);
    EXPECT_EQ(in.outletFontSize()->text(), QStringLiteral("12"));
    EXPECT_EQ(in.outletWidth()->text(), QStringLiteral("0"));
    EXPECT_EQ(in.outletBackgroundColor()->color(), QColor(Qt::gray));
}

// Every control on one button and on two buttons that differ: the mixed display, one undo step named after the
// property that sets the value on all of them, and undo back to each one's own value.
TEST_F(SchemeInspectorAppearance, EachControlChangesTheSelectionAsOneUndoStep)
{
    auto& in = inspector();
    // One row of the table. `makeSecondDiffer` gives a button a value other than a new button's,
    // `edit` works the control, and `expected` is what each selected button must hold afterwards
    // under `key`. `showsMixed` is asked only with two buttons selected, before the edit.
    struct Case {
        const char* name;
        Key key;
        std::function<void(HighlightButton&)> makeSecondDiffer;
        std::function<void()> edit;
        HighlightButtonValue expected;
        std::function<bool()> showsMixed;
        QString actionName;
        // A single button starts as the second of two does, so that the same edit sets the expected value.
        bool differOnSingle = true;
    };
    const auto mixedBox = [](QCheckBox* box) { return [box] { return box->checkState() == Qt::PartiallyChecked; }; };
    // A number field shows differing values as no text at all, with the wording for several values
    // as its placeholder, so both parts are tested.
    const auto placeholder = [&in](QLineEdit* field) {
        return [&in, field] {
            return field->text().isEmpty() && field->placeholderText() == in.multipleLocalizedString();
        };
    };
    // A box that shows a mix turns on for all when clicked: with the name shown on the first
    // button and hidden on the second, one click gives true for both. A single button is therefore
    // hidden first, so that its click gives true as well. For the lock and bold the differing
    // value is already true, and a click on such a single button would turn it off; those rows set
    // differOnSingle to false.
    const Case cases[] = {
        { "name shown", Key::displayName, [](HighlightButton& b) { b.setDisplayName(false); },
            [&] { in.outletDisplayName()->click(); }, true, mixedBox(in.outletDisplayName()),
            QStringLiteral("change show/hide of name") },
        { "border shown", Key::displayStroke, [](HighlightButton& b) { b.setDisplayStroke(false); },
            [&] { in.outletDisplayBorder()->click(); }, true, mixedBox(in.outletDisplayBorder()),
            QStringLiteral("change show/hide of button border") },
        { "hot key shown", Key::displayHotkey, [](HighlightButton& b) { b.setDisplayHotkey(false); },
            [&] { in.outletDisplayHotkey()->click(); }, true, mixedBox(in.outletDisplayHotkey()),
            QStringLiteral("change show/hide of hotkey") },
        { "lock", Key::lockPosition, [](HighlightButton& b) { b.setLockPosition(true); },
            [&] { in.outletLockPosition()->click(); }, true, mixedBox(in.outletLockPosition()),
            QStringLiteral("change lock position"), false },
        { "width", Key::width, [](HighlightButton& b) { b.setSize(QSizeF(60, 25)); },
            [&] { type(in.outletWidth(), QStringLiteral("50")); }, 50.0, placeholder(in.outletWidth()),
            QStringLiteral("change size") },
        { "height", Key::height, [](HighlightButton& b) { b.setSize(QSizeF(150, 40)); },
            [&] { type(in.outletHeight(), QStringLiteral("30")); }, 30.0, placeholder(in.outletHeight()),
            QStringLiteral("change size") },
        { "x", Key::positionX, [](HighlightButton& b) { b.setPosition(QPointF(80, b.position().y())); },
            [&] { type(in.outletX(), QStringLiteral("33")); }, 33.0, placeholder(in.outletX()),
            QStringLiteral("change position") },
        { "font size", Key::nameSize, [](HighlightButton& b) { b.setNameSize(18); },
            [&] { type(in.outletFontSize(), QStringLiteral("20")); }, std::int32_t(20),
            placeholder(in.outletFontSize()), QStringLiteral("change font size") },
        { "bold", Key::textDecorationBold, [](HighlightButton& b) { b.setBold(true); },
            [&] { in.outletTextDecoration()->button(0)->click(); }, true,
            [&] { return !in.outletTextDecoration()->button(0)->isChecked(); },
            QStringLiteral("change text decoration"), false },
        { "alignment", Key::alignment, [](HighlightButton& b) { b.setAlignment(TextContextAlignment::minYLeft); },
            [&] {
                // The entry is found by its data, not its text. setCurrentIndex does not send
                // activated, which the combo box sends only for a user's choice, so the test emits
                // it.
                const int index = in.outletAlignment()->findData(static_cast<int>(TextContextAlignment::maxYRight));
                in.outletAlignment()->setCurrentIndex(index);
                emit in.outletAlignment()->activated(index);
            },
            TextContextAlignment::maxYRight,
            [&] { return in.outletAlignment()->currentText() == in.multipleLocalizedString(); },
            QStringLiteral("change text alignment") },
        { "border colour", Key::strokeColor, [](HighlightButton& b) { b.setStrokeColor(Qt::blue); },
            [&] { in.outletBorderColor()->setColor(Qt::green); }, QColor(Qt::green),
            [&] { return in.outletBorderColor()->color() == QColor(Qt::black); },
            QStringLiteral("change border colour") },
        { "text colour", Key::nameColor, [](HighlightButton& b) { b.setNameColor(Qt::blue); },
            [&] { in.outletTextColor()->setColor(Qt::green); }, QColor(Qt::green),
            [&] { return in.outletTextColor()->color() == QColor(Qt::black); }, QStringLiteral("change text colour") },
        { "background colour", Key::backgroundColor, [](HighlightButton& b) { b.setBackgroundColor(Qt::blue); },
            [&] { in.outletBackgroundColor()->setColor(Qt::green); }, QColor(Qt::green),
            [&] { return in.outletBackgroundColor()->color() == QColor(Qt::lightGray); },
            QStringLiteral("change background colour") },
    };
    // Every row runs on one button and then on two. In the width row, two buttons start at 150 and
    // 60, typing 50 makes both 50, and a single undo gives back 150 and 60.
    for (const Case& c : cases) {
        for (const int count : { 1, 2 }) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(count));
            // The board is shared by all rounds, so the buttons of the round before are taken out
            // of the list directly.
            scheme().highlightButtonsForModification().clear();
            auto first = add("First", 10);
            Highlightscheme::ButtonList buttons { first };
            if (count == 1 && c.differOnSingle)
                c.makeSecondDiffer(*first);
            if (count == 2) {
                auto second = add("Second", 60);
                c.makeSecondDiffer(*second);
                buttons.push_back(second);
            }
            // Taken before the edit and for each button apart, since undo must bring back two
            // different values, not one common value.
            std::vector<HighlightButtonValue> before;
            for (const auto& button : buttons)
                before.push_back(HighlightButtonValues::liveValue(*button, c.key));
            select(buttons);
            if (count == 2) {
                EXPECT_TRUE(c.showsMixed());
            }
            // Whatever adding and preparing the buttons recorded is dropped, so that an empty
            // stack after one undo proves the edit made one step.
            undo()->removeAllActions();
            c.edit();
            for (const auto& button : buttons)
                EXPECT_TRUE(HighlightButtonValues::equal(HighlightButtonValues::liveValue(*button, c.key), c.expected));
            EXPECT_EQ(undo()->undoActionName(), c.actionName);
            ASSERT_TRUE(undo()->undo());
            EXPECT_FALSE(undo()->canUndo()); // one step
            for (std::size_t index = 0; index < buttons.size(); ++index)
                EXPECT_TRUE(HighlightButtonValues::equal(
                    HighlightButtonValues::liveValue(*buttons[index], c.key), before[index]));
        }
    }
}

TEST_F(SchemeInspectorAppearance, TypingResizesLiveAndEndsAsOneStepBackToEachWidth)
{
    auto& in = inspector();
    auto narrow = add("Narrow", 10);
    auto wide = add("Wide", 60);
    narrow->setSize(QSizeF(40, 25));
    wide->setSize(QSizeF(60, 25));
    select({ narrow, wide });
    // The keys are sent without type(), which would end the edit at once; here the state between
    // the last key and editingFinished is what counts. The field is empty because the widths
    // differ, so the keys alone make up "50".
    in.outletWidth()->setFocus();
    QTest::keyClicks(in.outletWidth(), QStringLiteral("50"));
    // While typing, without a step.
    EXPECT_EQ(narrow->size().width(), 50);
    EXPECT_EQ(wide->size().width(), 50);
    // Live changes leave no trace on the undo stack; otherwise each key could become a step and
    // undo would stop at a half-typed width.
    EXPECT_FALSE(undo()->canUndo());
    emit in.outletWidth()->editingFinished();
    EXPECT_FALSE(narrow->oldRect());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change size"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(narrow->size().width(), 40);
    EXPECT_EQ(wide->size().width(), 60);

    // Text that is no size puts the buttons back where the typing began, without a step.
    select({ narrow });
    // A lone minus sign replaces the 40 and parses as no number; ending the edit restores the
    // width and rewrites the field.
    type(in.outletWidth(), QStringLiteral("-"));
    EXPECT_EQ(narrow->size().width(), 40);
    EXPECT_EQ(in.outletWidth()->text(), QStringLiteral("40"));
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(SchemeInspectorAppearance, DraggingTheRotationIsOneStepBackToTheStart)
{
    auto& in = inspector();
    auto button = add("Turned", 10);
    select({ button });
    QSlider* slider = in.outletRotation();
    // A slider holds whole numbers, so the angle is multiplied by the scale and cut to an int. The
    // angle here is π/4, 45 degrees, and dividing the slider's value by the scale gives the
    // rotation back.
    const int quarter = static_cast<int>(M_PI / 4 * InspectorAppearanceViewController::rotationSliderScale);
    // Marks the slider as held, as in a mouse drag. Each new position then reports a move, and the
    // release below is the point where the drag becomes one undo step.
    slider->setSliderDown(true);
    for (const int value : { quarter / 3, quarter / 2, quarter }) {
        slider->setSliderPosition(value);
        EXPECT_DOUBLE_EQ(button->rotation(), double(value) / InspectorAppearanceViewController::rotationSliderScale);
    }
    EXPECT_FALSE(undo()->canUndo());
    slider->setSliderDown(false);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change rotation"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(button->rotation(), 0);
}

TEST_F(SchemeInspectorAppearance, ImagesAreCheckedFlippedAndRemoved)
{
    QTemporaryDir folder;
    auto& in = inspector();
    auto first = add("First", 10);
    auto second = add("Second", 60);
    auto plain = add("Plain", 110);
    const QString picturePath = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture(8, 4).save(picturePath));
    // The name ends in .png but the content is text, so the refusal has to come from reading the
    // file, not from its name.
    const QString textPath = folder.filePath(QStringLiteral("notes.png"));
    {
        // The block ends before the file is used: the QFile's destructor closes it and writes out
        // what is still buffered.
        QFile text(textPath);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("not a picture at all");
    }

    select({ first, second });
    in.chooseImageFile(picturePath);
    ASSERT_TRUE(first->backgroundImage());
    ASSERT_TRUE(second->backgroundImage());
    EXPECT_EQ(first->backgroundImage()->size(), QSize(8, 4));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change background image"));

    // A file that is no picture is told and the buttons keep their image.
    const QString stored = *first->imageBase64();
    in.chooseImageFile(textPath);
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    EXPECT_EQ(alertTexts.front(), QStringLiteral("The file is not a picture that can be read."));
    EXPECT_EQ(first->imageBase64(), stored);
    EXPECT_TRUE(in.outletImage()->image());

    // Flipping the three, one without an image: the other two in one step.
    select({ first, second, plain });
    undo()->removeAllActions();
    // Segment 0 flips left to right: the red pixel goes from x 0 to x 7 of the 8 columns, in the
    // same row. The button without an image is passed over and doesn't stop the other two.
    in.outletMirrorImage()->button(0)->click();
    EXPECT_EQ(first->backgroundImage()->pixelColor(7, 0), QColor(Qt::red));
    EXPECT_EQ(second->backgroundImage()->pixelColor(7, 0), QColor(Qt::red));
    EXPECT_FALSE(plain->backgroundImage());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("flip image"));
    ASSERT_TRUE(undo()->undo());
    EXPECT_FALSE(undo()->canUndo());
    EXPECT_EQ(first->backgroundImage()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(second->backgroundImage()->pixelColor(0, 0), QColor(Qt::red));

    // A picture file dropped on the well is taken the same way.
    QMimeData dragged;
    // Both events keep only a pointer to the mime data, so it must live until the drop has been
    // sent.
    dragged.setUrls({ QUrl::fromLocalFile(picturePath) });
    select({ plain });
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    // The events are sent straight to the well, without a real drag. The enter is checked as well,
    // because in a real drag a widget that refuses it gets no drop.
    QApplication::sendEvent(in.outletImage(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(in.outletImage(), &drop);
    ASSERT_TRUE(plain->backgroundImage());
    EXPECT_EQ(plain->backgroundImage()->size(), QSize(8, 4));

    select({ first });
    in.outletRemoveImage()->click();
    EXPECT_FALSE(first->backgroundImage());
    EXPECT_TRUE(second->backgroundImage());
}

TEST_F(SchemeInspectorAppearance, TheOrderSegmentsMoveTheSelectionInTheStack)
{
    auto& in = inspector();
    auto a = add("A", 10);
    auto b = add("B", 40);
    auto c = add("C", 70);
    const auto order = [&] {
        QString names;
        for (const auto& button : scheme().storedHighlightButtons())
            names += button->rawName();
        return names;
    };
    select({ a });
    // Each click starts from the order the one before left, so the rows can't be swapped. From
    // ABC, segment 3 sends A to the end (BCA), 1 moves it one place back (BAC), 0 puts it first
    // (ABC) and 2 moves it one place on (BAC).
    const std::pair<int, const char*> steps[] = { { 3, "BCA" }, { 1, "BAC" }, { 0, "ABC" }, { 2, "BAC" } };
    for (const auto& [segment, expected] : steps) {
        in.outletOrderButtons()->button(segment)->click();
        EXPECT_EQ(order(), QString::fromLatin1(expected)) << segment;
        EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change stack order"));
    }
    ASSERT_TRUE(undo()->undo());
    EXPECT_EQ(order(), QStringLiteral("ABC"));
}

TEST_F(SchemeInspectorAppearance, AColourVariableReplacesTheWellUntilTheRegularColourReturns)
{
    auto& in = inspector();
    // Made before the selection updates the inspector, so that the popup can list it by the time
    // it is searched.
    auto variable = scheme().addVariableColor(QStringLiteral("Home"), Qt::red);
    auto first = add("First", 10);
    auto second = add("Second", 60);
    select({ first, second });
    QComboBox* popup = in.outletColorBackgroundVariable();
    const int index = popup->findText(QStringLiteral("Home"));
    ASSERT_GE(index, 0);
    popup->setCurrentIndex(index);
    emit popup->activated(index);
    EXPECT_EQ(first->backgroundColorVariable(), variable);
    EXPECT_EQ(second->backgroundColorVariable(), variable);
    EXPECT_FALSE(in.outletBackgroundColor()->isEnabled());
    EXPECT_EQ(in.outletBackgroundColor()->color(), QColor(Qt::red));

    // Entry 0 is the regular colour: it takes the variable off the whole selection and gives the
    // well back.
    popup->setCurrentIndex(0);
    emit popup->activated(0);
    EXPECT_FALSE(first->backgroundColorVariable());
    EXPECT_FALSE(second->backgroundColorVariable());
    EXPECT_TRUE(in.outletBackgroundColor()->isEnabled());

    // A cancelled new-variable sheet changes nothing and shows the buttons' state again.
    const int create = popup->findText(QStringLiteral("New colour variable…"));
    popup->setCurrentIndex(create);
    emit popup->activated(create);
    ASSERT_TRUE(in.colorVariableWindowController());
    in.colorVariableWindowController()->done(0);
    EXPECT_EQ(scheme().variablesColor().size(), 1u);
    EXPECT_FALSE(first->backgroundColorVariable());
    EXPECT_EQ(popup->currentIndex(), 0);

    // A new one is made and given to the selection.
    popup->setCurrentIndex(create);
    // The index found earlier still holds, because the cancelled sheet added no variable that
    // could have moved the entry.
    emit popup->activated(create);
    ASSERT_TRUE(in.colorVariableWindowController());
    in.colorVariableWindowController()->nameField()->setText(QStringLiteral("Away"));
    ASSERT_TRUE(in.colorVariableWindowController()->save());
    // Result 1 is the accepted one. The order matters: save() takes the name first, and the
    // selection is looked at after the sheet has ended.
    in.colorVariableWindowController()->done(1);
    ASSERT_TRUE(first->backgroundColorVariable());
    EXPECT_EQ(first->backgroundColorVariable()->name(), QStringLiteral("Away"));
    EXPECT_EQ(second->backgroundColorVariable(), first->backgroundColorVariable());
    EXPECT_EQ(popup->currentText(), QStringLiteral("Away"));
}

TEST_F(SchemeInspectorAppearance, EditedLooksAreWrittenToTheFileAndReadBack)
{
    QTemporaryDir folder;
    auto& in = inspector();
    auto first = add("First", 10);
    auto second = add("Second", 60);
    first->setBackgroundImage(picture(6, 6));
    select({ first, second });
    in.outletDisplayName()->click(); // both on already: off
    in.outletTextDecoration()->button(1)->click();
    type(in.outletWidth(), QStringLiteral("90"));
    type(in.outletFontSize(), QStringLiteral("16"));
    in.outletTextColor()->setColor(Qt::darkGreen);
    const int right = in.outletAlignment()->findData(static_cast<int>(TextContextAlignment::middleRight));
    in.outletAlignment()->setCurrentIndex(right);
    emit in.outletAlignment()->activated(right);

    controller().showInspector(HighlightschemeInspectorType::notifications);
    auto* notifications = controller().contentViewController()->notificationsInspector();
    ASSERT_TRUE(notifications);
    notifications->sendNotifications()->click();
    notifications->customNotificationText()->setText(QStringLiteral("Chance"));
    // Text set from code counts as no user edit, so the commit is called directly.
    notifications->customNotificationTextCommitted();

    const QString path = folder.filePath(QStringLiteral("Board.Qorlhighlightscheme"));
    // Starts as an error, so that a callback which is never run fails the check instead of looking
    // like success.
    std::optional<Error> saved = Error("not called");
    document->saveTo(path, QString::fromLatin1(HighlightschemeDocument::typeName), Document::SaveOperation::saveTo,
        [&saved](const std::optional<Error>& error) { saved = error; });
    ASSERT_FALSE(saved);
    HighlightschemeDocument reopened;
    // A returned error would be truthy here. Success means only that the reading was taken on: the
    // buttons may arrive later, hence the wait for both of them.
    ASSERT_FALSE(reopened.readFromUrl(path, QString::fromLatin1(HighlightschemeDocument::typeName)));
    ASSERT_TRUE(waitUntil(
        [&] { return !reopened.isLoading() && reopened.highlightscheme()->storedHighlightButtons().size() == 2; }));
    for (const auto& button : reopened.highlightscheme()->storedHighlightButtons()) {
        SCOPED_TRACE(button->rawName().toStdString());
        EXPECT_FALSE(button->displayName());
        EXPECT_TRUE(button->italic());
        EXPECT_EQ(button->size().width(), 90);
        EXPECT_EQ(button->nameSize(), 16);
        EXPECT_EQ(button->nameColor(), QColor(Qt::darkGreen));
        EXPECT_EQ(button->alignment(), TextContextAlignment::middleRight);
        EXPECT_TRUE(button->sendNotification());
        EXPECT_EQ(button->notificationCustomText(), QStringLiteral("Chance"));
    }
    EXPECT_TRUE(reopened.highlightscheme()->storedHighlightButtons().front()->backgroundImage());
}

// A scheme file with colour variables and push states, open in its own window: the inspector shows the file's
// buttons, and the push-state window edits one of its states.
TEST_F(SchemeInspectorAppearance, OverASchemeFileWithItsPushStates)
{
    // The fixture's empty board stays open beside this one. scheme(), inspector() and controller()
    // still lead to that board, so everything here goes through `window`, `boardScheme` and
    // `shown`.
    auto board = std::make_shared<HighlightschemeDocument>();
    const QString type = QString::fromLatin1(HighlightschemeDocument::typeName);
    ASSERT_FALSE(board->readFromUrl(fixturesDir() + QStringLiteral("/schemes/automations.Qorlhighlightscheme"), type));
    ASSERT_TRUE(waitUntil([&] { return !board->isLoading(); }));
    board->makeWindowControllers();
    board->showWindows();
    auto* window = SkinnedHighlightschemeWindows::windowController(*board);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return window->window()->isVisible(); }));
    window->window()->resize(1280, 760);
    window->showInspector(HighlightschemeInspectorType::appearance);
    auto& boardScheme = *board->highlightscheme();
    // A copy of the list; `possession` refers to its first element and stays valid as long as the
    // copy does.
    const auto buttons = boardScheme.storedHighlightButtons();
    ASSERT_EQ(buttons.size(), 3u);
    const auto& possession = buttons.front();
    boardScheme.deselectAllButtons();
    possession->setSelected(true);
    auto& shown = *window->contentViewController()->appearanceInspector();
    shown.update();
    // Its background comes from the colour variable of the file.
    ASSERT_TRUE(possession->backgroundColorVariable());
    EXPECT_FALSE(shown.outletBackgroundColor()->isEnabled());
    EXPECT_EQ(shown.outletColorBackgroundVariable()->currentText(), possession->backgroundColorVariable()->name());
    EXPECT_EQ(shown.outletWidth()->text(), QString::number(possession->size().width()));

    // The null check has to come first: a button without push states gives no object to ask for
    // elements.
    ASSERT_TRUE(possession->pushStates() && !possession->pushStates()->elements().empty());
    HighlightButtonPushStateWindowController states(window->window());
    states.configure(possession, possession->pushStates()->elements().front());
    states.setWindowModality(Qt::WindowModal);
    // open() returns at once, where exec() would hold the test until the dialog ends; so the test
    // waits for the dialog to show.
    states.open();
    ASSERT_TRUE(waitUntil([&] { return states.isVisible(); }));
    EXPECT_EQ(states.possibleButtonsPopUp()->count(), 2);

    const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
    // Without the variable the name is empty and no picture is written, so an ordinary run skips
    // this step.
    if (!screenshots.isEmpty()) {
        spinEventLoop(200);
        window->window()->grab().save(QDir(screenshots).filePath(QStringLiteral("scheme-appearance.png")));
        states.grab().save(QDir(screenshots).filePath(QStringLiteral("scheme-push-states.png")));
    }
    states.cancel();
    board->close();
}

} // namespace
