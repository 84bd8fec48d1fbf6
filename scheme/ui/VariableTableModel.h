#pragma once

#include <QAbstractTableModel>

#include <memory>
#include <vector>

class HighlightVariable;
class HighlightVariableCalculation;
class HighlightVariableColor;
class Highlightscheme;
class Report;

// The rows of the variables window: a board's name variables, then its colour variables, then its calculation
// variables, each list in the board's order (by name); or a report's variables in its order. Columns: name, kind,
// and the colour in effect of a colour variable. Nothing is edited in place. The rows are read afresh on reload().
class VariableTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { nameColumn, typeColumn, colorColumn, columnCount_ };
    struct Entry {
        std::shared_ptr<HighlightVariable> variable;
        std::shared_ptr<HighlightVariableColor> color;
        std::shared_ptr<HighlightVariableCalculation> calculation;
        bool ofReport = false;
        QString name() const;
    };

    explicit VariableTableModel(QObject* parent = nullptr);

    // Shows the board's variables, or (a report set) the report's; setting one clears the other.
    void setScheme(std::weak_ptr<Highlightscheme> scheme);
    void setReport(std::weak_ptr<Report> report);
    void reload();
    const std::vector<Entry>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::weak_ptr<Highlightscheme> m_scheme;
    std::weak_ptr<Report> m_report;
    std::vector<Entry> m_entries;
};
