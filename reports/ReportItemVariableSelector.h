#pragma once

#include "reports/ReportItem.h"

#include <QObject>
#include <QPointer>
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
    // Only the width is dragged.
    std::vector<BoundingBoxAnchor> resizeAnchors() const override;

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
    // The names of the data source, filled by the canvas that shows the item; never stored.
    const QStringList& highlightValues() const { return m_highlightValues; }
    void setHighlightValues(QStringList values) { m_highlightValues = std::move(values); }
    const QStringList& eventValues() const { return m_eventValues; }
    void setEventValues(QStringList values) { m_eventValues = std::move(values); }

    // What the selector offers, made afresh on every call: the custom, highlight and event values whose flags are
    // set, in that order, repeats kept.
    QStringList offeredValues() const;
    qsizetype numberOfOfferedValues() const { return offeredValues().size(); }
    // Nothing outside 0 to count - 1.
    std::optional<QString> offeredValue(qsizetype index) const;
    // The first offered value equal to the text (case-sensitive), else -1.
    qsizetype indexOfOfferedValue(const QString& text) const;

    // The combo box a canvas made for the item, held weakly (the box holds the item weakly too).
    QObject* comboBox() const { return m_comboBox.data(); }
    void setComboBox(QObject* box) { m_comboBox = box; }

private:
    std::optional<QString> m_variableName;
    QString m_variableValue;
    bool m_showHighlightValues = false;
    bool m_showEventValues = false;
    bool m_showCustomValues = false;
    QStringList m_customValues;
    QStringList m_highlightValues;
    QStringList m_eventValues;
    QPointer<QObject> m_comboBox;
};
