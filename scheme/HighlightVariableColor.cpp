/*
 * Keeps a named colour with an optional replacement and an optional build colour, and stores it in
 * two forms. Keyed archives hold both colours and leave out unset ones, while the JSON record
 * holds only the build colour, so a variable read by fromDictionary starts without a replacement.
 * Both setters settle pending button states before they store, and both readers return null when
 * the name is not a text.
 */
#include "scheme/HighlightVariableColor.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "scheme/HighlightButtonPress.h"
#include "services/ColorExtensions.h"

#include <algorithm>

void HighlightVariableColor::setReplacementColor(std::optional<QColor> color)
{
    // Has to run before the assignment, or the pending states would be settled with the new
    // colour. It runs on each call, even when the colour stays the same.
    HighlightButtonPress::settlePendingStates();
    m_replacementColor = std::move(color);
}

void HighlightVariableColor::setBuildColor(std::optional<QColor> color)
{
    HighlightButtonPress::settlePendingStates();
    m_buildColor = std::move(color);
}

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
    // Anything but a valid QColor gives nullopt and, unlike a bad name, does not fail the archive.
    const auto color = [&coder](const QString& key) -> std::optional<QColor> {
        const QVariant value = coder.decodeObject(key);
        if (value.typeId() != QMetaType::QColor || !value.value<QColor>().isValid())
            return std::nullopt;
        return value.value<QColor>();
    };
    return std::make_shared<HighlightVariableColor>(
        name.toString(), color(QStringLiteral("replacementColor")), color(QStringLiteral("buildColor")));
}

QJsonObject HighlightVariableColor::dictionary() const
{
    QJsonObject record { { QStringLiteral("name"), m_name } };
    if (m_buildColor) {
        record.insert(QStringLiteral("buildColor"), hexString(*m_buildColor));
        record.insert(QStringLiteral("buildColorOpacity"), storedAlpha(*m_buildColor));
    } else {
        // A reader cannot tell this default from a chosen colour: fromDictionary takes it as a
        // build colour.
        record.insert(QStringLiteral("buildColor"), QStringLiteral("444444"));
        record.insert(QStringLiteral("buildColorOpacity"), 1);
    }
    return record;
}

std::shared_ptr<HighlightVariableColor> HighlightVariableColor::fromDictionary(const QJsonObject& record)
{
    const QJsonValue name = record.value(QStringLiteral("name"));
    const QJsonValue buildColor = record.value(QStringLiteral("buildColor"));
    const QJsonValue opacity = record.value(QStringLiteral("buildColorOpacity"));
    if (!name.isString() || !buildColor.isString() || !opacity.isDouble())
        return nullptr;
    // Stays in use when fromHex finds no colour, and then the stored opacity is ignored too. With
    // a readable text the opacity is clamped, so 1.5 gives 1.0 and -0.2 gives 0.0.
    QColor color = QColor::fromRgbF(0.6f, 0.6f, 0.6f);
    if (auto parsed = fromHex(buildColor.toString()))
        color = withAlpha(*parsed, std::clamp(opacity.toDouble(), 0.0, 1.0));
    return std::make_shared<HighlightVariableColor>(name.toString(), std::nullopt, color);
}
