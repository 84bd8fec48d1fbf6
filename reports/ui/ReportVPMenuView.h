#pragma once

#include "reports/VPType.h"

#include <QWidget>

#include <functional>

class QToolButton;

// The bar of add-block buttons above the block canvas, one per kind that can be added, each with the kind's picture
// (or a swatch of its colour) and its title. Wider than 800 points the buttons show the pictures above the titles;
// narrower only the pictures, the title as a tool tip.
class ReportVPMenuView : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideBarWidth = 800;

    explicit ReportVPMenuView(QWidget* parent = nullptr);

    // Called with the kind of the button pressed (the designer adds it to the block canvas).
    void setAddBlock(std::function<void(VPType)> addBlock) { m_addBlock = std::move(addBlock); }
    // The buttons in bar order.
    QList<QToolButton*> buttons() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_buttonHolder = nullptr;
    std::function<void(VPType)> m_addBlock;
};
