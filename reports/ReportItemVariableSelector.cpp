/*
 * Reads and writes a selector's stored form, pushes its variable into the owning report and
 * computes the list of values it offers. Both setters keep their field first and then hand the
 * name and value together to the report, so either may be called first. The index lookups go
 * through offeredValues(), so they follow its order and the flags set at that moment.
 */
#include "reports/ReportItemVariableSelector.h"

#include "reports/Report.h"

#include <QJsonArray>

namespace {

// A stored list of offered values longer than this is cut: a selector offers what fits a pop-up.
constexpr qsizetype maximumCustomValues = 10000;

// A missing key, a number such as 1 or the text "true" reads as off; a JSON boolean true is what
// turns a flag on.
bool selectorFlag(const QJsonObject& dictionary, const char* key)
{
    const QJsonValue value = dictionary.value(QLatin1String(key));
    return value.isBool() && value.toBool();
}

} // namespace

ReportItemVariableSelector::ReportItemVariableSelector(Construction construction)
    : ReportItem(construction, ReportItemType::variableSelector)
{
}

std::shared_ptr<ReportItemVariableSelector> ReportItemVariableSelector::create()
{
    return std::make_shared<ReportItemVariableSelector>(Construction());
}

std::shared_ptr<ReportItemVariableSelector> ReportItemVariableSelector::fromDictionary(const QJsonObject& dictionary)
{
    // A dictionary without a readable frame, or one of another item type, gives null before an
    // item is made.
    const auto frame = storedFrame(dictionary);
    if (!frame || frame->type != ReportItemType::variableSelector)
        return nullptr;
    auto item = std::make_shared<ReportItemVariableSelector>(Construction());
    item->readBaseKeys(*frame, dictionary);
    // A name that is missing or no text leaves the optional empty, which the setters treat
    // differently from a stored empty name.
    const QJsonValue name = dictionary.value(QLatin1String("variableName"));
    if (name.isString())
        item->m_variableName = name.toString();
    item->m_variableValue = dictionary.value(QLatin1String("variableTestValue")).toString();
    item->m_showHighlightValues = selectorFlag(dictionary, "showHighlightValues");
    item->m_showEventValues = selectorFlag(dictionary, "showEventValues");
    item->m_showCustomValues = selectorFlag(dictionary, "showCustomValues");
    const QJsonValue values = dictionary.value(QLatin1String("customValues"));
    if (values.isArray()) {
        // The limit counts the texts kept, not the entries seen: entries of other kinds are
        // dropped without using it up.
        for (const QJsonValue& value : values.toArray()) {
            if (item->m_customValues.size() >= maximumCustomValues)
                break;
            if (value.isString())
                item->m_customValues.append(value.toString());
        }
    }
    return item;
}

const std::vector<std::shared_ptr<ReportItemVPBlock>>& ReportItemVariableSelector::vpBlocks() const
{
    // The caller gets a reference, so the empty list has to outlive the call; all selectors share
    // this one.
    static const std::vector<std::shared_ptr<ReportItemVPBlock>> none;
    return none;
}

QJsonObject ReportItemVariableSelector::dictionary() const
{
    QJsonObject dictionary = ReportItem::dictionary();
    // Without a name the key is left out, so reading the dictionary back gives no name again
    // rather than an empty one.
    if (m_variableName)
        dictionary.insert(QStringLiteral("variableName"), *m_variableName);
    dictionary.insert(QStringLiteral("variableTestValue"), m_variableValue);
    dictionary.insert(QStringLiteral("showHighlightValues"), m_showHighlightValues);
    dictionary.insert(QStringLiteral("showEventValues"), m_showEventValues);
    dictionary.insert(QStringLiteral("showCustomValues"), m_showCustomValues);
    dictionary.insert(QStringLiteral("customValues"), QJsonArray::fromStringList(m_customValues));
    return dictionary;
}

// Clearing the name returns before the report is reached, so the variable set under the earlier
// name is not touched here.
void ReportItemVariableSelector::setVariableName(std::optional<QString> name)
{
    m_variableName = std::move(name);
    if (!m_variableName)
        return;
    if (const auto owner = report())
        owner->setVariable(*m_variableName, m_variableValue);
}

void ReportItemVariableSelector::setVariableValue(QString value)
{
    m_variableValue = std::move(value);
    if (!m_variableName)
        return;
    if (const auto owner = report())
        owner->setVariable(*m_variableName, m_variableValue);
}

QStringList ReportItemVariableSelector::offeredValues() const
{
    // With custom values a, b and highlight value b, both flags on, the list is a, b, b: index 2
    // gives b, but looking up b gives 1.
    QStringList values;
    if (m_showCustomValues)
        values += m_customValues;
    if (m_showHighlightValues)
        values += m_highlightValues;
    if (m_showEventValues)
        values += m_eventValues;
    return values;
}

std::optional<QString> ReportItemVariableSelector::offeredValue(qsizetype index) const
{
    // The list is built once, so the bounds check and the read see the same values.
    const QStringList values = offeredValues();
    if (index < 0 || index >= values.size())
        return std::nullopt;
    return values.at(index);
}

qsizetype ReportItemVariableSelector::indexOfOfferedValue(const QString& text) const
{
    return offeredValues().indexOf(text);
}
