// What a label shows: its own settings, overridden by the results of its end points where it takes them.
#include "reports/ReportItemLabel.h"

#include "platform/Document.h"
#include "reports/Report.h"
#include "reports/ReportValueFormatter.h"
#include "services/Appearance.h"
#include "services/ColorExtensions.h"

#include <algorithm>

namespace {

// The first of the lowest score.
const VPResultData& chosenResult(const VPEndPointResult& group)
{
    // The group must not be empty, since the iterator is dereferenced unchecked. With scores 2, 1,
    // 1 the second entry is taken. The reference points into the group and is valid only as long
    // as its data.
    const auto lowest = std::min_element(group.data.begin(), group.data.end(),
        [](const auto& a, const auto& b) { return a->conditionalScore < b->conditionalScore; });
    return **lowest;
}

// A result's own colour goes before its highlight's; the item's colour remains when the result has
// neither or the item takes none.
std::optional<QColor> resultColor(const VPResultData& result, const std::optional<QColor>& own, bool takesResult)
{
    if (!takesResult)
        return own;
    if (result.color)
        return result.color;
    if (result.highlightColor)
        return result.highlightColor;
    return own;
}

std::optional<QColor> withOpacity(const std::optional<QColor>& color, double opacity)
{
    if (!color)
        return std::nullopt;
    return withAlpha(*color, opacity);
}

} // namespace

ReportItemResult ReportItemLabel::defaultResult()
{
    ReportItemResult result;
    result.value = displayText();
    // An empty text shows "?" while the label waits for a result's value, and an empty string when
    // it takes none, so value is set either way.
    if (!result.value)
        result.value = m_stringValueResult ? QStringLiteral("?") : QString();

    // This can change m_textColor itself, so it must run before the colour is copied into the
    // result below. Colours other than pure black and white are left alone.
    const QString hex = hexString(m_textColor);
    if (hex == QLatin1String("FFFFFF") || hex == QLatin1String("000000")) {
        const bool light = m_shape != ReportItemShapeType::None ? brightness(m_backgroundColor) < 0.5
                                                                : Appearance::shared().skin() == Appearance::Skin::dark;
        const QColor automatic = light ? QColor(Qt::white) : QColor(Qt::black);
        if (automatic != m_textColor) {
            m_textColor = automatic;
            // Drawing is no edit: only a report being designed keeps the colour it now stores.
            const auto owner = report();
            if (owner && owner->document() && !owner->readOnly())
                owner->document()->updateChangeCount(Document::ChangeType::changeDone);
        }
    }
    result.textColor = m_textColor;
    if (m_shape != ReportItemShapeType::None)
        result.backgroundColor = m_backgroundColor;
    return result;
}

ReportItemResult ReportItemLabel::computeResult()
{
    // A virtual call: for an image item it starts from the picture and its last tint.
    ReportItemResult result = defaultResult();
    const auto& endPoints = vpEndPointData();
    if (!endPoints) {
        m_lastResult.reset();
        return result;
    }
    for (const auto& group : *endPoints) {
        // chosenResult needs at least one entry.
        if (group->data.empty())
            continue;
        const VPResultData& chosen = chosenResult(*group);
        if (group->type == VPEndPointType::Background) {
            const auto color = resultColor(chosen, result.backgroundColor, m_backgroundColorResult);
            // At opacity 1 the colour keeps its own alpha. Any other value is applied even to the
            // item's own colour: with 0.5 and m_backgroundColorResult off, the own background is
            // still drawn at 0.5.
            if (chosen.opacity == 1.0) {
                result.backgroundColor = color;
            } else {
                result.imageOpacity = chosen.opacity;
                result.backgroundColor = withOpacity(color, chosen.opacity);
            }
            continue;
        }
        const auto color = resultColor(chosen, result.textColor, m_textColorResult);
        result.textColor = chosen.opacity == 1.0 ? color : withOpacity(color, chosen.opacity);
        if (m_stringValueResult) {
            // Results with these filters are shown by their label; the others have their number
            // formatted for the filter.
            if (chosen.filter == VPEndPointFilterType::HighlightName
                || chosen.filter == VPEndPointFilterType::EventName)
                result.value = chosen.label;
            else
                result.value = ReportValueFormatter(valueFormatter(), chosen.filter).string(chosen.value);
        }
        // Taken even when the label shows its own text. Groups are applied in order, so the last
        // one that is not a background decides.
        result.highlights = chosen.highlights;
    }
    m_lastResult = result;
    return result;
}

std::optional<std::vector<std::shared_ptr<HighlightProtocol>>> ReportItemLabel::currentResult()
{
    // A plain label without end-point data keeps no last result and therefore computes again on
    // each call.
    if (!m_lastResult)
        return computeResult().highlights;
    return m_lastResult->highlights;
}
