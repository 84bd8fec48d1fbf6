#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class ColorWell;
class Highlightscheme;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

// The sheet that asks the analyst for the replacements of a scheme's variables: a table with a text field for
// each name variable, then a colour well for each colour variable. OK keeps the sheet open while a name is empty;
// otherwise it gives the variables their replacements, remembers them in the user settings for later schemes and
// ends with true. Cancel ends with false and changes nothing. Export writes the values in the fields to a
// variables CSV (VariableReplacementsCSV); Import fills the fields from one, or changes nothing and says why. It
// is window-modal on the project window (there is no sheet window on this platform). Main thread only.
class VariableReplacementDialog : public QDialog {
    Q_OBJECT
public:
    using Ended = std::function<void(bool confirmed)>;

    VariableReplacementDialog(std::shared_ptr<Highlightscheme> scheme, Ended ended, QWidget* parent);
    ~VariableReplacementDialog() override;

    // Makes the scheme model show this sheet when it asks for replacements. Safe to call repeatedly.
    static void install();

    // Copies the stored replacements into the scheme and shows them again.
    void reload();

    const std::vector<QLineEdit*>& nameFields() const { return m_nameFields; }
    const std::vector<ColorWell*>& colorWells() const { return m_colorWells; }
    QLabel* messageLabel() const { return m_message; }
    QTableView* tableView() const { return m_table; }

    // The steps of Export and Import after their file panels: false, after an alert, when nothing was done.
    bool exportTo(const QString& path);
    bool importFrom(const QString& path);

    // Tests answer the sheet with this: it is called once the sheet is on screen.
    using Responder = std::function<void(VariableReplacementDialog& dialog)>;
    static void setTestResponder(Responder responder);

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildFields();
    void focusFirstEmptyField();
    void end(bool confirmed);
    void storeReplacements() const;
    void buttonExport();
    void buttonImport();
    // A board of its own with the board's variables and the values in the fields, for the CSV.
    std::shared_ptr<Highlightscheme> fieldsScheme() const;

    std::weak_ptr<Highlightscheme> m_scheme;
    Ended m_ended;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_rows = nullptr;
    QLabel* m_message = nullptr;
    std::vector<QLineEdit*> m_nameFields;
    std::vector<ColorWell*> m_colorWells;
    bool m_finished = false;
    bool m_responded = false;
};
