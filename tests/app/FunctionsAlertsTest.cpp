/*
 * Drives modal alerts and window sheets through a test responder and checks what their callers get
 * back. The fixture's responder counts an alert, passes it to failIfLeftOpen and then to the
 * current `answer`, which presses buttons or keys in the user's place, so a test sets `answer`
 * before it opens an alert. Without a window the completion has run by the time the call returns;
 * with one the test has to wait for it. The last two tests show no alert: one reads values from
 * alerts it only builds, the other looks up menu items by tag.
 */
#include "platform/Dispatch.h"
#include "platform/ModalResponse.h"
#include "platform/UserDefaults.h"
#include "services/Functions.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "widgets/ColorWell.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedAlerts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
// Every alert in these tests is answered by `answer`, which runs once the alert is on screen.
struct FunctionsAlerts : ::testing::Test {
    // May stay empty: the alert is then counted but not answered, and the test has to end it.
    // Lambdas stored here often capture a test's locals by reference, so they are valid only while
    // that test body runs.
    std::function<void(SkinnedAlert&)> answer;
    int alertsShown = 0;

    void SetUp() override
    {
        // The responder captures this fixture, so TearDown must take it out before the fixture is
        // destroyed.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            ++alertsShown;
            // Called ahead of the answer, so it has happened even when the answer returns early at
            // a failed ASSERT.
            failIfLeftOpen(alert);
            if (answer)
                answer(alert);
        });
    }
    void TearDown() override { SkinnedAlert::setTestResponder({}); }

    // Reads the button box, not the alert's own list, so a button the message box adds by itself
    // is included. The alert must have a button box.
    static QStringList titles(const SkinnedAlert& alert)
    {
        QStringList result;
        for (QAbstractButton* button : alert.findChild<QDialogButtonBox*>()->buttons())
            result.append(button->text());
        return result;
    }
    // The event is delivered before this returns, so its effect can be checked on the next line.
    // Without a target the alert gets the key; a key meant for typing needs the text widget as
    // target.
    static void press(
        SkinnedAlert& alert, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* target = nullptr)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(target ? target : &alert, &event);
    }
    // Matches both object name and type; null when the alert has no such child.
    template <typename Control> static Control* control(SkinnedAlert& alert, const char* identifier)
    {
        return alert.findChild<Control*>(QLatin1String(identifier));
    }
};
} // namespace

TEST_F(FunctionsAlerts, modalAlertAnswersByButtonOrderHoweverItEnds)
{
    answer = [](SkinnedAlert& alert) {
        EXPECT_EQ(alert.text(), "Keep the clip?");
        EXPECT_EQ(alert.icon(), QMessageBox::Critical);
        EXPECT_EQ(alert.objectName(), "SkinnedDialog");
        EXPECT_TRUE(alert.isModal());
        // Button indexes count from 0, responses from the first button: index 2 is "Delete" and
        // comes back as thirdButton.
        alert.pressButton(2);
    };
    EXPECT_EQ(Functions::runModalAlert("Keep the clip?", { "Keep", "Move", "Delete" }, AlertStyle::critical),
        ModalResponse::thirdButton);

    // Return presses the first (default) button, Escape presses "Cancel".
    answer = [](SkinnedAlert& alert) { press(alert, Qt::Key_Return); };
    EXPECT_EQ(Functions::runModalAlert("m", { "Ok", "Cancel" }, AlertStyle::warning), ModalResponse::firstButton);
    answer = [](SkinnedAlert& alert) { press(alert, Qt::Key_Escape); };
    EXPECT_EQ(Functions::runModalAlert("m", { "Ok", "Cancel" }, AlertStyle::warning), ModalResponse::secondButton);

    // A width widens the alert.
    answer = [](SkinnedAlert& alert) {
        EXPECT_GE(alert.width(), 750);
        alert.pressButton(0);
    };
    Functions::runModalAlert("wide", { "Ok" }, AlertStyle::informational, 750);
}

TEST_F(FunctionsAlerts, confirmRunsOnTheMainThreadForABackgroundCaller)
{
    answer = [](SkinnedAlert& alert) {
        EXPECT_EQ(titles(alert), (QStringList { "Yes", "No" }));
        EXPECT_EQ(alert.icon(), QMessageBox::Information);
        alert.pressButton(1);
    };
    // Index 1 is "No", which confirm turns into false.
    EXPECT_FALSE(Functions::confirm("Delete the row?"));

    std::atomic<bool> answeredOnMain = false;
    answer = [&](SkinnedAlert& alert) {
        answeredOnMain = isMainThread();
        alert.pressButton(0);
    };
    // -1 stands for no answer yet, so the wait can tell it from 0 (No) and 1 (Yes). Atomic because
    // the caller's thread writes it while this one reads it.
    std::atomic<int> result = -1;
    std::thread caller([&] { result = Functions::confirm("Delete the row?") ? 1 : 0; });
    // Has to come before join: the caller is held up until the main thread has answered the alert,
    // and joining first would block that thread for good.
    EXPECT_TRUE(waitUntil([&] { return result != -1; }));
    caller.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(answeredOnMain);
}

TEST_F(FunctionsAlerts, messagesAndQuestionsAsSheets)
{
    answer = [](SkinnedAlert& alert) {
        EXPECT_EQ(titles(alert), (QStringList { "Ok" }));
        alert.pressButton(0);
    };
    bool done = false;
    // No window: the completion has already run when the call returns, so `done` is checked
    // without a wait.
    Functions::showMessage("Saved", AlertStyle::informational, nullptr, [&] { done = true; });
    EXPECT_TRUE(done);

    QMainWindow window;
    window.show();
    // The sheet has no button of ours: the message box shows its own OK.
    answer = [&](SkinnedAlert& alert) {
        EXPECT_EQ(alert.parentWidget(), &window);
        EXPECT_EQ(alert.windowModality(), Qt::WindowModal);
        // The OK button is not among alertButtons(), so it is taken from the box and clicked
        // directly.
        EXPECT_TRUE(alert.alertButtons().isEmpty());
        const auto buttons = alert.findChild<QDialogButtonBox*>()->buttons();
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(alert.findChild<QDialogButtonBox*>()->standardButton(buttons[0]), QDialogButtonBox::Ok);
        buttons[0]->click();
    };
    done = false;
    Functions::showMessage("Saved", AlertStyle::informational, &window, [&] { done = true; });
    EXPECT_FALSE(done); // built later, on the main queue
    ASSERT_TRUE(waitUntil([&] { return done; }));

    answer = [](SkinnedAlert& alert) { alert.pressButton(1); };
    // Empty means not answered yet, which a plain bool could not tell from the answer "No".
    std::optional<bool> yes;
    Functions::confirmAsync("Replace?", &window, [&](bool value) { yes = value; });
    ASSERT_TRUE(waitUntil([&] { return yes.has_value(); }));
    EXPECT_FALSE(*yes);

    answer = [](SkinnedAlert& alert) { alert.pressButton(1); };
    std::optional<int> chosen;
    // The completion gets a response code, not an index: pressing index 1 gives secondButton.
    Functions::showAlertWithButtons("Hot key", { "Use on this button", "Leave on button A" }, AlertStyle::warning,
        &window, [&](int a) { chosen = a; });
    ASSERT_TRUE(waitUntil([&] { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, ModalResponse::secondButton);
    // One message without a window, one as a sheet, one question and one alert with two buttons.
    EXPECT_EQ(alertsShown, 4);
}

TEST_F(FunctionsAlerts, textFieldAnswersOnlyThroughTheFirstButton)
{
    answer = [](SkinnedAlert& alert) {
        auto* field = qobject_cast<QLineEdit*>(alert.accessoryView());
        // A failed ASSERT leaves only this lambda, before any button is pressed.
        ASSERT_TRUE(field);
        EXPECT_EQ(field->objectName(), "vAlertTextField");
        EXPECT_EQ(field->text(), "Row");
        field->setText("Goals");
        alert.pressButton(0);
    };
    std::optional<QString> text;
    // The false asks for the one-line field; the text area test passes true here.
    Functions::askTextOkCancel("Name?", "Row", false, nullptr, [&](std::optional<QString> t) { text = t; });
    EXPECT_EQ(text, "Goals");

    answer = [](SkinnedAlert& alert) { alert.pressButton(1); };
    // Tells a completion that brought no text from a completion that never ran.
    bool called = false;
    Functions::askTextOkCancel("Name?", "Row", false, nullptr, [&](std::optional<QString> t) {
        called = true;
        EXPECT_FALSE(t.has_value());
    });
    EXPECT_TRUE(called);
}

TEST_F(FunctionsAlerts, anActionButtonKeepsTheAlertOpen)
{
    QMainWindow window;
    window.show();
    std::vector<QString> applied;
    bool stillOpenAfterAdjust = false;
    answer = [&](SkinnedAlert& alert) {
        qobject_cast<QLineEdit*>(alert.accessoryView())->setText("2.5");
        alert.pressButton(0);
        // Read between the two presses: "Adjust" must leave the alert on screen, while "Close"
        // then ends it.
        stillOpenAfterAdjust = alert.isVisible();
        alert.pressButton(1);
    };
    bool completed = false;
    // Starts with a value, so an empty result at the end can only come from the completion.
    std::optional<QString> text = "unset";
    SkinnedAlerts::askTextFields(
        "Seconds", "1", false, { "Adjust", "Close" }, false,
        [&](SkinnedAlert& alert) { applied.push_back(alert.accessoryStrings().value_or("")); }, &window,
        [&](std::optional<QString> t) {
            completed = true;
            text = t;
        });
    ASSERT_TRUE(waitUntil([&] { return completed; }));
    // One entry: the handler ran for "Adjust" and not for "Close". The completion still gets no
    // text, although the field held "2.5".
    EXPECT_EQ(applied, std::vector<QString> { "2.5" });
    EXPECT_TRUE(stillOpenAfterAdjust);
    EXPECT_FALSE(text.has_value());
}

TEST_F(FunctionsAlerts, textAreaReturnRuleFollowsTheSetting)
{
    QTemporaryDir folder;
    // A store in a temporary folder starts without the setting and keeps the test away from the
    // user's own. Both alerts below share it, which is how the second sees what the first stored.
    UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(folder.filePath("defaults")));

    // Off: Return inserts a new line; switching the box on stores the setting.
    answer = [](SkinnedAlert& alert) {
        auto* area = control<QPlainTextEdit>(alert, InterfaceIdentifier::Control::alertTextAreaField);
        auto* box = alert.findChild<QCheckBox*>();
        ASSERT_TRUE(area && box);
        EXPECT_EQ(alert.focusWidget(), area) << "typing goes into the text at once";
        EXPECT_FALSE(box->isChecked());
        area->moveCursor(QTextCursor::End);
        // Sent to the text area, since Return sent to the alert presses the default button. It
        // comes before the box is clicked, while the setting is still off.
        press(alert, Qt::Key_Return, Qt::NoModifier, area);
        EXPECT_TRUE(alert.isVisible());
        box->click();
        alert.pressButton(0);
    };
    std::optional<QString> text;
    Functions::askTextOkCancel("Comment", "one", true, nullptr, [&](std::optional<QString> t) { text = t; });
    EXPECT_EQ(text, "one\n");
    EXPECT_TRUE(UserDefaults::standard().boolForKey("closeDialogOnReturn"));

    // On, in the next alert: Shift-Return inserts a new line, Return ends with the first button.
    answer = [](SkinnedAlert& alert) {
        auto* area = control<QPlainTextEdit>(alert, InterfaceIdentifier::Control::alertTextAreaField);
        EXPECT_TRUE(alert.findChild<QCheckBox*>()->isChecked());
        area->moveCursor(QTextCursor::End);
        press(alert, Qt::Key_Return, Qt::ShiftModifier, area);
        area->insertPlainText("two");
        // No pressButton follows: this Return has to end the alert by itself.
        press(alert, Qt::Key_Return, Qt::NoModifier, area);
    };
    // Drops the "one\n" of the first alert, so the check below sees only what the second one
    // delivers.
    text.reset();
    Functions::askTextOkCancel("Comment", "one", true, nullptr, [&](std::optional<QString> t) { text = t; });
    // Shift-Return may insert a line separator instead of a newline; both are compared as '\n'.
    EXPECT_EQ(text.value_or("").replace(QChar::LineSeparator, '\n'), "one\ntwo");

    // Puts the standard defaults back before `folder` is removed.
    UserDefaults::setStandardForTesting(nullptr);
}

TEST_F(FunctionsAlerts, colourNumberAndPopUpAlerts)
{
    answer = [](SkinnedAlert& alert) {
        // This alert has two controls, so each is fetched by its identifier instead of through
        // accessoryView().
        control<QLineEdit>(alert, InterfaceIdentifier::Control::alertTextField)->setText("Attack");
        control<ColorWell>(alert, InterfaceIdentifier::Control::alertColorField)->setColor(Qt::red);
        alert.pressButton(0);
    };
    std::optional<QString> name;
    std::optional<QColor> colour;
    SkinnedAlerts::askText("Row", "New row", Qt::blue, nullptr, [&](std::optional<QString> t, std::optional<QColor> c) {
        name = t;
        colour = c;
    });
    EXPECT_EQ(name, "Attack");
    EXPECT_EQ(colour, QColor(Qt::red));

    // Nothing is changed here, so the first button must hand back the starting colour.
    answer = [](SkinnedAlert& alert) { alert.pressButton(0); };
    std::optional<QColor> kept;
    SkinnedAlerts::askColor("Colour", Qt::green, nullptr, [&](std::optional<QColor> c) { kept = c; });
    EXPECT_EQ(kept, QColor(Qt::green));

    answer = [](SkinnedAlert& alert) {
        auto* field = qobject_cast<QLineEdit*>(alert.accessoryView());
        // 0.75 and 1234.5 are exact in binary, so plain equality holds through text, float and
        // double.
        EXPECT_EQ(SkinnedAlert::parsedNumber(field->text()), 0.75);
        field->setText(SkinnedAlert::formattedNumber(1234.5));
        alert.pressButton(0);
    };
    std::optional<float> number;
    SkinnedAlerts::askFloat("Rate", 0.75f, nullptr, [&](std::optional<float> v) { number = v; });
    EXPECT_EQ(number, 1234.5f);

    auto popUp = SkinnedAlerts::makeOkCancelAlert("Preset", { "HD 720", "HD 1080", "4K" });
    answer = [](SkinnedAlert& alert) {
        qobject_cast<QComboBox*>(alert.accessoryView())->setCurrentIndex(2);
        alert.pressButton(0);
    };
    // The test keeps the alert after runModal, so the choice can be read afterwards and the same
    // alert run again.
    EXPECT_EQ(popUp->runModal(), ModalResponse::firstButton);
    EXPECT_EQ(popUp->selectedPopUpIndex(), 2);
    answer = [](SkinnedAlert& alert) { alert.dismiss(); };
    // Dismissing presses no button and gives stop, which differs from the answer of the first
    // button.
    EXPECT_EQ(popUp->runModal(), ModalResponse::stop);
    EXPECT_EQ(SkinnedAlerts::makeOkCancelAlert("Preset", {})->selectedPopUpIndex(), std::nullopt);
}

TEST_F(FunctionsAlerts, twoNumbersAsASheet)
{
    QMainWindow window;
    window.show();
    for (int button : { 0, 1 }) {
        SCOPED_TRACE(button);
        answer = [button](SkinnedAlert& alert) {
            auto* first = control<QLineEdit>(alert, InterfaceIdentifier::Control::alertFloatField1);
            ASSERT_TRUE(first);
            EXPECT_EQ(SkinnedAlert::parsedNumber(first->text()), 1.5);
            // Only the second field is edited: the first button must give the untouched 1.5 as
            // width and 8 instead of 2 as height, the second button neither.
            control<QLineEdit>(alert, InterfaceIdentifier::Control::alertFloatField2)->setText("8");
            alert.pressButton(button);
        };
        std::unique_ptr<SkinnedAlert> alert = SkinnedAlerts::askNumbers("Size", "Width", "Height", 1.5f, 2.0f);
        // The raw pointer is needed twice below, by the sheet and by its completion; from here on
        // the unique_ptr no longer deletes the alert.
        SkinnedAlert* sheet = alert.release();
        bool done = false;
        // -1 is neither an expected number nor empty, so both outcomes show that the callback
        // wrote the values.
        std::optional<double> width = -1, height = -1;
        // askNumbersCompletion turns a button answer into the two numbers. The handler owns the
        // result, which therefore outlives this statement. Its parameter `answer` is the response
        // code and hides the fixture's member.
        sheet->beginSheet(&window, [&, completion = SkinnedAlerts::askNumbersCompletion(sheet, [&](auto w, auto h) {
            width = w;
            height = h;
        })](int answer) {
            completion(answer);
            // Set last, so the wait ends only after both numbers are written.
            done = true;
        });
        ASSERT_TRUE(waitUntil([&] { return done; }));
        if (button == 0) {
            EXPECT_EQ(width, 1.5);
            EXPECT_EQ(height, 8.0);
        } else {
            EXPECT_EQ(width, std::nullopt);
            EXPECT_EQ(height, std::nullopt);
        }
    }
}

TEST_F(FunctionsAlerts, progressSheetEndsByCancelOrByItsCaller)
{
    QMainWindow window;
    window.show();
    std::optional<int> result;
    SkinnedAlerts::showProgressAlert("Exporting", &window, [&](int a) { result = a; });
    // `answer` is empty here, so the sheet stays up. It is attached some time after the call,
    // hence the wait before it is used.
    ASSERT_TRUE(waitUntil([&] { return SkinnedAlert::attachedSheet(&window) != nullptr; }));
    EXPECT_EQ(titles(*SkinnedAlert::attachedSheet(&window)), QStringList { "Cancel" });
    SkinnedAlert::endSheet(&window, ModalResponse::stop);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, ModalResponse::stop);
    EXPECT_EQ(SkinnedAlert::attachedSheet(&window), nullptr);

    // Without this the next wait would end at once on the old stop.
    result.reset();
    answer = [](SkinnedAlert& alert) { alert.pressButton(0); };
    SkinnedAlerts::showProgressAlert("Exporting", &window, [&](int a) { result = a; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, ModalResponse::firstButton);
}

TEST(SkinnedAlertReaders, giveNothingBlackOrZeroForOtherControls)
{
    SkinnedAlert numberAlert;
    numberAlert.addNumberFieldAccessory(2.5f);
    qobject_cast<QLineEdit*>(numberAlert.accessoryView())->setText("3 apples");
    EXPECT_EQ(numberAlert.accessoryStrings(), "3 apples"); // as typed
    EXPECT_EQ(numberAlert.accessoryColor(), QColor(Qt::black));
    // "3 apples" is no number, so both halves of the pair are empty, though accessoryStrings()
    // still gives the text.
    EXPECT_EQ(numberAlert.accessoryNumbers(), (std::pair<std::optional<double>, std::optional<double>> {}));

    SkinnedAlert textAlert;
    textAlert.addTextFieldAccessory("3.5");
    EXPECT_EQ(textAlert.accessoryFloat(), 3.5f);
    EXPECT_EQ(textAlert.selectedPopUpIndex(), std::nullopt);

    SkinnedAlert empty;
    EXPECT_EQ(empty.accessoryStrings(), std::nullopt);
    EXPECT_EQ(empty.accessoryFloat(), 0.0f);
}

TEST(FunctionsMenus, searchReachesFourMenuLevels)
{
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu("File");
    // A menu carries its tag on its menuAction(), so the lookup returns that action for a menu.
    file->menuAction()->setProperty(Functions::menuItemTagProperty, 1);
    QMenu* level2 = file->addMenu("Export");
    QMenu* level3 = level2->addMenu("Video"); // the fourth level: main menu, File, Export, Video
    QAction* deep = level3->addAction("HD");
    deep->setProperty(Functions::menuItemTagProperty, 40);
    // The fifth level, counting the main menu as the first: tag 50 must stay out of reach, while
    // 40, one level up, is found.
    QMenu* level4 = level3->addMenu("Presets");
    level4->addAction("Too deep")->setProperty(Functions::menuItemTagProperty, 50);
    // Added after the Video submenu, so the search must go on to later items once it has met a
    // submenu.
    QAction* second = level2->addAction("Audio");
    second->setProperty(Functions::menuItemTagProperty, 20);
    window.show();

    EXPECT_EQ(SkinnedAlerts::menuItem(1), file->menuAction());
    EXPECT_EQ(SkinnedAlerts::menuItem(20), second);
    EXPECT_EQ(SkinnedAlerts::menuItem(40), deep);
    EXPECT_EQ(SkinnedAlerts::menuItem(50), nullptr);
    EXPECT_EQ(SkinnedAlerts::menuItem(7), nullptr);

    std::atomic<bool> finished = false;
    std::thread caller([&] {
        SkinnedAlerts::setMenuItemTitle(40, "HD 720");
        // An unknown tag must be passed over quietly; `finished` is set only when both calls have
        // returned.
        SkinnedAlerts::setMenuItemTitle(7, "nobody");
        finished = true;
    });
    // Waits before joining, so the main thread is not blocked while the other thread changes
    // titles.
    EXPECT_TRUE(waitUntil([&] { return finished.load(); }));
    caller.join();
    EXPECT_EQ(deep->text(), "HD 720");
}
