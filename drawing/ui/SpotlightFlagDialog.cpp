/*
 * Shows a form of three text fields and turns its closing into one optional answer. The static
 * open() creates the dialog, the constructor fills the fields from the given lines, and the
 * finished handler reads them back through enteredLines() if the dialog was accepted. Closing it
 * in another way passes no lines on.
 */
#include "drawing/ui/SpotlightFlagDialog.h"

#include "platform/Localized.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SpotlightFlagDialog::SpotlightFlagDialog(const std::optional<QStringList>& lines, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SpotlightFlagDialog"));
    setWindowTitle(localized("Spotlight flag", "drawing view during spotlight flag"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        localized("Set at least one of the fields to enable the spotlight flag", "drawing view during spotlight flag"),
        this));
    const char* placeholders[] = { "Text for 1st position in the flag", "Text for 2nd position in the flag",
        "Text for 3th position in the flag" };
    for (int index = 0; index < 3; ++index) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("flagLine%1").arg(index + 1));
        edit->setPlaceholderText(localized(placeholders[index], "drawing view during spotlight flag"));
        edit->setMinimumWidth(400);
        // A shorter list leaves the remaining fields empty and entries past the third are ignored:
        // two lines fill fields 0 and 1.
        if (lines && index < lines->size())
            edit->setText(lines->at(index));
        m_fields[index] = edit;
        layout->addWidget(edit);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(localized("ok", "ok button"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(localized("Cancel", "cancel button"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setTabOrder(m_fields[0], m_fields[1]);
    setTabOrder(m_fields[1], m_fields[2]);
    m_fields[0]->setFocus();
}

std::optional<QStringList> SpotlightFlagDialog::enteredLines() const
{
    QStringList lines;
    bool anyText = false;
    for (QLineEdit* edit : m_fields) {
        // A line of spaces alone counts as empty: it would make a flag that shows nothing.
        const bool blank = edit->text().trimmed().isEmpty();
        // Blank lines keep their place, so the list has three entries whatever was typed: only "7"
        // in the second field gives empty, "7", empty. Text that is not blank is kept untrimmed.
        lines.append(blank ? QString() : edit->text());
        anyText = anyText || !blank;
    }
    if (!anyText)
        return std::nullopt;
    return lines;
}

SpotlightFlagDialog* SpotlightFlagDialog::open(const std::optional<QStringList>& lines, QWidget* parent,
    std::function<void(std::optional<QStringList>)> completion)
{
    auto* dialog = new SpotlightFlagDialog(lines, parent);
    // The dialog deletes itself after closing, so a caller must not keep the returned pointer
    // beyond that. Deletion waits for the event loop, which leaves the fields readable in the
    // finished handler.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    connect(dialog, &QDialog::finished, dialog, [dialog, completion = std::move(completion)](int result) {
        completion(result == QDialog::Accepted ? dialog->enteredLines() : std::nullopt);
    });
    // The qualified name is needed because the static open() of this class hides the one of
    // QDialog.
    dialog->QDialog::open();
    return dialog;
}
