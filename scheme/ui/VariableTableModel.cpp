/*
 * Turns the variables of a board or a report into table rows. setScheme() and setReport() keep a
 * weak reference to one source and drop the other, then call reload(), which copies shared
 * pointers into m_entries; rowCount() and data() answer from that list alone. The entries share
 * ownership of their variables, so rows stay readable even when the source is gone, but additions
 * and removals appear only after the next reload().
 */
#include "scheme/ui/VariableTableModel.h"

#include "platform/Localized.h"
#include "reports/Report.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"

#include <QColor>

// reload() sets exactly one of the three pointers in each entry, so the order of the tests does
// not matter; an entry with none yields an empty name.
QString VariableTableModel::Entry::name() const
{
    if (variable)
        return variable->name();
    if (color)
        return color->name();
    return calculation ? calculation->name() : QString();
}

VariableTableModel::VariableTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void VariableTableModel::setScheme(std::weak_ptr<Highlightscheme> scheme)
{
    m_scheme = std::move(scheme);
    m_report.reset();
    reload();
}

void VariableTableModel::setReport(std::weak_ptr<Report> report)
{
    m_report = std::move(report);
    m_scheme.reset();
    reload();
}

void VariableTableModel::reload()
{
    // The reset brackets the whole rebuild, as attached views must not read rows while the list is
    // half filled.
    beginResetModel();
    m_entries.clear();
    // A live report is taken before a scheme; when neither can be locked, the table is left empty.
    if (auto report = m_report.lock()) {
        for (const auto& variable : report->variables())
            m_entries.push_back({ variable, nullptr, nullptr, true });
    } else if (auto scheme = m_scheme.lock()) {
        for (const auto& variable : scheme->variables())
            m_entries.push_back({ variable, nullptr, nullptr });
        for (const auto& variable : scheme->variablesColor())
            m_entries.push_back({ nullptr, variable, nullptr });
        for (const auto& variable : scheme->variablesCalculation())
            m_entries.push_back({ nullptr, nullptr, variable });
    }
    endResetModel();
}

int VariableTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows exist only below the root; a flat table answers 0 for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int VariableTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant VariableTableModel::data(const QModelIndex& index, int role) const
{
    // Rejects an index whose row lies past the end of a list that has since become shorter.
    if (!index.isValid() || index.row() >= static_cast<int>(m_entries.size()))
        return {};
    const Entry& entry = m_entries[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case nameColumn:
        return role == Qt::DisplayRole ? QVariant(entry.name()) : QVariant();
    case typeColumn:
        if (role != Qt::DisplayRole)
            return {};
        if (entry.color)
            return localized("Colour variable", "color variable name");
        if (entry.calculation)
            return localized("Calculation variable", "calculation variable name");
        // A report's variables are named by a fixed word.
        if (entry.ofReport)
            return QStringLiteral("Variable");
        return localized("Variable", "regular variable name");
    case colorColumn:
        // The swatch and its text come from two roles of one cell: opaque pure red gives a red
        // decoration beside the text #ff0000.
        if (entry.color && role == Qt::DecorationRole)
            return entry.color->effectiveColor();
        if (entry.color && role == Qt::DisplayRole)
            return entry.color->effectiveColor().name();
        if (entry.calculation && role == Qt::DisplayRole)
            return entry.calculation->searchParam();
        // A name variable has nothing to show in this column.
        return {};
    default:
        return {};
    }
}

QVariant VariableTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case nameColumn:
        return localized("Name", "variables window column");
    case typeColumn:
        return localized("Type", "variables window column");
    case colorColumn:
        return localized("Value", "variables window column");
    default:
        return {};
    }
}
