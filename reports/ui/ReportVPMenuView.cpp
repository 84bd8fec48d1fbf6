/*
 * Builds a row of tool buttons from a fixed list of kinds and reports a click through one
 * callback. A temporary block of each kind supplies the title and the picture, so the bar holds no
 * texts or colours of its own. Resizing switches the buttons between showing the title and showing
 * the picture alone.
 */
#include "reports/ui/ReportVPMenuView.h"

#include "reports/ReportItemVPBlock.h"
#include "services/Bundle.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>
#include <QToolButton>

namespace {

// The order here is the order in the bar, and a kind left out gets no button.
constexpr VPType addableKinds[] = { VPType::Highlights, VPType::ContainsEvent, VPType::ContainsTimedEvent,
    VPType::Color, VPType::Opacity, VPType::Label, VPType::Combine, VPType::Conditional, VPType::Percentage,
    VPType::Limit, VPType::Range, VPType::Overlap, VPType::Exclusive, VPType::Number };

// The kind's picture, or a swatch of its block colour where the application has none.
QIcon blockKindIcon(const ReportItemVPBlock& sample)
{
    if (const auto path = Bundle::pathForResource(sample.iconName(), QStringLiteral("svg")))
        return QIcon(*path);
    QPixmap swatch(32, 32);
    // A new pixmap has undefined content, so it is cleared before the rounded square is drawn with
    // a 3 pixel margin.
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(sample.color());
    painter.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
    return QIcon(swatch);
}

} // namespace

ReportVPMenuView::ReportVPMenuView(QWidget* parent)
    : QWidget(parent)
    , m_buttonHolder(new QWidget(this))
{
    setObjectName(QStringLiteral("reportVPMenuView"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(m_buttonHolder);
    auto* row = new QHBoxLayout(m_buttonHolder);
    row->setContentsMargins(4, 2, 4, 2);
    for (const VPType kind : addableKinds) {
        // Belongs to no item and lives for one turn of the loop, which is why the click handler
        // captures the kind and not the block.
        const ReportItemVPBlock sample(nullptr, kind, std::nullopt);
        auto* button = new QToolButton(m_buttonHolder);
        button->setText(sample.displayName());
        button->setToolTip(sample.displayName());
        button->setIcon(blockKindIcon(sample));
        // The callback is looked up at the click, so it may be set or replaced after construction;
        // without one the click does nothing.
        connect(button, &QToolButton::clicked, this, [this, kind] {
            if (m_addBlock)
                m_addBlock(kind);
        });
        row->addWidget(button);
    }
    // Takes up the spare width, so the buttons stay together at the start of the bar.
    row->addStretch();
}

QList<QToolButton*> ReportVPMenuView::buttons() const
{
    // Children are found in the order they were created, which is the order of `addableKinds`.
    return m_buttonHolder->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
}

void ReportVPMenuView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limit itself is still narrow: 800 shows pictures only, 801 adds the titles.
    const bool wide = event->size().width() > wideBarWidth;
    for (QToolButton* button : buttons())
        button->setToolButtonStyle(wide ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}
