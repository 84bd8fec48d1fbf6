/*
 * A colour set in code, picked in the dialog or sent by the shared panel ends in commitColor,
 * which stores it in the block's parameters and hands the maps from before and after to the
 * block's item.
 */
#include "reports/ui/ReportColorWell.h"

#include "drawing/QorlColorPanel.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemVPBlock.h"

#include <QPointer>

ReportColorWell::ReportColorWell(QWidget* parent)
    : ColorWell(Qt::white, parent)
{
    setObjectName(QStringLiteral("reportColorWell"));
    // A colour picked in the dialog.
    connect(this, &ColorWell::colorChanged, this, [this] { commitColor(); });
}

void ReportColorWell::takeColorPanel()
{
    QorlColorPanel& panel = QorlColorPanel::shared();
    panel.setTarget(this);
    // The panel is shared, so its callback may run after this well is gone; the guarded pointer is
    // null by then.
    QPointer<ReportColorWell> self(this);
    panel.setCallback([self](const QColor& color) {
        if (self)
            self->setColor(color);
    });
    panel.setShowsAlpha(false);
    panel.showColor(color());
}

void ReportColorWell::setColor(const QColor& color)
{
    // Read before the base call, after which the two colours would match whatever was shown.
    const bool shown = color == this->color();
    ColorWell::setColor(color);
    // The base tells only of a new colour; the block may still hold another one.
    if (shown)
        commitColor();
}

void ReportColorWell::commitColor()
{
    const auto block = m_block.lock();
    if (!block || !m_paramKey)
        return;
    const QVariantMap previous = block->params();
    const QVariant stored = previous.value(*m_paramKey);
    // A missing key gives an invalid variant, which fails the type test, so a first colour is
    // written.
    if (stored.typeId() == QMetaType::QColor && stored.value<QColor>() == color())
        return;
    QVariantMap next = previous;
    next.insert(*m_paramKey, color());
    block->setParams(next);
    if (const auto owner = block->item())
        owner->setBlockParams(block, previous, next, false);
}
