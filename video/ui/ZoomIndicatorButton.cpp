/*
 * Keeps a button's text in step with the zoom of a scroll view. Attaching connects to the view's
 * change signal and sends the current value through the same slot, which limits, formats and shows
 * it.
 */
#include "video/ui/ZoomIndicatorButton.h"

#include "video/ui/VideoScrollView.h"

#include <QLocale>

#include <algorithm>

ZoomIndicatorButton::ZoomIndicatorButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("ZoomIndicatorButton"));
    setAutoRaise(true); // the border shows only under the mouse
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QToolButton { color: white; }"));
    setText(QStringLiteral("--"));
}

ZoomIndicatorButton::~ZoomIndicatorButton()
{
    disconnect(m_scrollViewZoomObserver);
}

void ZoomIndicatorButton::attach(VideoScrollView* scrollView)
{
    disconnect(m_scrollViewZoomObserver);
    m_scrollView = scrollView;
    if (!scrollView)
        return;
    m_scrollViewZoomObserver = connect(
        scrollView, &VideoScrollView::magnificationChanged, this, &ZoomIndicatorButton::magnificationDidChange);
    magnificationDidChange(scrollView->magnification());
}

void ZoomIndicatorButton::magnificationDidChange(double magnification)
{
    if (m_scrollView) {
        if (magnification > m_scrollView->maxMagnification())
            magnification = m_scrollView->maxMagnification();
        else if (magnification < m_scrollView->minMagnification())
            magnification = m_scrollView->minMagnification();
    }
    QString number = QLocale().toString(magnification, 'f', 1);
    // A whole number loses its last two characters: "2.0" becomes "2x", while "2.5" stays. The
    // separator is the locale's, so "2,0" is cut too.
    if (number.endsWith(QLocale().decimalPoint() + QStringLiteral("0")))
        number.chop(2);
    setText(number + QStringLiteral("x"));
    // Tested on the limited but unrounded value: 1.04 reads "1x" and is still visible.
    setVisible(magnification > 1);
}

void ZoomIndicatorButton::reset()
{
    disconnect(m_scrollViewZoomObserver);
    m_scrollViewZoomObserver = {};
    m_scrollView = nullptr;
    setText(QStringLiteral("--"));
}
