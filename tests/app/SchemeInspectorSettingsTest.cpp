// The settings inspector of the scheme editor in its window: what it enables by kind and selection, mixed values,
// the steps its edits make, the hot-key question and the linked-events table.

#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeViewController.h"
#include "scheme/ui/InspectorSettingsViewController.h"
#include "scheme/ui/VariableTextField.h"
#include "scheme/ui/VariableWindowController.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the settings inspector of a real, shown document window and checks the effect on the
// scheme's buttons, the inspector's controls and the undo stack. SetUp opens the document and
// waits for its window. A test then puts buttons in the scheme with add, makes them the selection
// with select, and edits through choose, type or a direct call on the inspector. Alerts are
// answered by the installed responder, which records their text in alertTexts and presses the
// button given by answer, so a test sets answer before the action that raises the alert.
struct SchemeInspectorSettings : ::testing::Test {
    void SetUp() override
    {
        // The press is posted to the event loop, so the responder returns before the alert gets
        // its answer. The timer has the alert as its context object, so nothing is pressed if the
        // alert is destroyed first. The value of answer is read when the timer fires, not when the
        // alert appears.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alertTexts << alert.text();
            failIfLeftOpen(alert);
            QTimer::singleShot(0, &alert, [&alert, this] { alert.pressButton(answer); });
        });
        document = std::make_shared<HighlightschemeDocument>();
        document->makeWindowControllers();
        document->showWindows();
        document->finishLoading();
        // The controller is checked for null before its window is used. If the wait times out, the
        // fatal failure keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(waitUntil([&] {
            auto* controller = SkinnedHighlightschemeWindows::windowController(*document);
            return controller && controller->window()->isVisible();
        }));
        // Undo steps must not depend on when the event loop turns, because the waits and key
        // clicks in the tests turn it at arbitrary points.
        undo()->setGroupsByEvent(false);
    }
    void TearDown() override
    {
        // The document closes while the responder is still installed, so an alert raised by
        // closing would still be answered. The responder is cleared afterwards because its lambda
        // captures this fixture, which is gone after the test.
        document->close();
        SkinnedAlert::setTestResponder({});
    }
    Highlightscheme& scheme() { return *document->highlightscheme(); }
    UndoManager* undo() { return document->undoManager(); }
    HighlightschemeWindowController& controller()
    {
        return *SkinnedHighlightschemeWindows::windowController(*document);
    }
    InspectorSettingsViewController& inspector() { return *controller().contentViewController()->settingsInspector(); }
    // Only y varies, so callers stack the buttons: steps of 40 leave 15 units between buttons 25
    // high.
    std::shared_ptr<HighlightButton> add(const char* name, HighlightButtonType type, double y)
    {
        auto button = addButton(scheme(), QString::fromLatin1(name), QRectF(10, y, 150, 25));
        button->setType(type);
        return button;
    }
    // The list becomes the whole selection, and an empty list leaves nothing selected. The
    // explicit update brings the controls in line with the selection before the caller looks at
    // them.
    void select(const Highlightscheme::ButtonList& buttons)
    {
        scheme().deselectAllButtons();
        for (const auto& button : buttons)
            button->setSelected(true);
        inspector().update();
    }
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is sent by hand. A missing title gives index -1 and fails the assertion, which leaves this
    // helper but not the calling test.
    static void choose(QComboBox* popup, const QString& title)
    {
        const int index = popup->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        popup->setCurrentIndex(index);
        emit popup->activated(index);
    }
    // Selecting all first makes the typed text replace the old one. No Return is pressed and the
    // focus stays in the field, so editingFinished has to be emitted by hand.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        emit field->editingFinished();
    }

    std::shared_ptr<HighlightschemeDocument> document;
    QStringList alertTexts;
    // Index of the alert button to press. In the hot-key test 1 leaves the key where it is and 0
    // moves it.
    int answer = 0;
};

TEST_F(SchemeInspectorSettings, ControlsAreEnabledByKindAndSelection)
{
    EXPECT_TRUE(controller().btnInspector()->button(0)->isEnabled());

    auto& in = inspector();
    // Nothing selected.
    select({});
    EXPECT_FALSE(in.popupType()->isEnabled());
    EXPECT_EQ(in.popupType()->currentText(), QStringLiteral("Highlight"));
    EXPECT_FALSE(in.outletName()->isEnabled());
    EXPECT_EQ(in.outletBeforeTime()->text(), QStringLiteral("0"));
    EXPECT_EQ(in.outletAfterTime()->text(), QStringLiteral("0"));
    EXPECT_EQ(in.outletRestartAfterTime()->checkState(), Qt::Checked);
    EXPECT_EQ(in.outletLinkedEventBehaviour()->currentData().toInt(), 100);
    EXPECT_TRUE(in.outletLinkedEvents()->isHidden());

    // Some flags stand for more than one control: times also covers the enable-after-time box,
    // overlap the live comment, and triggers the only-linked-events box.
    struct Case {
        HighlightButtonType type;
        bool hotKey, times, overlap, triggers;
    };
    const Case cases[] = {
        { HighlightButtonType::Highlight, true, true, true, true },
        { HighlightButtonType::Event, true, false, false, false },
        { HighlightButtonType::TimedEvent, true, false, false, false },
        { HighlightButtonType::Toggle, true, true, false, false },
        { HighlightButtonType::Visual, false, false, false, false },
    };
    for (const Case& c : cases) {
        auto button = add("B", c.type, 10);
        // Each kind is given the key, Visual included, so the empty hot-key field expected for
        // Visual does not merely come from a missing setup.
        button->storeHotKey(HotKey(QStringLiteral("Q"), KeyCodes::Key::Q, 0));
        select({ button });
        const std::string kind = storedName(c.type).toStdString();
        EXPECT_TRUE(in.popupType()->isEnabled()) << kind;
        EXPECT_TRUE(in.outletName()->isEnabled()) << kind;
        EXPECT_EQ(in.outletHotkey()->isEnabled(), c.hotKey) << kind;
        EXPECT_EQ(in.outletHotkey()->text().isEmpty(), !c.hotKey) << kind;
        EXPECT_EQ(in.outletBeforeTime()->isEnabled(), c.times) << kind;
        EXPECT_EQ(in.outletEnableAfterTime()->isEnabled(), c.times) << kind;
        EXPECT_EQ(in.outletOverlapHighlight()->isEnabled(), c.overlap) << kind;
        EXPECT_EQ(in.liveComment()->isEnabled(), c.overlap) << kind;
        EXPECT_EQ(in.outletTriggerEvent()->isEnabled(), c.triggers) << kind;
        EXPECT_EQ(in.outletOnlyLinkedEvents()->isEnabled(), c.triggers) << kind;
        // Taking the button out again leaves the next round without a second button that was given
        // the same key.
        scheme().removeButton(button, QStringLiteral("remove button"));
    }

    // A Highlight and an Event button: the kind is mixed and only the name is editable besides it.
    auto highlight = add("H", HighlightButtonType::Highlight, 10);
    auto event = add("E", HighlightButtonType::Event, 50);
    select({ highlight, event });
    EXPECT_EQ(in.popupType()->currentText(), in.multipleLocalizedString());
    EXPECT_TRUE(in.outletName()->isEnabled());
    EXPECT_EQ(in.outletName()->placeholderText(), in.multipleLocalizedString());
    EXPECT_FALSE(in.outletBeforeTime()->isEnabled());
    EXPECT_FALSE(in.outletHotkey()->isEnabled());
    // The setup may have recorded steps. With the stack emptied, canUndo tells whether the
    // activation below recorded one.
    undo()->removeAllActions();
    // Picking the mixed entry that is already current must not turn it into a kind for both
    // buttons.
    emit in.popupType()->activated(in.popupType()->currentIndex());
    EXPECT_EQ(highlight->type(), HighlightButtonType::Highlight);
    EXPECT_EQ(event->type(), HighlightButtonType::Event);
    EXPECT_FALSE(undo()->canUndo());
    // The next refresh drops the entry again.
    select({ highlight });
    EXPECT_EQ(in.popupType()->findText(in.multipleLocalizedString()), -1);
}

TEST_F(SchemeInspectorSettings, MixedTimesTakeOneTypedValueInOneStep)
{
    auto a = add("A", HighlightButtonType::Highlight, 10);
    auto b = add("B", HighlightButtonType::Highlight, 50);
    a->setBeforeClickTime(1);
    b->setBeforeClickTime(2);
    select({ a, b });
    auto& in = inspector();
    // A mixed value is shown as placeholder text only, so the field's real text stays empty and
    // cannot be taken for a time.
    EXPECT_TRUE(in.outletBeforeTime()->text().isEmpty());
    EXPECT_EQ(in.outletBeforeTime()->placeholderText(), QStringLiteral("Multiple values"));
    undo()->removeAllActions();
    type(in.outletBeforeTime(), QStringLiteral("3"));
    EXPECT_EQ(a->beforeClickTime(), 3);
    EXPECT_EQ(b->beforeClickTime(), 3);
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("before time"));
    // One undo has to restore two different values, 1 and 2, and leave the stack empty. That holds
    // only if the typed 3 was recorded as a single step with each button's own old time.
    undo()->undo();
    EXPECT_EQ(a->beforeClickTime(), 1);
    EXPECT_EQ(b->beforeClickTime(), 2);
    EXPECT_FALSE(undo()->canUndo());

    // A time that is no span of zero or more shows the stored value again.
    select({ a });
    // Qt's number conversion reads "-2", "nan" and "inf" as doubles, so a check that the text
    // parses would stop only "x". The other three need a check of the value itself.
    for (const char* text : { "-2", "nan", "inf", "x" }) {
        type(in.outletBeforeTime(), QString::fromLatin1(text));
        EXPECT_EQ(a->beforeClickTime(), 1) << text;
        EXPECT_EQ(in.outletBeforeTime()->text(), QStringLiteral("1")) << text;
    }
    EXPECT_FALSE(undo()->canUndo());

    // The order entry "-" and the trigger entry "Multiple values" change nothing.
    b->setTriggerEvent(HighlightEventTriggerActionType::onActivate);
    // Only b is changed, so the selection is mixed in both trigger and order. The setters are
    // called directly on the button and must leave no undo step, since the stack is expected to be
    // empty at the end.
    b->setTriggerEventOrder(HighlightTriggerOrder::before);
    select({ a, b });
    choose(in.outletTriggerEventOrder(), QStringLiteral("-"));
    choose(in.outletTriggerEvent(), in.multipleLocalizedString());
    EXPECT_EQ(a->triggerEventOrder(), HighlightTriggerOrder::after);
    EXPECT_EQ(b->triggerEvent(), HighlightEventTriggerActionType::onActivate);
    EXPECT_FALSE(undo()->canUndo());
}

TEST_F(SchemeInspectorSettings, ALiveTypedNameIsUndoneInOneStep)
{
    auto a = add("A", HighlightButtonType::Highlight, 10);
    auto b = add("B", HighlightButtonType::Event, 50);
    auto c = add("C", HighlightButtonType::Toggle, 90);
    select({ a, b, c });
    undo()->removeAllActions();
    auto* field = inspector().outletName();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Pa"));
    // The names follow each key while typing, but no undo step exists until the editing ends.
    EXPECT_EQ(a->rawName(), QStringLiteral("Pa"));
    EXPECT_EQ(c->rawName(), QStringLiteral("Pa"));
    EXPECT_FALSE(undo()->canUndo());
    QTest::keyClicks(field, QStringLiteral("ss"));
    emit field->editingFinished();
    EXPECT_EQ(b->rawName(), QStringLiteral("Pass"));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change name"));
    // The old name must be gone once the editing has ended, so that it cannot be carried into the
    // next edit.
    EXPECT_FALSE(a->oldName());
    // The undo goes from "Pass" straight to the three original names, not to the intermediate
    // "Pa".
    undo()->undo();
    EXPECT_EQ(a->rawName(), QStringLiteral("A"));
    EXPECT_EQ(b->rawName(), QStringLiteral("B"));
    EXPECT_EQ(c->rawName(), QStringLiteral("C"));
    EXPECT_FALSE(undo()->canUndo());

    // The selection moves on while a name is typed: the name lands on the buttons it was typed for.
    select({ a });
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Shot"));
    // No editingFinished has been sent yet. The refresh in select has to finish the pending edit
    // on a before the field loads the name of b.
    select({ b });
    EXPECT_EQ(a->rawName(), QStringLiteral("Shot"));
    EXPECT_FALSE(a->oldName());
    EXPECT_EQ(b->rawName(), QStringLiteral("B"));
    EXPECT_EQ(field->text(), QStringLiteral("B"));
    // A late end of editing now finds "B" in the field and must not carry "Shot" over to b.
    emit field->editingFinished();
    EXPECT_EQ(b->rawName(), QStringLiteral("B"));
    // Getting "A" back shows that the edit ended by the change of selection was recorded as an
    // undo step too.
    undo()->undo();
    EXPECT_EQ(a->rawName(), QStringLiteral("A"));
}

TEST_F(SchemeInspectorSettings, AHotKeyInUseAsksWhereItGoes)
{
    auto holder = add("Holder", HighlightButtonType::Highlight, 10);
    auto other = add("Other", HighlightButtonType::Highlight, 50);
    const HotKey q(QStringLiteral("Q"), KeyCodes::Key::Q, 0);
    holder->storeHotKey(q);
    auto& in = inspector();

    // Two selected: the key is not stored anywhere.
    select({ holder, other });
    // No button holds W, so the refusal comes from the double selection and not from a conflict,
    // and no question is asked.
    in.hotKeyDidChange(*in.outletHotkey(), HotKey(QStringLiteral("W"), KeyCodes::Key::W, 0));
    EXPECT_FALSE(other->hotKey());
    EXPECT_TRUE(alertTexts.isEmpty());

    // "Leave on button Holder": nothing changes.
    select({ other });
    answer = 1;
    in.hotKeyDidChange(*in.outletHotkey(), q);
    // The text is recorded before the button is pressed, so one entry shows that the alert came
    // up, not that its answer has been handled.
    ASSERT_TRUE(waitUntil([&] { return alertTexts.size() == 1; }));
    EXPECT_TRUE(alertTexts.front().contains(QStringLiteral("This hotkey is already in use by another button.")));
    spinEventLoop(50); // what the alert's answer does is on its way
    EXPECT_FALSE(other->hotKey());
    EXPECT_TRUE(holder->hotKey());

    // "Use on this button": the key moves, undoably.
    answer = 0;
    in.hotKeyDidChange(*in.outletHotkey(), q);
    // Here the wait can be for the key itself. The case above expects no change, so it has nothing
    // to wait for and spins for a fixed time instead.
    ASSERT_TRUE(waitUntil([&] { return other->hotKey().has_value(); }));
    EXPECT_FALSE(holder->hotKey());
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change hotkey"));
}

TEST_F(SchemeInspectorSettings, LinkedEventsAreSortedAndAMixedBoxAddsTheMissingLinks)
{
    auto first = add("First", HighlightButtonType::Highlight, 10);
    auto second = add("Second", HighlightButtonType::Highlight, 50);
    auto pass10 = add("Pass 10", HighlightButtonType::Event, 90);
    auto pass9 = add("Pass 9", HighlightButtonType::Event, 130);
    auto naming = add("Corner", HighlightButtonType::Highlight, 170);
    // The trigger event is what brings this Highlight button into the table. "Silent" has none set
    // and "Switch" is a Toggle, and neither appears in the expected rows.
    naming->setTriggerEvent(HighlightEventTriggerActionType::onActivate);
    add("Silent", HighlightButtonType::Highlight, 210);
    add("Switch", HighlightButtonType::Toggle, 250);
    // Both buttons need this setting, since the table is expected to be visible for them.
    for (const auto& button : { first, second })
        button->setOnlyAcceptLinkedEvents(true);
    first->setHighlightLinks({ pass9 });

    auto& in = inspector();
    select({ first });
    QTableWidget* table = in.outletLinkedEvents();
    EXPECT_FALSE(table->isHidden());
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row)
        rows << table->item(row, 0)->text();
    // The order counts numbers as numbers: compared character by character, "Pass 10" would come
    // before "Pass 9". The buttons were added as Pass 10, Pass 9, Corner, so the order of adding
    // would fail as well.
    EXPECT_EQ(rows, (QStringList { "Corner (Highlight)", "Pass 9 (Event)", "Pass 10 (Event)" }));
    EXPECT_EQ(table->item(1, 0)->checkState(), Qt::Checked);

    // Two selected, one linking Pass 9: its box is mixed, and a click links the other one too.
    select({ first, second });
    EXPECT_EQ(table->item(1, 0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(table->item(2, 0)->checkState(), Qt::Unchecked);
    undo()->removeAllActions();
    // Setting the state in code stands in for the click, as QTableWidget reports a changed item
    // either way.
    table->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(second->highlightLinks(), Highlightscheme::ButtonList { pass9 });
    // The button that already had the link keeps exactly one; adding the missing link must not
    // duplicate it.
    EXPECT_EQ(first->highlightLinks(), Highlightscheme::ButtonList { pass9 });
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change linked events"));
    EXPECT_EQ(table->item(1, 0)->checkState(), Qt::Checked);
    // Now both link it: a click changes nothing.
    table->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(first->highlightLinks().size(), 1u);
    EXPECT_EQ(second->highlightLinks().size(), 1u);
    // The box was just set to unchecked, so the inspector has to put the tick back to match the
    // links, which stayed.
    EXPECT_EQ(table->item(1, 0)->checkState(), Qt::Checked);
}

TEST_F(SchemeInspectorSettings, TheNameFieldOffersTheBoardsVariables)
{
    auto& in = inspector();
    VariableTextField* field = in.outletName();
    const auto titles = [](QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return texts;
    };
    std::unique_ptr<QMenu> plain(field->makeContextMenu());
    // The entries of the plain menu serve as the baseline. Later checks skip that many entries and
    // look only at what the variables added, whatever the standard entries are.
    const QStringList standard = titles(plain.get());
    // The plain menu must not end in a separator, so the "|" found after it belongs to the added
    // part.
    EXPECT_NE(standard.last(), QStringLiteral("|"));

    field->setGlobalVariables({ QStringLiteral("CURRENT_BUTTON_NAME") });
    std::unique_ptr<QMenu> global(field->makeContextMenu());
    EXPECT_EQ(titles(global.get()).mid(standard.size()), (QStringList { "|", "Global variables" }));
    EXPECT_EQ(titles(global->actions().last()->menu()), QStringList { "CURRENT_BUTTON_NAME" });

    field->setGlobalVariables({});
    // With the global list emptied, CURRENT_BUTTON_NAME is passed as an ordinary variable, yet the
    // submenu is expected to offer only Team.
    field->setVariables({ std::make_shared<HighlightVariable>(QStringLiteral("CURRENT_BUTTON_NAME"), std::nullopt),
        std::make_shared<HighlightVariable>(QStringLiteral("Team"), std::nullopt) });
    std::unique_ptr<QMenu> menu(field->makeContextMenu());
    EXPECT_EQ(titles(menu.get()).mid(standard.size()), (QStringList { "|", "Variables" }));
    // The submenu is used again further down, so the menu it hangs from has to stay alive until
    // the end of the test.
    QMenu* variables = menu->actions().last()->menu();
    EXPECT_EQ(titles(variables), QStringList { "Team" });

    // Team over the selected word Player; after the editing ended nothing is inserted.
    auto button = add("x", HighlightButtonType::Highlight, 10);
    select({ button });
    field->setEnabled(true);
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    field->setText(QStringLiteral("Player 7"));
    // Characters 0 to 5 are "Player". Replacing them with the bracketed name turns "Player 7" into
    // "[Team] 7".
    field->setSelection(0, 6);
    variables->actions().front()->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("[Team] 7"));
    field->clearFocus();
    ASSERT_TRUE(waitUntil([&] { return !field->hasFocus(); }));
    variables->actions().front()->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("[Team] 7"));
}

TEST_F(SchemeInspectorSettings, TheVariableMenuTurnsTheSelectedTextIntoAVariable)
{
    auto& in = inspector();
    scheme().addVariable(QStringLiteral("CURRENT_BUTTON_NAME"));
    scheme().addVariable(QStringLiteral("Team"));
    // A disabled entry gets a trailing "-", so one comparison checks both the titles and their
    // enabled state.
    const auto titles = [](QMenu* menu) {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text() + (action->isEnabled() ? "" : "-"));
        return texts;
    };
    // Without the field's editing only the titles are there, all disabled.
    std::unique_ptr<QMenu> idle(in.makeVariableMenu());
    EXPECT_EQ(titles(idle.get()),
        (QStringList { "Show all available variables", "Use selected text as variable-",
            "Use selected text as variable everywhere-", "|", "Variables-", "Team-" }));

    auto first = add("  Player 7 ", HighlightButtonType::Highlight, 10);
    auto other = add("Player 9", HighlightButtonType::Event, 50);
    select({ first });
    QLineEdit* field = in.outletName();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->text(), QStringLiteral("  Player 7 "));
    // The name starts with two spaces, so seven characters from position 1 are " Player", with one
    // space in front.
    field->setSelection(1, 7);
    std::unique_ptr<QMenu> menu(in.makeVariableMenu());
    EXPECT_EQ(titles(menu.get()),
        (QStringList { "Show all available variables", "Use selected text as variable",
            "Use selected text as variable everywhere", "|", "Variables-", "Team" }));
    undo()->removeAllActions();
    menu->actions().at(1)->trigger();
    // The brackets go around the selection as it is, space included, while the variable created
    // from it is the trimmed "Player".
    EXPECT_EQ(field->text(), QStringLiteral(" [ Player] 7 "));
    EXPECT_EQ(first->rawName(), QStringLiteral(" [ Player] 7 "));
    EXPECT_EQ(undo()->undoActionName(), QStringLiteral("change name"));
    QStringList names;
    for (const auto& variable : scheme().variables())
        names << variable->name();
    // Player was added last but is listed between the other two, so the variables are expected in
    // order of name.
    EXPECT_EQ(names, (QStringList { "CURRENT_BUTTON_NAME", "Player", "Team" }));
    EXPECT_EQ(other->rawName(), QStringLiteral("Player 9"));

    // Everywhere: the other button that uses the word gets its brackets too.
    select({ first });
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    // QLineEdit's setText does not emit textEdited, so the button's name need not have followed.
    // The call below has to work from the text and selection in the field.
    field->setText(QStringLiteral("Goal 7"));
    field->setSelection(0, 4);
    auto goal = add("Goal 9", HighlightButtonType::Event, 90);
    // With true the change reaches beyond the selection: "Goal 9" belongs to an unselected button
    // and still becomes "[Goal] 9".
    in.useSelectedTextAsVariable(true);
    EXPECT_EQ(first->rawName(), QStringLiteral("[Goal] 7"));
    EXPECT_EQ(goal->rawName(), QStringLiteral("[Goal] 9"));
}

TEST_F(SchemeInspectorSettings, ShowAllVariablesOpensTheWindowThatClosesWithTheDocument)
{
    VariableWindowController::install();
    scheme().addVariable(QStringLiteral("Team"));
    std::unique_ptr<QMenu> menu(inspector().makeVariableMenu());
    // The first entry works without the name field being edited, unlike the two that need selected
    // text.
    menu->actions().at(0)->trigger();
    // A QPointer becomes null when its object is destroyed, which lets the last check ask whether
    // the window is gone without touching a dangling pointer.
    QPointer<VariableWindowController> window
        = qobject_cast<VariableWindowController*>(document->variableWindowController());
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->parentWidget(), controller().window()) << "on the editor window";
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_EQ(window->variableTableView()->model()->rowCount(), 1);
    // TearDown closes the document again, so close has to tolerate a second call.
    document->close();
    EXPECT_FALSE(window);
}

} // namespace
