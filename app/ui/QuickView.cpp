/*
 * Passes previews from the playlist to one shared window: each request first gives the controller
 * its content and then shows the window. A title slide is rendered to an image here and takes the
 * path of any other image.
 */
#include "app/ui/QuickView.h"

#include "app/ui/QuickViewWindowController.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/ui/PlaylistViewController.h"

#include <QCoreApplication>
#include <QImage>

// The guarded pointer turns null when the application object deletes the holder, so it never
// dangles. The application object must exist before the first call, or the holder has no owner.
QuickView& QuickView::shared()
{
    // Owned by the application object, so that its window goes before the application does.
    static QPointer<QuickView> instance;
    if (!instance)
        instance = new QuickView(QCoreApplication::instance());
    return *instance;
}

// Registers a function, not the object, so installing does not yet build the window.
void QuickView::install()
{
    PlaylistViewController::installQuickView([]() -> PlaylistQuickView* { return &QuickView::shared(); });
}

QuickView::QuickView(QObject* parent)
    : QObject(parent)
    , m_windowController(new QuickViewWindowController(this))
{
}

void QuickView::play(const std::shared_ptr<PlaylistHighlight>& item)
{
    m_windowController->play(item);
    m_windowController->showWindow();
}

void QuickView::showImage(const QImage& image)
{
    m_windowController->showImage(image);
    m_windowController->showWindow();
}

void QuickView::showTitleSlide(const std::shared_ptr<PlaylistHighlight>& item)
{
    if (!item || !item->titleSlideData || !item->titleSlideLayout)
        return;
    // No picture means no preview: the window keeps its content and is not brought up.
    const std::optional<QImage> picture = item->titleSlideLayout->renderImage(*item->titleSlideData, false);
    if (!picture)
        return;
    showImage(*picture);
}
