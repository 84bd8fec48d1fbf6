#pragma once

#include "reports/ReportItem.h"

#include <QStringList>

#include <optional>

// An item through which the analyst picks the value of one report variable. It has no block graph: its block list
// is always empty and writes to it are ignored. Setting the name or the value, while it has a name and belongs to
// a report, sets that report variable.
class ReportItemVariableSelector : public ReportItem {
public:
    // A new selector: no name, an empty value, 150 × 150 like every new item (the add command makes it 150 × 25).
    static std::shared_ptr<ReportItemVariableSelector> create();
    // Reading assigns the fields only; the report registers the variable when it takes the item.
    static std::shared_ptr<ReportItemVariableSelector> fromDictionary(const QJsonObject& dictionary);

    ReportItemVariableSelector(Construction construction);

    const std::vector<std::shared_ptr<ReportItemVPBlock>>& vpBlocks() const override;
    void setVpBlocks(std::vector<std::shared_ptr<ReportItemVPBlock>>) override { }
    QJsonObject dictionary() const override;

    const std::optional<QString>& variableName() const { return m_variableName; }
    void setVariableName(std::optional<QString> name);
    const QString& variableValue() const { return m_variableValue; }
    void setVariableValue(QString value);

    bool showHighlightValues() const { return m_showHighlightValues; }
    void setShowHighlightValues(bool on) { m_showHighlightValues = on; }
    bool showEventValues() const { return m_showEventValues; }
    void setShowEventValues(bool on) { m_showEventValues = on; }
    bool showCustomValues() const { return m_showCustomValues; }
    void setShowCustomValues(bool on) { m_showCustomValues = on; }
    const QStringList& customValues() const { return m_customValues; }
    void setCustomValues(QStringList values) { m_customValues = std::move(values); }

private:
    std::optional<QString> m_variableName;
    QString m_variableValue;
    bool m_showHighlightValues = false;
    bool m_showEventValues = false;
    bool m_showCustomValues = false;
    QStringList m_customValues;
};
