/*
 * Holds a label's defaults, its creation, the reading and writing of its keys, and the text it
 * displays. readLabelKeys and writeLabelKeys also serve the image item, so a key added to one
 * belongs in the other. Reading starts from a constructed label whose base keys are read first; a
 * key that cannot be used then leaves a member as constructed or sets the fallback given at that
 * key.
 */
#include "reports/ReportItemLabel.h"

#include "reports/Report.h"
#include "scheme/HighlightVariable.h"
#include "services/ColorExtensions.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <limits>

namespace {

// A missing flag, or one stored as a number or text, reads as false whatever the member starts
// with: stringValueResult is true in a new label but false when its key is absent.
bool labelFlag(const QJsonObject& dictionary, const char* key)
{
    const QJsonValue value = dictionary.value(QLatin1String(key));
    return value.isBool() && value.toBool();
}

std::optional<qint64> labelInteger(const QJsonObject& dictionary, const char* key)
{
    return ReportItem::storedInteger(dictionary.value(QLatin1String(key)));
}

std::optional<QColor> labelColor(const QJsonObject& dictionary, const char* key)
{
    const QJsonValue value = dictionary.value(QLatin1String(key));
    return value.isString() ? fromHex(value.toString()) : std::nullopt;
}

} // namespace

ReportItemLabel::ReportItemLabel(Construction construction, ReportItemType type)
    : ReportItem(construction, type)
    , m_textColor(defaultTextColor())
    , m_backgroundColor(defaultBackgroundColor())
{
}

QColor ReportItemLabel::defaultTextColor()
{
    // The palette belongs to the running application; without one, as in a tool that only reads
    // reports, black stands in.
    if (qGuiApp)
        return QGuiApplication::palette().color(QPalette::Text);
    return QColor(Qt::black);
}

QColor ReportItemLabel::defaultBackgroundColor()
{
    return QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3);
}

std::shared_ptr<ReportItemLabel> ReportItemLabel::create(ReportItemShapeType shape)
{
    auto label = std::make_shared<ReportItemLabel>(Construction(), ReportItemType::label);
    label->addDefaultBlocks();
    label->m_shape = shape;
    label->setSize(QSizeF(defaultSide, shape == ReportItemShapeType::None ? heightWithoutShape : defaultSide));
    return label;
}

std::shared_ptr<ReportItemLabel> ReportItemLabel::fromDictionary(const QJsonObject& dictionary)
{
    // The frame is checked before anything is built, so a refused dictionary leaves no half-read
    // label behind.
    const auto frame = storedFrame(dictionary);
    if (!frame || frame->type != ReportItemType::label)
        return nullptr;
    auto label = std::make_shared<ReportItemLabel>(Construction(), ReportItemType::label);
    label->readBaseKeys(*frame, dictionary);
    label->readLabelKeys(dictionary);
    return label;
}

void ReportItemLabel::readLabelKeys(const QJsonObject& dictionary)
{
    m_stringValue = dictionary.value(QLatin1String("stringValue")).toString();
    m_stringValueResult = labelFlag(dictionary, "stringValueResult");
    const QJsonValue rotation = dictionary.value(QLatin1String("rotation"));
    m_rotation = rotation.isDouble() ? rotation.toDouble() : 0;
    // Both start equal, so that the first rotation drag commits from the stored angle and not from
    // 0.
    m_lastRotation = m_rotation;
    if (const auto color = labelColor(dictionary, "textColor"))
        m_textColor = *color;
    const auto alignment = labelInteger(dictionary, "alignment");
    // Two steps can fail, a value that is no integer and an integer that names no alignment; both
    // end at center. drawStyle and shape below are resolved the same way.
    m_alignment = (alignment ? textContextAlignment(*alignment) : std::nullopt).value_or(TextContextAlignment::center);
    const auto fontSize = labelInteger(dictionary, "fontSize");
    // The range is tested before narrowing: 3000000000 would not fit a qint32, so the size stays
    // at 12.
    if (fontSize && *fontSize >= std::numeric_limits<qint32>::min() && *fontSize <= std::numeric_limits<qint32>::max())
        m_fontSize = static_cast<qint32>(*fontSize);
    // The opacity counts only together with a readable colour; otherwise the default background
    // stays whole. It is clamped, so 1.5 becomes 1 and -0.2 becomes 0, and a missing one means
    // opaque.
    if (auto color = labelColor(dictionary, "backgroundColor")) {
        const QJsonValue opacity = dictionary.value(QLatin1String("backgroundOpacity"));
        color->setAlphaF(opacity.isDouble() ? static_cast<float>(std::clamp(opacity.toDouble(), 0.0, 1.0)) : 1.0f);
        m_backgroundColor = *color;
    }
    const auto drawStyle = labelInteger(dictionary, "drawStyle");
    m_drawStyle
        = (drawStyle ? reportItemDrawStyle(*drawStyle) : std::nullopt).value_or(ReportItemDrawStyle::FillStroke);
    m_bold = labelFlag(dictionary, "bold");
    m_italic = labelFlag(dictionary, "italic");
    m_underline = labelFlag(dictionary, "underline");
    m_strikethrough = labelFlag(dictionary, "strikethrough");
    m_textColorResult = labelFlag(dictionary, "textColorResult");
    m_backgroundColorResult = labelFlag(dictionary, "backgroundColorResult");
    const QJsonValue shape = dictionary.value(QLatin1String("shape"));
    m_shape
        = (shape.isString() ? reportItemShapeType(shape.toString()) : std::nullopt).value_or(ReportItemShapeType::None);
}

void ReportItemLabel::writeLabelKeys(QJsonObject& dictionary) const
{
    dictionary.insert(QStringLiteral("stringValue"), m_stringValue);
    dictionary.insert(QStringLiteral("stringValueResult"), m_stringValueResult);
    dictionary.insert(QStringLiteral("textColor"), hexString(m_textColor));
    dictionary.insert(QStringLiteral("alignment"), static_cast<int>(m_alignment));
    dictionary.insert(QStringLiteral("backgroundColor"), hexString(m_backgroundColor));
    // QColor keeps alpha in 16-bit steps: four decimals give back the opacity that was read.
    const double opacity = m_backgroundColor.isValid() ? std::round(m_backgroundColor.alphaF() * 10000) / 10000 : 1.0;
    dictionary.insert(QStringLiteral("backgroundOpacity"), opacity);
    dictionary.insert(QStringLiteral("fontSize"), m_fontSize);
    dictionary.insert(QStringLiteral("bold"), m_bold);
    dictionary.insert(QStringLiteral("italic"), m_italic);
    dictionary.insert(QStringLiteral("underline"), m_underline);
    dictionary.insert(QStringLiteral("strikethrough"), m_strikethrough);
    dictionary.insert(QStringLiteral("textColorResult"), m_textColorResult);
    dictionary.insert(QStringLiteral("backgroundColorResult"), m_backgroundColorResult);
    dictionary.insert(QStringLiteral("shape"), storedName(m_shape));
    dictionary.insert(QStringLiteral("drawStyle"), static_cast<int>(m_drawStyle));
    // JSON has no form for NaN or infinity, so such an angle is written as 0.
    dictionary.insert(QStringLiteral("rotation"), std::isfinite(m_rotation) ? QJsonValue(m_rotation) : QJsonValue(0));
}

QJsonObject ReportItemLabel::dictionary() const
{
    // The base keys come first and the label keys are added to the same object; the image item
    // extends this result in turn.
    QJsonObject dictionary = ReportItem::dictionary();
    writeLabelKeys(dictionary);
    return dictionary;
}

// Replacements run one after another on the same text, so a later variable also sees what an
// earlier one inserted: if A is replaced by "[B]" and B follows it in the list, "[A]" ends as B's
// replacement. Variables without a replacement keep their brackets, as does the whole text when
// the item has no report.
std::optional<QString> ReportItemLabel::displayText() const
{
    if (m_stringValue.isEmpty())
        return std::nullopt;
    QString text = m_stringValue;
    if (const auto owner = report()) {
        for (const auto& variable : owner->variables()) {
            if (variable->replacementName())
                text.replace(QLatin1Char('[') + variable->name() + QLatin1Char(']'), *variable->replacementName());
        }
    }
    return text;
}
