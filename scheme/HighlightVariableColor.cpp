#include "scheme/HighlightVariableColor.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

void HighlightVariableColor::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<HighlightVariableColor>(className);
}

void HighlightVariableColor::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("name"), m_name);
    if (m_replacementColor)
        coder.encode(QStringLiteral("replacementColor"), *m_replacementColor);
    if (m_buildColor)
        coder.encode(QStringLiteral("buildColor"), *m_buildColor);
}

std::shared_ptr<HighlightVariableColor> HighlightVariableColor::decode(KeyedUnarchiver& coder)
{
    const QVariant name = coder.decodeObject(QStringLiteral("name"));
    if (name.typeId() != QMetaType::QString) {
        coder.failWithError(QStringLiteral("A colour variable has no name."));
        return nullptr;
    }
    const auto color = [&coder](const QString& key) -> std::optional<QColor> {
        const QVariant value = coder.decodeObject(key);
        if (value.typeId() != QMetaType::QColor || !value.value<QColor>().isValid())
            return std::nullopt;
        return value.value<QColor>();
    };
    return std::make_shared<HighlightVariableColor>(
        name.toString(), color(QStringLiteral("replacementColor")), color(QStringLiteral("buildColor")));
}
