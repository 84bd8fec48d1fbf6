/*
 * Asks a four-button question and reports the answer through a completion function. A click stores
 * its choice and ends the dialog; the finished signal then reads the stored choice and the check
 * box. The choice starts as cancel, which is what an end without a click reports.
 */
#include "drawing/ui/DrawingRemoveDialog.h"

#include "platform/Localized.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DrawingRemoveDialog::DrawingRemoveDialog(bool offerAll, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DrawingRemoveDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(localized("Do you want to remove the drawing object, end the animation and hide the "
                                         "object or stop animations after the current time?",
                                   "drawing view message"),
        this);
    message->setWordWrap(true);
    message->setMinimumWidth(420);
    layout->addWidget(message);
    if (offerAll) {
        m_applyToAll = new QCheckBox(localized("Apply to all visibilble drawings",
                                         "additional checkbox after remove/hide animation in drawing tool"),
            this);
        m_applyToAll->setObjectName(QStringLiteral("applyToAll"));
        layout->addWidget(m_applyToAll);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // The titles must stay in the order of Choice, because the button index is cast to it: 0 is
    // remove, 3 is cancel.
    const QString titles[] = { localized("Remove", "remove button"),
        localized("Stop animation and hide drawing", "drawing view message, button option on end animation"),
        localized("Stop animation and keep drawing", "drawing view message, button option on end animation"),
        localized("Cancel", "cancel button") };
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(titles[i], this);
        m_buttons[i] = button;
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The choice is stored before done, which raises finished and so runs the completion.
            m_choice = static_cast<Choice>(i);
            done(i == static_cast<int>(Choice::cancel) ? QDialog::Rejected : QDialog::Accepted);
        });
    }
    m_buttons[0]->setDefault(true);
    layout->addLayout(row);
}

DrawingRemoveDialog* DrawingRemoveDialog::open(
    bool offerAll, QWidget* parent, std::function<void(Choice choice, bool applyToAll)> completion)
{
    auto* dialog = new DrawingRemoveDialog(offerAll, parent);
    // The dialog deletes itself once closed, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Without a parent there is no window to block, so the whole application is blocked instead.
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, dialog, [dialog, completion = std::move(completion)](int) {
        // Closed without a button (Escape, the window's close box): nothing is changed.
        completion(dialog->m_choice, dialog->m_applyToAll && dialog->m_applyToAll->isChecked());
    });
    // The class name is needed because the static open of this class hides the one of QDialog.
    dialog->QDialog::open();
    return dialog;
}
