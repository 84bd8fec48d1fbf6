/*
 * Extends the Qt message box with numbered answers, button actions, an accessory view and sheet
 * display. Buttons are kept in the order they were added, and a click either runs the button's
 * action or goes through endAlert(), which records the answer before closing the dialog. Closing
 * by another way is turned into an answer by the `finished` handler set up in the constructor. The
 * accessory enters the layout when the alert is shown, and the readers find its controls by object
 * name, so builders and readers must agree on identifiers and on nesting depth.
 */
#include "widgets/SkinnedAlert.h"

#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationName.h"
#include "services/Appearance.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/ColorWell.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

namespace {
// A function-local static, created on first use. It starts out empty, so callers must test it
// before calling it.
SkinnedAlert::Responder& testResponder()
{
    static SkinnedAlert::Responder responder;
    return responder;
}

// Looks at immediate children only, and the first one with the name decides: if it is of another
// type the result is null, even if a later child would fit.
template <typename Control> Control* directChild(const QWidget* parent, const char* identifier)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->objectName() == QLatin1String(identifier))
            return qobject_cast<Control*>(widget);
    }
    return nullptr;
}
} // namespace

SkinnedAlert::SkinnedAlert(QWidget* parent)
    : QMessageBox(parent)
{
    setObjectName(QLatin1String(InterfaceIdentifier::Control::skinnedDialog));
    const auto applySkin = [this] {
        setPalette(Appearance::shared().appearance().value_or(Appearance::paletteOf(Appearance::shared().skin())));
        update();
    };
    applySkin();
    // The observer's lambda holds `this`, so the destructor must remove it; otherwise a later skin
    // change would call into a destroyed alert.
    m_skinObserver
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::appearanceSkinChange),
            nullptr, [applySkin](const Notification&) { applySkin(); });
    setAlertStyle(AlertStyle::warning);
    // Buttons end the alert here, so that a button can be given an action that keeps it open.
    if (auto* box = findChild<QDialogButtonBox*>()) {
        // Drops the message box's own handling of its button box. If it stayed, a click would
        // close the alert even where the button has an action that keeps it open.
        disconnect(box, nullptr, this, nullptr);
        connect(box, &QDialogButtonBox::clicked, this, &SkinnedAlert::buttonClicked);
    }
    // Connected here, before beginSheet() connects its own handler. Slots run in connection order,
    // so the answer is settled by the time a sheet's completion reads it.
    connect(this, &QDialog::finished, this, [this] {
        if (m_ended)
            return;
        // Closed without a button: through the Escape button, else stopped.
        const qsizetype escape = m_buttons.indexOf(qobject_cast<QPushButton*>(escapeButton()));
        m_response = escape >= 0 ? ModalResponse::firstButton + int(escape) : ModalResponse::stop;
        m_ended = true;
    });
}

SkinnedAlert::~SkinnedAlert()
{
    NotificationCenter::defaultCenter().removeObserver(m_skinObserver);
}

// The first button gets the accept role and becomes the default, later ones get the reject role.
// The platform may arrange buttons by role, so answers follow the order of these calls and not the
// position on screen.
QPushButton* SkinnedAlert::addButtonWithTitle(const QString& title)
{
    QPushButton* button = addButton(title, m_buttons.isEmpty() ? AcceptRole : RejectRole);
    if (m_buttons.isEmpty())
        setDefaultButton(button);
    m_buttons.append(button);
    // Keeps one action slot per button, at the same index; buttonClicked() relies on the two lists
    // having equal length.
    m_actions.emplace_back();
    // Callers take the title from either of two translation entries, so both are compared. If
    // several buttons match, the last one added is the Escape button.
    if (title == localized("Cancel", "default cancel button") || title == localized("Cancel", "Cancel button"))
        setEscapeButton(button);
    return button;
}

void SkinnedAlert::setDefaultButtonIndex(int index)
{
    if (index >= 0 && index < m_buttons.size())
        setDefaultButton(m_buttons[index]);
}

void SkinnedAlert::pressButton(int index)
{
    // A message without buttons of its own shows the message box's OK.
    const QList<QAbstractButton*> pressable
        = m_buttons.isEmpty() ? buttons() : QList<QAbstractButton*>(m_buttons.cbegin(), m_buttons.cend());
    if (index >= 0 && index < pressable.size())
        pressable[index]->click();
}

// The button must have been added already, or the call is ignored. An empty function gives the
// button back its normal role of ending the alert; a real one has to call endAlert() or dismiss()
// itself if the alert is to close.
void SkinnedAlert::setButtonAction(int index, std::function<void()> action)
{
    if (index >= 0 && index < int(m_actions.size()))
        m_actions[size_t(index)] = std::move(action);
}

void SkinnedAlert::setHelpAnchor(const QString& anchor)
{
    m_helpAnchor = anchor;
    if (!m_helpButton)
        m_helpButton = HelpButton::placeInCorner(this, anchor);
    else
        m_helpButton->setAnchor(anchor);
}

void SkinnedAlert::setAlertStyle(AlertStyle style)
{
    m_style = style;
    switch (style) {
    case AlertStyle::warning:
        setIcon(Warning);
        break;
    case AlertStyle::informational:
        setIcon(Information);
        break;
    case AlertStyle::critical:
        setIcon(Critical);
        break;
    }
}

// The old view is deleted at once, so pointers to its controls are invalid afterwards. On a hidden
// alert the new view is placed by showEvent(); on a visible one it is placed and shown here,
// because a child added to a visible parent stays hidden until shown.
void SkinnedAlert::setAccessoryView(QWidget* view)
{
    if (m_accessory == view)
        return;
    delete m_accessory;
    m_accessory = view;
    // The text area lived inside the old view, and eventFilter() compares against this pointer.
    m_textArea = nullptr;
    if (m_accessory) {
        m_accessory->setParent(this);
        if (isVisible()) {
            placeAccessory();
            m_accessory->show();
        }
    }
}

// Puts the accessory in the button box's row and moves the box one row down: a box in row 2 leaves
// that row to the accessory and goes to row 3. An accessory that is already in the grid is left
// there, so repeated shows do not add further rows.
void SkinnedAlert::placeAccessory()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* box = findChild<QDialogButtonBox*>();
    if (!m_accessory || !grid || !box || grid->indexOf(m_accessory) >= 0)
        return;
    const int index = grid->indexOf(box);
    if (index < 0)
        return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(box);
    grid->addWidget(m_accessory, row, column, 1, columnSpan, Qt::AlignLeft);
    grid->addWidget(box, row + 1, column, rowSpan, columnSpan);
}

void SkinnedAlert::showEvent(QShowEvent* event)
{
    // The message box rebuilds its layout when its icon or texts change: the accessory goes in last.
    placeAccessory();
    QMessageBox::showEvent(event);
    // Runs on the next turn of the event loop, once showing has finished. The alert is the timer's
    // context, so nothing runs if it has been destroyed by then.
    QTimer::singleShot(0, this, [this] {
        if (m_initialFocus) {
            m_initialFocus->setFocus(Qt::OtherFocusReason);
            // A proposed name is selected, so that what the user types replaces it.
            if (auto* field = qobject_cast<QLineEdit*>(m_initialFocus))
                field->selectAll();
        }
        if (testResponder() && isVisible())
            testResponder()(*this);
    });
}

// The answer comes from m_response and not from exec(), whose result is a plain dialog code when
// the alert was closed without a button. The alert survives the call, so its accessory can still
// be read.
int SkinnedAlert::runModal()
{
    m_ended = false;
    m_isSheet = false;
    setWindowModality(Qt::ApplicationModal);
    exec();
    return m_response;
}

// Call it once per alert: every call adds another `finished` connection, and with it another run
// of a completion.
void SkinnedAlert::beginSheet(QWidget* window, std::function<void(int)> completion)
{
    m_ended = false;
    m_isSheet = true;
    // The flags are passed along because setParent() with a parent alone clears the window flags,
    // and the alert would become an ordinary widget inside `window`.
    setParent(window, windowFlags() | Qt::Sheet);
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, [this, completion = std::move(completion)] {
        if (completion)
            completion(m_response);
        // Deferred, because the alert is still emitting `finished` at this point. The completion
        // has already run and could read the accessory.
        deleteLater();
    });
    open();
}

// Both members must be set before done(), which emits `finished` at once. With m_ended still
// false, the constructor's handler would replace the answer.
void SkinnedAlert::endAlert(int response)
{
    m_response = response;
    m_ended = true;
    done(response);
}

// beginSheet() makes the window the alert's direct parent, so a search of direct children is
// enough. Alerts run with runModal() do not count, nor does a sheet that has already been ended.
SkinnedAlert* SkinnedAlert::attachedSheet(QWidget* window)
{
    if (!window)
        return nullptr;
    for (auto* alert : window->findChildren<SkinnedAlert*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (alert->m_isSheet && alert->isVisible() && !alert->m_ended)
            return alert;
    }
    return nullptr;
}

void SkinnedAlert::endSheet(QWidget* window, int response)
{
    if (SkinnedAlert* sheet = attachedSheet(window))
        sheet->endAlert(response);
}

// An action takes the place of the answer: the alert stays open and m_response is unchanged.
// Otherwise the button at index 2, for example, answers firstButton + 2.
void SkinnedAlert::buttonClicked(QAbstractButton* button)
{
    const qsizetype index = m_buttons.indexOf(qobject_cast<QPushButton*>(button));
    if (index >= 0 && m_actions[size_t(index)]) {
        m_actions[size_t(index)]();
        return;
    }
    // A button of the message box's own (its OK when none was added) answers as the first.
    endAlert(ModalResponse::firstButton + int(std::max<qsizetype>(index, 0)));
}

void SkinnedAlert::addTextFieldAccessory(const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(QLatin1String(InterfaceIdentifier::Control::alertTextField));
    field->setFixedSize(400, 24);
    setAccessoryView(field);
    setInitialFocus(field);
}

// Uses the same identifier as the plain text field, so accessoryStrings() can read the raw text
// while accessoryFloat() reads the number.
void SkinnedAlert::addNumberFieldAccessory(float value)
{
    auto* field = new QLineEdit(formattedNumber(double(value)));
    field->setObjectName(QLatin1String(InterfaceIdentifier::Control::alertTextField));
    field->setFixedSize(400, 24);
    setAccessoryView(field);
    setInitialFocus(field);
}

void SkinnedAlert::addPopUpAccessory(const QStringList& titles)
{
    auto* popUp = new QComboBox;
    popUp->setObjectName(QLatin1String(InterfaceIdentifier::Control::alertPopUpField));
    popUp->addItems(titles);
    popUp->setFixedSize(400, 24);
    setAccessoryView(popUp);
    setInitialFocus(popUp);
}

// The container is 260 high: the text takes 0 to 240, and the check box starts at 241 and is 19
// high. Both controls are direct children of the container, where accessoryStrings() looks for the
// text.
void SkinnedAlert::addTextAreaAccessory(const QString& text)
{
    auto* container = new QWidget;
    container->setFixedSize(400, 260);
    auto* area = new QPlainTextEdit(container);
    area->setObjectName(QLatin1String(InterfaceIdentifier::Control::alertTextAreaField));
    area->setGeometry(0, 0, 400, 240);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setPlainText(text);
    auto* closeOnReturn
        = new QCheckBox(localized("Close the dialog on return",
                            "checkbox to allow user to close the window for comment after clicking the return key"),
            container);
    closeOnReturn->setGeometry(0, 241, 400, 19);
    closeOnReturn->setChecked(Preferences::getBool(PreferenceIdentifier::General::closeDialogOnReturn, false));
    // `clicked` reports the user's presses only, so setting the initial state does not write the
    // preference back.
    connect(closeOnReturn, &QCheckBox::clicked, this,
        [](bool on) { Preferences::set(PreferenceIdentifier::General::closeDialogOnReturn, on); });
    setAccessoryView(container);
    // Must follow setAccessoryView(), which resets this pointer.
    m_textArea = area;
    area->installEventFilter(this);
    // Typing goes into the text at once.
    setInitialFocus(area);
}

// Returning false lets the text area handle the key and insert a line break. The setting is read
// at every Return, so ticking the check box counts from the next key press on.
bool SkinnedAlert::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_textArea && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (!Preferences::getBool(PreferenceIdentifier::General::closeDialogOnReturn, false))
            return false;
        if (key->modifiers() & Qt::ShiftModifier)
            return false;
        // Goes through a click, so an action given to the first button runs here too. Returning
        // true afterwards keeps the line break out of the text.
        pressButton(0);
        return true;
    }
    return QMessageBox::eventFilter(watched, event);
}

// Accepts the accessory itself as the text field, or a text area or field directly inside it;
// deeper nesting is not searched. An empty field gives an empty string, which differs from the
// nullopt of a missing control.
std::optional<QString> SkinnedAlert::accessoryStrings() const
{
    if (!m_accessory)
        return std::nullopt;
    if (m_accessory->objectName() == QLatin1String(InterfaceIdentifier::Control::alertTextField)) {
        if (auto* field = qobject_cast<QLineEdit*>(m_accessory))
            return field->text();
        return std::nullopt;
    }
    for (QObject* child : m_accessory->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget)
            continue;
        if (widget->objectName() == QLatin1String(InterfaceIdentifier::Control::alertTextAreaField)) {
            if (auto* area = qobject_cast<QPlainTextEdit*>(widget))
                return area->toPlainText();
        }
        if (widget->objectName() == QLatin1String(InterfaceIdentifier::Control::alertTextField)) {
            if (auto* field = qobject_cast<QLineEdit*>(widget))
                return field->text();
        }
    }
    return std::nullopt;
}

QColor SkinnedAlert::accessoryColor() const
{
    if (!m_accessory)
        return Qt::black;
    if (m_accessory->objectName() == QLatin1String(InterfaceIdentifier::Control::alertColorField)) {
        if (auto* well = qobject_cast<ColorWell*>(m_accessory))
            return well->color();
    }
    for (QObject* child : m_accessory->children()) {
        auto* well = qobject_cast<ColorWell*>(child);
        if (well && well->objectName() == QLatin1String(InterfaceIdentifier::Control::alertColorField))
            return well->color();
    }
    return Qt::black;
}

// Reads the accessory itself, not a field inside a container. Text that is not a number gives 0,
// the same as a missing field.
float SkinnedAlert::accessoryFloat() const
{
    if (!m_accessory || m_accessory->objectName() != QLatin1String(InterfaceIdentifier::Control::alertTextField))
        return 0.0f;
    auto* field = qobject_cast<QLineEdit*>(m_accessory);
    return field ? float(parsedNumber(field->text())) : 0.0f;
}

std::pair<std::optional<double>, std::optional<double>> SkinnedAlert::accessoryNumbers() const
{
    if (!m_accessory)
        return {};
    const auto valueOf = [this](const char* identifier) -> std::optional<double> {
        // Goes through float, so the result has single precision: a typed 0.1 comes back as
        // roughly 0.1000000015.
        if (auto* field = directChild<QLineEdit>(m_accessory, identifier))
            return double(float(parsedNumber(field->text())));
        return std::nullopt;
    };
    return { valueOf(InterfaceIdentifier::Control::alertFloatField1),
        valueOf(InterfaceIdentifier::Control::alertFloatField2) };
}

// Counts from 0. An empty list has no current item and gives nullopt.
std::optional<int> SkinnedAlert::selectedPopUpIndex() const
{
    if (!m_accessory || m_accessory->objectName() != QLatin1String(InterfaceIdentifier::Control::alertPopUpField))
        return std::nullopt;
    auto* popUp = qobject_cast<QComboBox*>(m_accessory);
    if (!popUp || popUp->currentIndex() < 0)
        return std::nullopt;
    return popUp->currentIndex();
}

// Rounds to three decimals, then drops trailing zeros and a bare decimal point: in an English
// locale 2.5 goes from "2.500" to "2.5", and 1200 from "1,200.000" to "1,200". Zeros are cut only
// when there is a decimal point, and the loop stops at it, so the zeros of a whole number stay.
QString SkinnedAlert::formattedNumber(double value)
{
    QString text = QLocale().toString(value, 'f', 3);
    const QString decimal = QLocale().decimalPoint();
    if (text.contains(decimal)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(decimal))
            text.chop(decimal.size());
    }
    return text;
}

// The current locale has precedence and the C locale is the fallback: in a German locale "1.234"
// is 1234, because the point groups digits there. Unreadable text, infinity and NaN all give 0.
double SkinnedAlert::parsedNumber(const QString& text)
{
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

void SkinnedAlert::setTestResponder(Responder responder)
{
    testResponder() = std::move(responder);
}
