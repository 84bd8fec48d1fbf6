/*
 * Offers ready-made alerts, modal without a window and as sheets with one. Most requests go
 * through newAlert() and then either block on the main thread until answered, or are queued there
 * and report through a completion. Input alerts share runAlert(), which takes one function to
 * build the alert and another to read its controls while it still exists. The askNumbers and
 * makeOkCancelAlert builders instead return an alert that has not been run, for the caller to
 * show. Below these, menu items are looked up by tag.
 */
#include "widgets/SkinnedAlerts.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"
#include "widgets/ColorWell.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QtGlobal>

namespace {

QString okTitle()
{
    return localized("Ok", "default ok button");
}

QString cancelTitle()
{
    return localized("Cancel", "default cancel button");
}

QStringList okCancelTitles()
{
    return { okTitle(), cancelTitle() };
}

// The caller owns the result: modal paths wrap it in a unique_ptr, sheets delete themselves after
// they end. The titles' order fixes the answers, the first title being firstButton.
SkinnedAlert* newAlert(const QString& message, const QStringList& buttonTitles, AlertStyle style)
{
    auto* alert = new SkinnedAlert;
    for (const QString& title : buttonTitles)
        alert->addButtonWithTitle(title);
    alert->setAlertStyle(style);
    alert->setText(message);
    return alert;
}

// Without a window: modal, at once, on the calling (main) thread. With one: built later on the main
// thread and begun as a sheet. `finish` receives the alert, still alive, and its answer.
void runAlert(
    QWidget* window, std::function<SkinnedAlert*()> build, std::function<void(SkinnedAlert& alert, int answer)> finish)
{
    if (!window) {
        if (!isMainThread()) {
            qWarning("Functions: a modal input alert was asked off the main thread");
            // The lambda holds the arguments by reference, which is valid only because the call
            // waits for it to finish. The inner call then finds itself on the main thread and goes
            // on below.
            runOnMainSync([&] { runAlert(nullptr, build, finish); });
            return;
        }
        std::unique_ptr<SkinnedAlert> alert(build());
        const int answer = alert->runModal();
        // Runs before the unique_ptr releases the alert, so `finish` may read the accessory but
        // must not keep the reference.
        if (finish)
            finish(*alert, answer);
        return;
    }
    // The window may be destroyed before the queued work runs. In that case nothing is built and
    // `finish` is not called.
    QPointer<QWidget> guarded(window);
    runOnMain([guarded, build = std::move(build), finish = std::move(finish)] {
        if (!guarded)
            return;
        SkinnedAlert* alert = build();
        // The raw pointer is valid in this callback, because the sheet asks for its deletion only
        // after the callback has returned.
        alert->beginSheet(guarded, [alert, finish](int answer) {
            if (finish)
                finish(*alert, answer);
        });
    });
}

// A fixed-size container whose children are placed as on a canvas (top-left origin).
QWidget* newCanvas(int width, int height)
{
    auto* canvas = new QWidget;
    canvas->setFixedSize(width, height);
    return canvas;
}

QLineEdit* newField(const char* identifier, const QString& text, QWidget* parent, const QRect& geometry)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(identifier));
    field->setGeometry(geometry);
    return field;
}

ColorWell* newColorWell(const QColor& color, QWidget* parent, const QRect& geometry)
{
    auto* well = new ColorWell(color, parent);
    well->setObjectName(QLatin1String(InterfaceIdentifier::Control::alertColorField));
    well->setGeometry(geometry);
    return well;
}

// Tab moves between the two fields only.
class TabBetween : public QObject {
public:
    TabBetween(QWidget* first, QWidget* second)
        : QObject(first)
        , m_first(first)
        , m_second(second)
    {
        first->installEventFilter(this);
        second->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With two fields, forward and backward lead to the same place, so Tab and Shift-Tab
        // (Backtab) are treated alike. All other keys pass through to the field.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            return false;
        (watched == m_first ? m_second : m_first)->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QWidget* m_first;
    QWidget* m_second;
};

// Prefers the active window's bar, else takes the first one found among the top-level main
// windows. It asks for menuWidget() because QMainWindow::menuBar() would create an empty bar on a
// window that has none.
QMenuBar* mainMenuBar()
{
    auto* active = qobject_cast<QMainWindow*>(QApplication::activeWindow());
    if (active && qobject_cast<QMenuBar*>(active->menuWidget()))
        return qobject_cast<QMenuBar*>(active->menuWidget());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(widget);
        if (window && qobject_cast<QMenuBar*>(window->menuWidget()))
            return qobject_cast<QMenuBar*>(window->menuWidget());
    }
    return nullptr;
}

QAction* itemWithTag(const QList<QAction*>& items, int tag)
{
    for (QAction* item : items) {
        const QVariant value = item->property(Functions::menuItemTagProperty);
        // An item without the property gives an invalid QVariant, whose toInt() is 0. Without the
        // validity test, a search for tag 0 would match every untagged item.
        if (value.isValid() && value.toInt() == tag)
            return item;
    }
    return nullptr;
}

} // namespace

// May be called from any thread and blocks until the alert is answered. The lambda writes to
// `answer` by reference, which relies on runOnMainSync() waiting for it.
int SkinnedAlerts::runModalAlert(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, std::optional<int> width)
{
    int answer = ModalResponse::stop;
    runOnMainSync([&] {
        std::unique_ptr<SkinnedAlert> alert(newAlert(message, buttonTitles, style));
        // An empty canvas of height 0 adds no content but holds the layout open: a width of 500
        // keeps the alert at least 500 wide.
        if (width)
            alert->setAccessoryView(newCanvas(*width, 0));
        answer = alert->runModal();
    });
    return answer;
}

int SkinnedAlerts::runModalAlertWithImage(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, const QImage& image, const QSize& size)
{
    int answer = ModalResponse::stop;
    runOnMainSync([&] {
        std::unique_ptr<SkinnedAlert> alert(newAlert(message, buttonTitles, style));
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("alertImage"));
        picture->setFixedSize(size);
        // Stretches the image to exactly `size`: a 200 by 100 picture shown at 100 by 100 is
        // squeezed to half its width. Pass a size of the same proportions to avoid that.
        picture->setPixmap(QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        alert->setAccessoryView(picture);
        answer = alert->runModal();
    });
    return answer;
}

int SkinnedAlerts::runModalAlertWithDefault(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, int defaultButton)
{
    int answer = ModalResponse::stop;
    runOnMainSync([&] {
        std::unique_ptr<SkinnedAlert> alert(newAlert(message, buttonTitles, style));
        // The buttons must exist by now, since the index refers to them; one out of range leaves
        // the first button as the default.
        alert->setDefaultButtonIndex(defaultButton);
        answer = alert->runModal();
    });
    return answer;
}

namespace {

// A message with the platform's OK, modal or as a sheet, and a help button when it has a topic.
void skinnedAlertsMessage(const QString& message, AlertStyle style, QWidget* window,
    const std::optional<QString>& helpAnchor, std::function<void()> completion)
{
    const auto made = [message, style, helpAnchor](const QStringList& buttons) {
        SkinnedAlert* alert = newAlert(message, buttons, style);
        if (helpAnchor)
            alert->setHelpAnchor(*helpAnchor);
        return alert;
    };
    // Without a window the call blocks and the completion then runs on the calling thread. With
    // one it returns earlier and the completion runs on the main thread once the sheet ends.
    if (!window) {
        // The temporary unique_ptr lives until the end of the statement, so the alert is deleted
        // right after runModal() returns.
        runOnMainSync([&] { std::unique_ptr<SkinnedAlert>(made({ okTitle() }))->runModal(); });
        if (completion)
            completion();
        return;
    }
    // No button of our own: the sheet shows the message box's own OK.
    QPointer<QWidget> guarded(window);
    runOnMain([guarded, made, completion = std::move(completion)] {
        if (!guarded)
            return;
        made({})->beginSheet(guarded, [completion](int) {
            if (completion)
                completion();
        });
    });
}

} // namespace

void SkinnedAlerts::showMessage(
    const QString& message, AlertStyle style, QWidget* window, std::function<void()> completion)
{
    skinnedAlertsMessage(message, style, window, std::nullopt, std::move(completion));
}

int SkinnedAlerts::runModalAlertWithHelp(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, const QString& helpAnchor)
{
    int answer = ModalResponse::stop;
    runOnMainSync([&] {
        std::unique_ptr<SkinnedAlert> alert(newAlert(message, buttonTitles, style));
        alert->setHelpAnchor(helpAnchor);
        answer = alert->runModal();
    });
    return answer;
}

void SkinnedAlerts::showMessageWithHelp(const QString& message, AlertStyle style, QWidget* window,
    const QString& helpAnchor, std::function<void()> completion)
{
    skinnedAlertsMessage(message, style, window, helpAnchor, std::move(completion));
}

// The completion receives the raw answer, firstButton + 2 for the third title, for example.
// Without a window the call blocks and the completion runs on the calling thread before it
// returns.
void SkinnedAlerts::showAlertWithButtons(const QString& message, const QStringList& buttonTitles, AlertStyle style,
    QWidget* window, std::function<void(int)> completion)
{
    if (!window) {
        const int answer = runModalAlert(message, buttonTitles, style, std::nullopt);
        if (completion)
            completion(answer);
        return;
    }
    QPointer<QWidget> guarded(window);
    runOnMain([guarded, message, buttonTitles, style, completion = std::move(completion)] {
        if (!guarded)
            return;
        newAlert(message, buttonTitles, style)->beginSheet(guarded, completion);
    });
}

// Asks for one text, on a line or in a text area. The completion gets the text for the answer
// firstButton and nullopt for any other, so an empty text can be told from a cancelled question.
void SkinnedAlerts::askTextFields(const QString& message, const QString& text, bool multiline,
    const QStringList& buttonTitles, bool keepFirstButton, std::function<void(SkinnedAlert&)> action, QWidget* window,
    std::function<void(std::optional<QString>)> completion)
{
    runAlert(
        window,
        [=] {
            SkinnedAlert* alert = newAlert(message, buttonTitles, AlertStyle::informational);
            if (multiline)
                alert->addTextAreaAccessory(text);
            else
                alert->addTextFieldAccessory(text);
            // With an action the first button no longer ends the alert. The action has to call
            // endAlert() itself, with firstButton if the completion is to receive the text. The
            // captured pointer is valid because the alert holds the action.
            if (!keepFirstButton && action)
                alert->setButtonAction(0, [alert, action] { action(*alert); });
            return alert;
        },
        [completion](SkinnedAlert& alert, int answer) {
            if (completion)
                completion(answer == ModalResponse::firstButton ? alert.accessoryStrings() : std::nullopt);
        });
}

void SkinnedAlerts::askTextOkCancel(const QString& message, const QString& text, bool multiline, QWidget* window,
    std::function<void(std::optional<QString>)> completion)
{
    // Keeping the first button means Ok ends the alert, so the empty action is not used.
    askTextFields(message, text, multiline, okCancelTitles(), true, {}, window, std::move(completion));
}

void SkinnedAlerts::askText(const QString& message, const QString& text, const QColor& color, QWidget* window,
    std::function<void(std::optional<QString>, std::optional<QColor>)> completion)
{
    runAlert(
        window,
        [=] {
            SkinnedAlert* alert = newAlert(message, okCancelTitles(), AlertStyle::informational);
            // The height follows from the two rows: the field covers 2 to 26, and the colour well
            // starts at 30 and is 24 high, which makes 54. Both are direct children of the canvas,
            // where accessoryStrings() and accessoryColor() look for them.
            QWidget* canvas = newCanvas(400, 54);
            QLineEdit* field = newField(InterfaceIdentifier::Control::alertTextField, text, canvas, { 0, 2, 400, 24 });
            newColorWell(color, canvas, { 0, 30, 50, 24 });
            alert->setAccessoryView(canvas);
            alert->setInitialFocus(field);
            return alert;
        },
        [completion](SkinnedAlert& alert, int answer) {
            if (!completion)
                return;
            // Text and colour arrive together or not at all.
            if (answer == ModalResponse::firstButton)
                completion(alert.accessoryStrings(), alert.accessoryColor());
            else
                completion(std::nullopt, std::nullopt);
        });
}

void SkinnedAlerts::askColor(
    const QString& message, const QColor& color, QWidget* window, std::function<void(std::optional<QColor>)> completion)
{
    runAlert(
        window,
        [=] {
            SkinnedAlert* alert = newAlert(message, okCancelTitles(), AlertStyle::informational);
            QWidget* canvas = newCanvas(400, 24);
            newColorWell(color, canvas, { 0, 0, 50, 24 });
            alert->setAccessoryView(canvas);
            return alert;
        },
        [completion](SkinnedAlert& alert, int answer) {
            if (completion)
                completion(answer == ModalResponse::firstButton ? std::optional(alert.accessoryColor()) : std::nullopt);
        });
}

// Ok with text that is not a number yields 0, not nullopt; nullopt stands for an alert ended in
// another way. The initial value is shown with at most three decimals, so confirming it unchanged
// can return a rounded number.
void SkinnedAlerts::askFloat(
    const QString& message, float value, QWidget* window, std::function<void(std::optional<float>)> completion)
{
    runAlert(
        window,
        [=] {
            SkinnedAlert* alert = newAlert(message, okCancelTitles(), AlertStyle::informational);
            alert->addNumberFieldAccessory(value);
            return alert;
        },
        [completion](SkinnedAlert& alert, int answer) {
            if (completion)
                completion(answer == ModalResponse::firstButton ? std::optional(alert.accessoryFloat()) : std::nullopt);
        });
}

// Builds the alert and hands it over without running it. Unlike the calls above it does not switch
// threads, so it must be called on the main thread. The result of askNumbersCompletion() fits
// beginSheet() as its completion.
std::unique_ptr<SkinnedAlert> SkinnedAlerts::askNumbers(
    const QString& message, const QString& label1, const QString& label2, float value1, float value2)
{
    std::unique_ptr<SkinnedAlert> alert(newAlert(message, okCancelTitles(), AlertStyle::informational));
    QWidget* canvas = newCanvas(350, 60);
    auto* firstLabel = new QLabel(label1, canvas);
    firstLabel->setGeometry(0, 10, 100, 20);
    auto* secondLabel = new QLabel(label2, canvas);
    secondLabel->setGeometry(0, 40, 100, 20);
    // The two fields have different identifiers, which is how accessoryNumbers() keeps the first
    // value apart from the second.
    QLineEdit* first = newField(InterfaceIdentifier::Control::alertFloatField1,
        SkinnedAlert::formattedNumber(double(value1)), canvas, { 100, 6, 100, 24 });
    QLineEdit* second = newField(InterfaceIdentifier::Control::alertFloatField2,
        SkinnedAlert::formattedNumber(double(value2)), canvas, { 100, 36, 100, 24 });
    new TabBetween(first, second);
    alert->setAccessoryView(canvas);
    alert->setInitialFocus(first);
    return alert;
}

// Wraps a completion for two numbers into one that takes an answer. The alert is held by a guarded
// pointer, as the returned function may outlive it; if the alert is gone, the result is the same
// as for Cancel. Otherwise it must still hold its fields when the function runs.
std::function<void(int)> SkinnedAlerts::askNumbersCompletion(
    SkinnedAlert* alert, std::function<void(std::optional<double>, std::optional<double>)> completion)
{
    QPointer<SkinnedAlert> guarded(alert);
    return [guarded, completion = std::move(completion)](int answer) {
        if (!completion)
            return;
        if (answer != ModalResponse::firstButton || !guarded) {
            completion(std::nullopt, std::nullopt);
            return;
        }
        const auto [value1, value2] = guarded->accessoryNumbers();
        completion(value1, value2);
    };
}

// Like askNumbers(), returns an alert that has not been run, to be used on the main thread. After
// an Ok the caller reads the choice with selectedPopUpIndex().
std::unique_ptr<SkinnedAlert> SkinnedAlerts::makeOkCancelAlert(
    const QString& message, const QStringList& itemTitles)
{
    std::unique_ptr<SkinnedAlert> alert(newAlert(message, okCancelTitles(), AlertStyle::informational));
    alert->addPopUpAccessory(itemTitles);
    return alert;
}

// Shows the sheet directly, without moving to the main thread, so the caller must already be
// there. The user can end it with Cancel, which answers firstButton as the sole button; code whose
// work is done can end it with endSheet() on the same window and a response of its own.
void SkinnedAlerts::showProgressAlert(
    const QString& message, QWidget* window, std::function<void(int)> completion)
{
    SkinnedAlert* alert = newAlert(message, { localized("Cancel", "Cancel button") }, AlertStyle::warning);
    QWidget* canvas = newCanvas(150, 20);
    auto* bar = new QProgressBar(canvas);
    // Leaves an even margin in the canvas of 150 by 20: 10 left and right of the 130 wide bar, 5
    // above and below its height of 10.
    bar->setGeometry(10, 5, 130, 10);
    bar->setTextVisible(false);
    bar->setRange(0, 0); // busy: runs until the sheet ends
    alert->setAccessoryView(canvas);
    alert->beginSheet(window, std::move(completion));
}

// Searches the menu bar and up to three menu levels below it; anything deeper is not found. The
// items of a menu are checked before its submenus, and one top-level menu is finished before the
// next begins, so with duplicate tags the first match in that order is returned.
QAction* SkinnedAlerts::menuItem(int tag)
{
    QMenuBar* bar = mainMenuBar();
    if (!bar)
        return nullptr;
    if (QAction* item = itemWithTag(bar->actions(), tag))
        return item;
    for (QAction* top : bar->actions()) {
        QMenu* second = top->menu();
        if (!second)
            continue;
        if (QAction* item = itemWithTag(second->actions(), tag))
            return item;
        for (QAction* secondItem : second->actions()) {
            QMenu* third = secondItem->menu();
            if (!third)
                continue;
            if (QAction* item = itemWithTag(third->actions(), tag))
                return item;
            for (QAction* thirdItem : third->actions()) {
                if (QMenu* fourth = thirdItem->menu()) {
                    if (QAction* item = itemWithTag(fourth->actions(), tag))
                        return item;
                }
            }
        }
    }
    return nullptr;
}

// Menu items are widgets' actions and are touched on the main thread; the call waits for that,
// which lets the lambda use `title` by reference. An unknown tag changes nothing.
void SkinnedAlerts::setMenuItemTitle(int tag, const QString& title)
{
    runOnMainSync([&] {
        if (QAction* item = menuItem(tag))
            item->setText(title);
    });
}
