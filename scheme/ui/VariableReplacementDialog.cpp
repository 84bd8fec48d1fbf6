/*
 * Asks for the replacement names and colours of a board's variables in a sheet and reports once
 * whether they were confirmed. The fields are a working copy: they are filled from the board or
 * from remembered values, can be exchanged with a CSV file, and reach the board only through OK,
 * which also remembers them in the preferences. The board is held weakly, so methods lock it and
 * cope with its being gone. Fields and variables are matched by position, which makes the order of
 * `rebuildFields` binding for the code that reads them. The model opens the sheet through the
 * presenter set by `install` and steers it through a small handle.
 */
#include "scheme/ui/VariableReplacementDialog.h"

#include "platform/KeyedCoding.h"
#include "platform/Localized.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeVariableReplacements.h"
#include "scheme/VariableReplacementSheet.h"
#include "scheme/VariableReplacementsCSV.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/ColorWell.h"
#include "widgets/PanelFolder.h"
#include "widgets/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// One responder shared by all dialogs, created empty at first use. An empty one means that dialogs
// wait for the user.
VariableReplacementDialog::Responder& testResponder()
{
    static VariableReplacementDialog::Responder responder;
    return responder;
}

// The model's handle on an open dialog.
class DialogSheet final : public VariableReplacementSheet {
public:
    // The dialog deletes itself on closing while the model may still hold this handle. The guarded
    // pointer then makes `reload` and `cancel` do nothing.
    explicit DialogSheet(VariableReplacementDialog* dialog)
        : m_dialog(dialog)
    {
    }
    void reload() override
    {
        if (m_dialog)
            m_dialog->reload();
    }
    // Goes through `reject`, so a sheet cancelled by the model reports its end just like one
    // cancelled by the user.
    void cancel() override
    {
        if (m_dialog)
            m_dialog->reject();
    }

private:
    QPointer<VariableReplacementDialog> m_dialog;
};

// The stored list with the entries of `replaced` put in place of those of the same name, or appended.
template <typename T>
QVariantList mergedList(std::vector<std::shared_ptr<T>> stored, const std::vector<std::shared_ptr<T>>& replaced)
{
    // Entries for names that are not in `replaced` survive, so saving one board keeps what was
    // remembered for others. Stored A, B with replaced B, C gives A, the new B, C. The order of
    // the stored list is kept.
    for (const auto& variable : replaced) {
        auto entry = std::find_if(
            stored.begin(), stored.end(), [&variable](const auto& item) { return item->name() == variable->name(); });
        if (entry != stored.end())
            *entry = variable;
        else
            stored.push_back(variable);
    }
    QVariantList list;
    for (const auto& variable : stored)
        list.append(KeyedCoding::toVariant(variable));
    return list;
}

} // namespace

VariableReplacementDialog::VariableReplacementDialog(
    std::shared_ptr<Highlightscheme> scheme, Ended ended, QWidget* parent)
    : QDialog(parent)
    , m_scheme(scheme)
    , m_ended(std::move(ended))
{
    // The dialog owns itself once opened: it is deleted on closing, and callers should keep
    // guarded pointers to it.
    setObjectName(QStringLiteral("VariableReplacementViewController"));
    setWindowTitle(localized("Variables", "title of the sheet that asks for the replacements of scheme variables"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    // Never smaller than what its texts need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto* intro = new QLabel(localized("Please fill in the variables of this highlight scheme.",
                                 "explanation in the sheet that asks for the replacements of scheme variables"),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_rows = new QStandardItemModel(0, 2, this);
    m_rows->setHorizontalHeaderLabels({ localized("Variable", "CSV header variables"),
        localized("Replacement value", "CSV header variables") });
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setModel(m_rows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(0, 160);
    m_table->setMinimumSize(380, 160);
    layout->addWidget(m_table);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* exportButton = buttons->addButton(localized("Export…", "variable export"), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("buttonExport"));
    // An auto-default button becomes the dialog's default while it has the focus, and Return would
    // then start an export. The import button is treated the same way.
    exportButton->setAutoDefault(false);
    connect(exportButton, &QPushButton::clicked, this, &VariableReplacementDialog::buttonExport);
    QPushButton* importButton = buttons->addButton(localized("Import…", "variable import"), QDialogButtonBox::ActionRole);
    importButton->setObjectName(QStringLiteral("buttonImport"));
    importButton->setAutoDefault(false);
    connect(importButton, &QPushButton::clicked, this, &VariableReplacementDialog::buttonImport);
    buttons->addButton(localized("Ok", "default ok button"), QDialogButtonBox::AcceptRole);
    buttons->addButton(localized("Cancel", "default cancel button"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &VariableReplacementDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &VariableReplacementDialog::reject);
    layout->addWidget(buttons);
    // Comes last because it fills the model and puts widgets into the table, so both have to
    // exist.
    rebuildFields();
}

VariableReplacementDialog::~VariableReplacementDialog()
{
    // A sheet closed without an answer (its window went) counts as cancelled.
    end(false);
}

// The first presenter stays: once one is set, by this method or otherwise, further calls change
// nothing.
void VariableReplacementDialog::install()
{
    if (HighlightschemeVariableReplacements::hasSheetPresenter())
        return;
    HighlightschemeVariableReplacements::setSheetPresenter(
        [](QWidget* host, const std::shared_ptr<Highlightscheme>& scheme,
            HighlightschemeVariableReplacements::Completion ended) -> std::shared_ptr<VariableReplacementSheet> {
            // A sheet on a hidden or minimized window could not be answered. Null tells the caller
            // that no sheet opened, and `ended` is dropped uncalled, so no answer will follow.
            if (!host || !host->isVisible() || host->isMinimized())
                return nullptr;
            auto* dialog = new VariableReplacementDialog(scheme, std::move(ended), host->window());
            dialog->setWindowModality(Qt::WindowModal);
            dialog->open();
            // The handle does not own the dialog: dropping it leaves the sheet open, and the
            // sheet's closing does not depend on it.
            return std::make_shared<DialogSheet>(dialog);
        });
}

void VariableReplacementDialog::setTestResponder(Responder responder)
{
    testResponder() = std::move(responder);
}

// Falls back to the first name field when none is empty, and does nothing when the board has no
// name variables. With "Anna", "" and "" the second field gets the focus. Colour wells are never
// chosen.
void VariableReplacementDialog::focusFirstEmptyField()
{
    auto empty = std::find_if(
        m_nameFields.begin(), m_nameFields.end(), [](const QLineEdit* field) { return field->text().isEmpty(); });
    QLineEdit* field = empty != m_nameFields.end() ? *empty : (m_nameFields.empty() ? nullptr : m_nameFields.front());
    if (!field)
        return;
    activateWindow();
    field->setFocus(Qt::OtherFocusReason);
}

void VariableReplacementDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Once the window is up (a sheet becomes active after it is shown), typing goes into the first empty name.
    focusFirstEmptyField();
    QPointer<VariableReplacementDialog> focusing(this);
    QTimer::singleShot(0, this, [focusing] {
        if (focusing)
            focusing->focusFirstEmptyField();
    });
    // The responder runs at most once per dialog, even if it is shown again. The flag stays unset
    // while there is no responder, so one installed later still gets its turn at the next show.
    if (m_responded || !testResponder())
        return;
    m_responded = true;
    QPointer<VariableReplacementDialog> self(this);
    // Waits for the next turn of the event loop, so the responder meets a dialog whose show event
    // is complete. Dialog and responder are checked again because either may be gone by then.
    QTimer::singleShot(0, this, [self] {
        if (self && testResponder())
            testResponder()(*self);
    });
}

// Rebuilds the rows from the board, names first, then colours, each in the board's order. Text
// typed but not confirmed is lost. When the board is gone the table stays empty.
void VariableReplacementDialog::rebuildFields()
{
    m_rows->setRowCount(0);
    // Removing the rows also discards the widgets placed in them, so the pointers kept to them
    // have to go as well.
    m_nameFields.clear();
    m_colorWells.clear();
    auto scheme = m_scheme.lock();
    if (!scheme)
        return;
    const auto addRow = [this](const QString& name, QWidget* value) {
        auto* item = new QStandardItem(name);
        item->setEditable(false);
        const int row = m_rows->rowCount();
        m_rows->appendRow({ item, new QStandardItem });
        // The widget is attached to a cell that has to exist already, hence after the row was
        // appended. The table takes ownership of it.
        m_table->setIndexWidget(m_rows->index(row, 1), value);
    };
    // A variable without replacement offers the one remembered for its name.
    const auto remembered = HighlightschemeVariableReplacements::storedNameReplacements();
    for (const auto& variable : scheme->variables()) {
        // The variable's own replacement comes first, then the one remembered under the same name,
        // then an empty field. An own replacement that is an empty string still counts as one and
        // is shown as it is.
        std::optional<QString> text = variable->replacementName();
        if (!text) {
            auto stored = std::find_if(remembered.begin(), remembered.end(),
                [&variable](const auto& entry) { return entry->name() == variable->name(); });
            if (stored != remembered.end())
                text = (*stored)->replacementName();
        }
        auto* field = new QLineEdit(text.value_or(QString()), this);
        field->setObjectName(QStringLiteral("variable.") + variable->name());
        field->setPlaceholderText(variable->name());
        addRow(variable->name(), field);
        m_nameFields.push_back(field);
    }
    for (const auto& variable : scheme->variablesColor()) {
        auto* well = new ColorWell(variable->effectiveColor(), this);
        well->setObjectName(QStringLiteral("colorVariable.") + variable->name());
        addRow(variable->name(), well);
        m_colorWells.push_back(well);
    }
    // Typing goes into the first empty name, not to the board behind the sheet.
    focusFirstEmptyField();
}

// The stored values are applied to the board before the fields are rebuilt, because the fields
// read their contents from there.
void VariableReplacementDialog::reload()
{
    if (auto scheme = m_scheme.lock())
        HighlightschemeVariableReplacements::applyStoredReplacements(*scheme);
    rebuildFields();
}

// Works in two passes: the names are all checked before the first one is written, so a refused OK
// leaves the board as it was. Colours need no check because a well always holds one. If the board
// is gone, OK ends as a cancel.
void VariableReplacementDialog::accept()
{
    auto scheme = m_scheme.lock();
    if (!scheme) {
        end(false);
        QDialog::reject();
        return;
    }
    const auto& names = scheme->variables();
    // Both lengths limit the loop, since the board's list may have changed after the fields were
    // built.
    for (std::size_t index = 0; index < m_nameFields.size() && index < names.size(); ++index) {
        if (m_nameFields[index]->text().isEmpty()) {
            m_message->setText(localized("Please provide a replacement for every variable.",
                "the variables sheet refuses OK while a variable has no replacement"));
            m_message->show();
            // Grows to show the whole message at the width it has, without squeezing the explanation.
            m_message->setMinimumHeight(m_message->heightForWidth(std::max(m_message->width(), 1)));
            // The dialog only grows: at height 300 a hint of 340 makes it 340, while a hint of 280
            // leaves it at 300.
            resize(width(), std::max(height(), sizeHint().height()));
            m_nameFields[index]->setFocus();
            WindowHelpers::shake(this);
            return;
        }
    }
    for (std::size_t index = 0; index < m_nameFields.size() && index < names.size(); ++index)
        names[index]->setReplacementName(m_nameFields[index]->text());
    auto& colors = scheme->variablesColor();
    for (std::size_t index = 0; index < m_colorWells.size() && index < colors.size(); ++index)
        colors[index]->setReplacementColor(m_colorWells[index]->color());
    // The preferences are written from the board's variables, so this has to follow the two loops
    // above. `end(true)` then fixes the answer before the dialog closes, and the destructor's
    // `end(false)` has no effect.
    storeReplacements();
    end(true);
    QDialog::accept();
}

// The Cancel button, Escape and the model's handle all arrive here. The fields are simply dropped;
// the board and the preferences are not touched.
void VariableReplacementDialog::reject()
{
    end(false);
    QDialog::reject();
}

void VariableReplacementDialog::storeReplacements() const
{
    auto scheme = m_scheme.lock();
    if (!scheme)
        return;
    // The new values are merged into the stored lists rather than replacing them, so names used by
    // other boards stay remembered.
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariables),
        mergedList(HighlightschemeVariableReplacements::storedNameReplacements(), scheme->variables()));
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Highlight::HighlightVariablesColor),
        mergedList(HighlightschemeVariableReplacements::storedColorReplacements(), scheme->variablesColor()));
}

// Reports the result to the caller; the first call decides and later ones are ignored.
void VariableReplacementDialog::end(bool confirmed)
{
    if (m_finished)
        return;
    // Set before the callback runs, so a callback that closes or destroys the dialog cannot cause
    // a second report. The callback is moved out of the member first, so it does not depend on the
    // dialog while it runs.
    m_finished = true;
    if (Ended ended = std::move(m_ended))
        ended(confirmed);
}

// Builds a separate scheme holding the variables with the values now in the fields, so that export
// and import can work on unconfirmed input without changing the board. Null when the board is
// gone; a variable the copy does not accept is left out.
std::shared_ptr<Highlightscheme> VariableReplacementDialog::fieldsScheme() const
{
    auto scheme = m_scheme.lock();
    if (!scheme)
        return nullptr;
    auto copy = Highlightscheme::create();
    const auto& names = scheme->variables();
    for (std::size_t index = 0; index < names.size() && index < m_nameFields.size(); ++index) {
        if (auto variable = copy->addVariable(names[index]->name()))
            variable->setReplacementName(m_nameFields[index]->text());
    }
    const auto& colors = scheme->variablesColor();
    for (std::size_t index = 0; index < colors.size() && index < m_colorWells.size(); ++index) {
        if (auto variable = copy->addVariableColor(colors[index]->name(), colors[index]->effectiveColor()))
            variable->setReplacementColor(m_colorWells[index]->color());
    }
    return copy;
}

// Writes what the fields show, confirmed or not. False when the board is gone or the file could
// not be written.
bool VariableReplacementDialog::exportTo(const QString& path)
{
    auto copy = fieldsScheme();
    return copy && VariableReplacementsCSV::write(*copy, path);
}

// Applies the file to a copy made from the fields and then reads the copy back, so a variable the
// file does not change keeps the text it had. An error is shown and leaves the fields alone;
// skipped lines are reported, but the import still counts as done.
bool VariableReplacementDialog::importFrom(const QString& path)
{
    auto copy = fieldsScheme();
    auto scheme = m_scheme.lock();
    if (!copy || !scheme)
        return false;
    const auto result = VariableReplacementsCSV::applyFile(*copy, path);
    if (result.error) {
        Functions::runModalAlert(*result.error, { localized("Ok", "default ok button") }, AlertStyle::warning);
        return false;
    }
    // Into the fields only: the board takes the values with OK, as with typed ones.
    for (std::size_t index = 0; index < scheme->variables().size() && index < m_nameFields.size(); ++index) {
        const QString& name = scheme->variables()[index]->name();
        // Matched by name rather than position, because the copy may lack a variable it did not
        // accept.
        for (const auto& variable : copy->variables()) {
            if (variable->name() == name)
                m_nameFields[index]->setText(variable->replacementName().value_or(QString()));
        }
    }
    for (std::size_t index = 0; index < scheme->variablesColor().size() && index < m_colorWells.size(); ++index) {
        const QString& name = scheme->variablesColor()[index]->name();
        for (const auto& variable : copy->variablesColor()) {
            if (variable->name() == name)
                m_colorWells[index]->setColor(variable->effectiveColor());
        }
    }
    if (!result.skipped.isEmpty()) {
        // Ten lines at most are listed: of 13 skipped ones the first 10 appear, followed by "and 3
        // more".
        QStringList lines = result.skipped.mid(0, 10);
        if (result.skipped.size() > 10)
            lines << localized("and %1 more", "variables CSV import").arg(result.skipped.size() - 10);
        Functions::runModalAlert(localized("These lines were skipped:", "variables CSV import") + QStringLiteral("\n")
                + lines.join(u'\n'),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
    }
    return true;
}

void VariableReplacementDialog::buttonExport()
{
    auto* panel = new QFileDialog(this, localized("Choose the location to save the CSV file.", "variable export"),
        QString(), QStringLiteral("CSV (*.csv)"));
    panel->setObjectName(QStringLiteral("variablesExportPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no suffix, so "team" is saved as "team.csv".
    panel->setDefaultSuffix(QStringLiteral("csv"));
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::variables));
    panel->selectFile(localized("variables", "variable export button default export name") + QStringLiteral(".csv"));
    // The panel does not block, so the path arrives later and the dialog is checked before it is
    // used. A cancelled panel does not emit `fileSelected`, and nothing is written.
    QPointer<VariableReplacementDialog> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty())
            self->exportTo(path);
    });
    panel->open();
}

// The chosen path goes to `importFrom`, so an import can still be undone with Cancel.
void VariableReplacementDialog::buttonImport()
{
    PanelFolder::openChooser(this, this,
        localized("Select a CSV file with the replacement values for the variables.", "variable import"),
        PanelFolder::Choice::file, QStringLiteral("CSV (*.csv)"), QStringLiteral("variablesImportPanel"),
        QString::fromLatin1(PanelFolderKeys::variables), QString(), [this](const QString& path) { importFrom(path); });
}
