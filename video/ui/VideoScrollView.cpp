#include "video/ui/VideoScrollView.h"

#include <QResizeEvent>

VideoScrollView::VideoScrollView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoScrollView"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
}

void VideoScrollView::setDocumentView(QWidget* view)
{
    m_documentView = view;
    if (!view)
        return;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
}

void VideoScrollView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_documentView)
        m_documentView->setGeometry(rect());
    emit boundsChanged();
}
