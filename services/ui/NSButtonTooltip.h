#pragma once

#include "services/ui/NSButtonTooltipPopover.h"

#include <QToolButton>

#include <optional>

// A control whose tooltip shows at once on hover, in the shared tooltip popover beside its bar. A tooltip set on
// it (setToolTip) goes to toolTipText(); the platform's delayed tooltip is never shown.
class NSButtonTooltip : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(unsigned tooltipPreferredEdge READ tooltipPreferredEdge WRITE setTooltipPreferredEdge)
public:
    explicit NSButtonTooltip(QWidget* parent = nullptr);

    const std::optional<QString>& toolTipText() const { return m_toolTipText; }
    void setToolTipText(std::optional<QString> text) { m_toolTipText = std::move(text); }
    unsigned tooltipPreferredEdge() const { return m_tooltipPreferredEdge; }
    void setTooltipPreferredEdge(unsigned edge) { m_tooltipPreferredEdge = edge; }

protected:
    bool event(QEvent* event) override;

private:
    std::optional<QString> m_toolTipText;
    unsigned m_tooltipPreferredEdge = NSButtonTooltipPopover::maxX;
};
