/*
 * Wraps one title-slide canvas in a pane whose margin-free layout lets the canvas fill the whole
 * area and resize with it.
 */
#include "playlist/ui/TitleSlidesMainViewController.h"

#include "playlist/ui/TitleSlidesMainView.h"

#include <QVBoxLayout>

TitleSlidesMainViewController::TitleSlidesMainViewController(QWidget* parent)
    : QorlViewController(parent)
    , m_view(new TitleSlidesMainView(this))
{
    setObjectName(QStringLiteral("TitleSlidesMainViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}
