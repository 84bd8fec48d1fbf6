#pragma once

#include "reports/ui/ReportInspector.h"
#include "services/CSV.h"

#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class ReportItemVariableSelector;
class SerialQueue;

// The inspector of variable selectors: the name of the report variable they set, its test value, the value
// sources they offer, and the custom values of the one selected selector (added, deleted with the Delete key,
// edited in place, reordered by dragging, imported from a CSV column), each change of them one undo step.
class ReportInspectorVariableSelectorGeneral : public ReportInspector {
    Q_OBJECT
public:
    explicit ReportInspectorVariableSelectorGeneral(QWidget* parent = nullptr);
    ~ReportInspectorVariableSelectorGeneral() override;

    QLineEdit* variableName() const { return m_variableName; }
    QLineEdit* testValue() const { return m_testValue; }
    QCheckBox* showHighlights() const { return m_showHighlights; }
    QCheckBox* showEvents() const { return m_showEvents; }
    QCheckBox* showCustom() const { return m_showCustom; }
    QListWidget* customValues() const { return m_customValues; }
    QPushButton* importFromCSV() const { return m_importFromCSV; }
    QPushButton* addCustomValue() const { return m_addCustomValue; }

    std::shared_ptr<ReportItemVariableSelector> selectedVariableSelector() const;

    // Appends a non-empty value to the one selected selector.
    void appendCustomValue(const QString& value);
    // Removes the values of the selected rows.
    void deleteSelectedRows();
    // Moves the value at `from` to `to` (an index in the list after the move).
    void moveCustomValue(int from, int to);
    // Reads the file on a worker; then an unreadable file or one without columns is named in an alert, otherwise
    // the column asked for gives its non-empty cells as new custom values. `importFinished` follows, with the
    // message shown (empty after an import or a cancelled choice).
    void importCSVFile(const QString& path);
    // Which column to take (none: cancelled); a dialog unless replaced.
    using ColumnChooser = std::function<std::optional<int>(const QStringList& headers)>;
    void setColumnChooser(ColumnChooser chooser) { m_columnChooser = std::move(chooser); }

signals:
    void importFinished(const QString& message);

protected:
    bool inspects(const ReportItem& item) const override;
    void resetControls() override;
    void fillFromItem(const std::shared_ptr<ReportItem>& item) override;
    void fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectActions();
    void reloadCustomValues();
    void setCustomValuesWithUndo(const QStringList& values);
    void finishImport(const CSV& csv);
    void chooseCSVFile();
    void askForCustomValue();

    QLineEdit* m_variableName = nullptr;
    QLineEdit* m_testValue = nullptr;
    QCheckBox* m_showHighlights = nullptr;
    QCheckBox* m_showEvents = nullptr;
    QCheckBox* m_showCustom = nullptr;
    QListWidget* m_customValues = nullptr;
    QPushButton* m_importFromCSV = nullptr;
    QPushButton* m_addCustomValue = nullptr;
    bool m_reloading = false;
    ColumnChooser m_columnChooser;
    std::unique_ptr<SerialQueue> m_importQueue;
};
