/*
 * Writes a name variable to a keyed archive, rebuilds it from one and sorts lists of such
 * variables. encodeWithCoder leaves out "replacementName" when there is no replacement, and decode
 * has to use the same two keys. The class is registered under archivedClassName, the name that
 * keyedClassName also returns.
 */
#include "scheme/HighlightVariable.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

#include <QCollator>

#include <algorithm>

void HighlightVariable::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<HighlightVariable>(className);
}

void HighlightVariable::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("name"), m_name);
    if (m_replacementName)
        coder.encode(QStringLiteral("replacementName"), *m_replacementName);
}

std::shared_ptr<HighlightVariable> HighlightVariable::decode(KeyedUnarchiver& coder)
{
    const QVariant name = coder.decodeObject(QStringLiteral("name"));
    if (name.typeId() != QMetaType::QString) {
        coder.failWithError(QStringLiteral("A highlight variable has no name."));
        return nullptr;
    }
    const QVariant replacement = coder.decodeObject(QStringLiteral("replacementName"));
    std::optional<QString> replacementName;
    // A value that is not a text counts as no replacement and does not fail the decode; an empty
    // text stays a replacement.
    if (replacement.typeId() == QMetaType::QString)
        replacementName = replacement.toString();
    return std::make_shared<HighlightVariable>(name.toString(), std::move(replacementName));
}

void sortVariablesByLocalizedName(std::vector<std::shared_ptr<HighlightVariable>>& variables)
{
    const QCollator collator;
    // The comparison dereferences both pointers, so the list must hold no null.
    std::stable_sort(variables.begin(), variables.end(),
        [&collator](const std::shared_ptr<HighlightVariable>& a, const std::shared_ptr<HighlightVariable>& b) {
            return collator.compare(a->name(), b->name()) < 0;
        });
}
