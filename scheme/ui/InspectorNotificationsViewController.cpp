/*
 * Shows whether the selected buttons notify and with what text, and writes changes back through
 * the board's multi-button setters. update() first resets the controls to the empty state, then
 * fills them for one button or for several, so the two fill methods only have to set what differs
 * from that state. The click and commit handlers fetch the selection again when they run and give
 * the new value to all of it. The line edit's modified flag decides whether leaving the field
 * counts as a change.
 */
#include "scheme/ui/InspectorNotificationsViewController.h"

#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonValue.h"
#include "scheme/ui/InspectorControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using NotificationKey = HighlightButtonSetValueForType;

InspectorNotificationsViewController::InspectorNotificationsViewController(
    HighlightschemeDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("InspectorNotificationsViewController"));
    auto* layout = new QVBoxLayout(this);
    m_sendNotifications = new QCheckBox(localized("Send a notification", "notifications inspector checkbox"), this);
    m_sendNotifications->setObjectName(QStringLiteral("sendNotifications"));
    layout->addWidget(m_sendNotifications);
    m_labelCustomNotificationText
        = new QLabel(localized("Custom notification text", "notifications inspector label"), this);
    m_labelCustomNotificationText->setObjectName(QStringLiteral("labelCustomNotificationText"));
    layout->addWidget(m_labelCustomNotificationText);
    m_customNotificationText = new QLineEdit(this);
    m_customNotificationText->setObjectName(QStringLiteral("customNotificationText"));
    layout->addWidget(m_customNotificationText);
    layout->addStretch();

    connect(m_sendNotifications, &QCheckBox::clicked, this,
        &InspectorNotificationsViewController::sendNotificationsClicked);
    // Committed with Return or when the field loses the focus after a change.
    connect(m_customNotificationText, &QLineEdit::editingFinished, this, [this] {
        // The signal also comes on a plain focus loss. setText() clears the modified flag, so text
        // filled in by a refresh is not written back, only typed text.
        if (m_customNotificationText->isModified())
            customNotificationTextCommitted();
    });
}

void InspectorNotificationsViewController::viewDidLoad()
{
    update();
}

std::shared_ptr<Highlightscheme> InspectorNotificationsViewController::scheme() const
{
    return m_document ? m_document->highlightscheme() : nullptr;
}

Highlightscheme::ButtonList InspectorNotificationsViewController::selectedButtons() const
{
    auto board = scheme();
    return board ? board->selectedHighlightButtons() : Highlightscheme::ButtonList();
}

std::shared_ptr<HighlightButton> InspectorNotificationsViewController::selectedButton() const
{
    const auto selected = selectedButtons();
    // Null for several buttons as well as for none, so a null result does not mean that the
    // selection is empty.
    return selected.size() == 1 ? selected.front() : nullptr;
}

void InspectorNotificationsViewController::update()
{
    // Reset before filling: showSingleSelection returns early for a Visual button and relies on
    // the controls being off and empty already.
    showNoSelection();
    const auto selected = selectedButtons();
    if (selected.size() == 1)
        showSingleSelection(*selected.front());
    else if (!selected.empty())
        showMultipleSelection(selected);
}

void InspectorNotificationsViewController::enableAll(bool on)
{
    InspectorControls::setEnabled({ m_sendNotifications, m_labelCustomNotificationText, m_customNotificationText }, on);
}

void InspectorNotificationsViewController::showNoSelection()
{
    enableAll(false);
    InspectorControls::setChecked(m_sendNotifications, false);
    m_customNotificationText->clear();
}

void InspectorNotificationsViewController::showSingleSelection(const HighlightButton& button)
{
    // A Visual button is never pressed while tagging: nothing of it notifies.
    if (button.type() == HighlightButtonType::Visual)
        return;
    enableAll(true);
    InspectorControls::setChecked(m_sendNotifications, button.sendNotification());
    // Must come after enableAll(true), which has just enabled the field. The text is filled in
    // even while sending is off, so a stored text stays readable.
    m_customNotificationText->setEnabled(button.sendNotification());
    m_customNotificationText->setText(button.notificationCustomText().value_or(QString()));
}

void InspectorNotificationsViewController::showMultipleSelection(const Highlightscheme::ButtonList& buttons)
{
    enableAll(true);
    const auto sending = HighlightButtonValues::commonValue(buttons, NotificationKey::sendNotification);
    // No common value means that the buttons differ. With one sending and one not, the box turns
    // mixed; with both sending, it is checked.
    if (sending && std::holds_alternative<bool>(*sending))
        InspectorControls::setChecked(m_sendNotifications, std::get<bool>(*sending));
    else
        InspectorControls::setMixed(m_sendNotifications);
    const auto text = HighlightButtonValues::commonValue(buttons, NotificationKey::notificationCustomText);
    // Differing texts and a missing text both show as an empty field.
    m_customNotificationText->setText(
        text && std::holds_alternative<QString>(*text) ? std::get<QString>(*text) : QString());
}

void InspectorNotificationsViewController::sendNotificationsClicked()
{
    // A click on the mixed box turns it on; off and mixed both mean not sending.
    const bool on = InspectorControls::isOn(m_sendNotifications);
    // The field follows the click directly, without waiting for a refresh.
    m_customNotificationText->setEnabled(on);
    auto board = scheme();
    const auto selected = selectedButtons();
    if (board && !selected.empty())
        board->setButtonsBool(selected, NotificationKey::sendNotification, on);
}

void InspectorNotificationsViewController::customNotificationTextCommitted()
{
    // Return followed by a focus loss emits the signal twice; clearing the flag first keeps the
    // second one from storing the same text again.
    m_customNotificationText->setModified(false);
    auto board = scheme();
    const auto selected = selectedButtons();
    if (!board || selected.empty())
        return;
    const QString text = m_customNotificationText->text();
    // An empty field is passed on as "no value" instead of an empty string, so the button ends up
    // without a custom text.
    if (text.isEmpty())
        board->setButtonsValue(selected, NotificationKey::notificationCustomText, std::monostate());
    else
        board->setButtonsValue(selected, NotificationKey::notificationCustomText, text);
}
