/*
 * Passes the zoom commands of a video view to its scroll view and lays out the zoom button and the
 * views inside the scrolled content.
 */
#include "video/ui/VideoViewController.h"

#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/ZoomIndicatorButton.h"

#include <QPointF>

void VideoViewController::zoomVideoMenuItemClicked(int tag)
{
    m_videoPlayerScrollView->zoomVideoMenuItemClicked(tag);
}

void VideoViewController::zoomIndicatorButtonClicked()
{
    m_videoPlayerScrollView->setMagnification(1, QPointF(0, 0));
}

void VideoViewController::placeZoomIndicator()
{
    m_zoomIndicatorButton->adjustSize();
    // The width must be final before x is derived from it: a scroll view 640 wide and a button 40
    // wide give x = 592.
    m_zoomIndicatorButton->move(m_videoPlayerScrollView->width() - m_zoomIndicatorButton->width() - 8, 8);
    m_zoomIndicatorButton->raise();
}

void VideoViewController::layoutScrollViewContent()
{
    const QRect bounds = m_mainVideoPlayerScrollViewView->rect();
    m_mainVideoPlayer->setGeometry(bounds);
    if (m_captureView)
        m_captureView->setGeometry(bounds);
}
