/*
 * Asks the user to accept the general conditions and keeps the acceptance in the preferences as a
 * version number and a date. askAcceptance puts the view into a modal alert, ties the alert's
 * Continue button to the check box, and turns the button pressed and the state of the box into an
 * Answer. hasAccepted decides whether an unforced call asks at all.
 */
#include "app/ui/GeneralConditionsViewController.h"

#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/UserDefaults.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

GeneralConditionsViewController::GeneralConditionsViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("GeneralConditionsViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_textView = new QPlainTextEdit(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    m_textView->setReadOnly(true);
    m_textView->setPlainText(conditionsText());
    m_textView->setMinimumSize(480, 280);
    m_accepted = new QCheckBox(localized("I have read and accept the general conditions", "general conditions"), this);
    m_accepted->setObjectName(QStringLiteral("accepted"));
    layout->addWidget(m_textView);
    layout->addWidget(m_accepted);
    connect(m_accepted, &QCheckBox::toggled, this, [this] { updateContinueButton(); });
}

// A changed text alone asks nobody again: hasAccepted compares version numbers, so currentVersion
// has to change with it.
QString GeneralConditionsViewController::conditionsText()
{
    return localized(
        "General conditions of use\n\n"
        "1. Quorlane is licensed, not sold, to you for analysing video of sports matches and training sessions.\n\n"
        "2. You are responsible for having the rights to the videos, images and data you import, record, export "
        "or share with Quorlane, and for the privacy of the people shown in them.\n\n"
        "3. Projects, highlight schemes, reports and playlists you make are yours. Quorlane stores them where you "
        "choose and does not upload them unless you ask it to.\n\n"
        "4. When usage statistics or crash reports are switched on in the preferences, Quorlane sends anonymous "
        "information about how it is used and why it stopped. You can switch this off at any time.\n\n"
        "5. Quorlane is provided as it is. Keep copies of your projects; no liability is accepted for lost data or "
        "for consequences of decisions made with the help of the application, as far as the law allows.\n\n"
        "6. These conditions may change with a new version of the application, which will then ask you to accept "
        "them again.",
        "general conditions text");
}

bool GeneralConditionsViewController::hasAccepted()
{
    // The default 0 stands for never accepted and must stay different from currentVersion. The
    // test is for equality, so with currentVersion 1 a stored 2 is asked again just like a missing
    // value.
    return Preferences::getInt(PreferenceIdentifier::General::acceptedGeneralConditionsVersion, 0) == currentVersion;
}

void GeneralConditionsViewController::setContinueButton(QPushButton* button)
{
    // The button belongs to the alert, so it is held by a guarded pointer. Updating at once gives
    // it the right state before the box is first toggled.
    m_continueButton = button;
    updateContinueButton();
}

void GeneralConditionsViewController::updateContinueButton()
{
    if (m_continueButton)
        m_continueButton->setEnabled(m_accepted->isChecked());
}

void GeneralConditionsViewController::showEvent(QShowEvent* event)
{
    QorlViewController::showEvent(event);
    updateContinueButton();
    // The text view takes its background and text colours from this view at each showing.
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, this->palette().color(QPalette::Base));
    palette.setColor(QPalette::Text, this->palette().color(QPalette::Text));
    m_textView->setPalette(palette);
}

GeneralConditionsViewController::Answer GeneralConditionsViewController::askAcceptance(bool force)
{
    if (!force && hasAccepted())
        return Answer::notAsked;

    SkinnedAlert alert;
    auto* conditions = new GeneralConditionsViewController;
    alert.setText(localized("Please read and accept the general conditions for Quorlane.", "general conditions"));
    alert.setAccessoryView(conditions);
    QPushButton* continueButton = alert.addButtonWithTitle(localized("Continue", "button"));
    alert.addButtonWithTitle(localized("Quit", "button"));
    if (force)
        conditions->accepted()->setChecked(true);
    // Continue starts disabled in an unforced call, where the box is empty, and enabled in a
    // forced one, where it was ticked just above.
    conditions->setContinueButton(continueButton);

    const int answer = alert.runModal();
    // Read while the alert is still in scope, since the conditions view is its accessory.
    const bool ticked = conditions->accepted()->isChecked();
    if (answer == ModalResponse::firstButton && ticked) {
        // A forced showing leaves the stored version and date as they are, though the answer is
        // still accepted.
        if (!force) {
            Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsVersion, qint64(currentVersion));
            Preferences::set(PreferenceIdentifier::General::acceptedGeneralConditionsDate,
                QLocale().toString(QDateTime::currentDateTime(), QString::fromLatin1(datePattern)));
        }
        return Answer::accepted;
    }
    // Quit, or the alert ended some other way.
    if (!ticked) {
        // With both values removed, hasAccepted reads the default 0, and the next unforced call
        // asks again. This holds for forced and unforced calls alike.
        UserDefaults::standard().removeObject(
            QString::fromLatin1(PreferenceIdentifier::General::acceptedGeneralConditionsVersion));
        UserDefaults::standard().removeObject(
            QString::fromLatin1(PreferenceIdentifier::General::acceptedGeneralConditionsDate));
    }
    // Quit with the box ticked ends here: a forced call returns kept, while an unforced one
    // returns quit and stores nothing, so the question comes back at the next call.
    if (force && ticked)
        return Answer::kept;
    return Answer::quit;
}
