/*
 * Runs a full-screen window on a screen other than the primary one and shows there what one
 * attached view presents: frames, drawings, stills, title slides and captions. enter() picks the
 * screen and makes the window and a fresh set of drawings; show() detaches the former view,
 * attaches the new one and loads its drawings; exit() takes it all down. Each frame brings the
 * time its drawings are rendered at, and a timer renders them again while an entry animation runs
 * without new frames.
 */
#include "video/ui/PresentationMode.h"

#include "export/OverlaySettings.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/ui/OverlayTextField.h"
#include "video/ui/PresentationDrawings.h"
#include "video/ui/PresentationModeViewController.h"
#include "video/ui/PresentedView.h"
#include "video/ui/Screens.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

using Presentation = PreferenceIdentifier::Playback::Sub::Presentation;

// Only a stored false hides a caption.
bool captionShown(const char* key)
{
    // A value of another type, such as a stored number 0, still shows the caption.
    const QVariant stored = Preferences::get(QString::fromLatin1(key), true);
    return stored.typeId() != QMetaType::Bool || stored.toBool();
}

} // namespace

PresentationModeViewController* PresentationMode::viewController() const {
    return m_viewController.data();
}

PresentationMode& PresentationMode::shared()
{
    // Never deleted, so its destructor does not run during static teardown, when the application
    // object it is connected to may be gone.
    static PresentationMode* presentation = new PresentationMode;
    return *presentation;
}

PresentationMode::PresentationMode()
{
    const auto changed = [this] { screenParametersChanged(int(QGuiApplication::screens().size())); };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, changed);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
    m_drawingsTimer = new QTimer(this);
    // Each start() begins the 40 ms again, so frames that come faster keep it from firing. Without
    // frames it renders an animation up to 25 times a second, since showDrawings() starts it anew
    // as long as something animates.
    m_drawingsTimer->setSingleShot(true);
    m_drawingsTimer->setInterval(40);
    connect(m_drawingsTimer, &QTimer::timeout, this, [this] { showDrawings(); });
}

PresentationMode::~PresentationMode() = default;

std::shared_ptr<DrawingTool> PresentationMode::presentationDrawingTool() const
{
    return m_drawings ? m_drawings->tool() : nullptr;
}

PresentedView* PresentationMode::currentSubVideoView() const
{
    // A view whose presented widget is null counts as not attached, so callers have only one
    // pointer to test.
    return m_currentSubVideoObject ? m_currentSubVideoView : nullptr;
}

QScreen* PresentationMode::chooseScreen()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    QScreen* candidate = nullptr;
    for (QScreen* screen : screens) {
        if (screen != primary) {
            candidate = screen;
            break;
        }
    }
    // With two screens the stored choice is not asked, as only one can be used. With a primary A
    // and others B and C, a stored C wins over B, while a stored A leaves B, the first that is not
    // primary.
    if (screens.size() >= 3) {
        QScreen* stored = Screens::selected();
        if (stored && stored != primary)
            candidate = stored;
    }
    return candidate;
}

void PresentationMode::toggle()
{
    if (m_isVisible)
        exit();
    else
        enter();
}

bool PresentationMode::enter()
{
    // Checked before anything is created or changed, so a refusal leaves the state as it was.
    QScreen* screen = chooseScreen();
    if (!screen) {
        Functions::showMessage(localized("You need at least 2 screens to use presentation mode. Please connect your "
                                         "second screen and make sure the display is not in mirror mode.",
                                   "error on going to presentation mode with 1 screen"),
            AlertStyle::informational);
        return false;
    }
    if (!m_viewController) {
        m_viewController = new PresentationModeViewController;
        m_viewController->setWindowFlag(Qt::FramelessWindowHint);
        m_viewController->setWindowTitle(localized("Presentation", "title of the presentation mode window"));
    }
    // A tool of its own per presentation: nothing of an earlier one is shown again.
    m_drawings = std::make_unique<PresentationDrawings>();
    m_viewController->setScreen(screen);
    m_viewController->setGeometry(screen->geometry());
    m_viewController->showFullScreen();
    // The count that screenParametersChanged() compares with to notice that a screen has gone.
    m_currentScreenCount = int(QGuiApplication::screens().size());
    m_isVisible = true;
    clearOverlayTexts();
    emit visibilityChanged(true);
    return true;
}

void PresentationMode::exit()
{
    m_currentScreenCount = 1;
    // Read before the flag is cleared, so that a second exit() emits no signal.
    const bool wasVisible = m_isVisible;
    // The flag and the drawings go before detachAndBlank() calls into the view, which then already
    // finds the presentation over.
    m_isVisible = false;
    m_drawings.reset();
    detachAndBlank();
    if (m_viewController) {
        m_viewController->hide();
        // The window lives until control is back in the event loop, so this may run from one of
        // its own handlers. The pointer is cleared at once, and the next enter() makes a new
        // window.
        m_viewController->deleteLater();
        m_viewController = nullptr;
    }
    if (wasVisible)
        emit visibilityChanged(false);
}

void PresentationMode::show(PresentedView* view)
{
    if (!m_isVisible)
        enter();
    // This also happens when the same view is shown again: it is told to leave, and its drawings
    // are loaded afresh. A null view leaves the screen blank.
    detachAndBlank();
    if (!view)
        return;
    m_currentSubVideoView = view;
    m_currentSubVideoObject = view->presentedWidget();
    layoutVideo();
    renderOverlays(view->presentedAnimatedDrawing());
    // The analyst goes on working in the window shown.
    if (QWidget* window = view->presentedWidget() ? view->presentedWidget()->window() : nullptr)
        window->activateWindow();
}

void PresentationMode::detachAndBlank()
{
    clearOverlayTexts();
    if (m_drawings)
        m_drawings->clear();
    // The view is set aside and both pointers are cleared before it is told, so that a call back
    // from exitPresentationMode() finds nothing attached and cannot detach it twice.
    PresentedView* attached = currentSubVideoView();
    m_currentSubVideoView = nullptr;
    m_currentSubVideoObject = nullptr;
    if (attached)
        attached->exitPresentationMode();
    if (m_viewController)
        m_viewController->blank();
}

void PresentationMode::screenParametersChanged(int connectedScreens)
{
    // Going from 3 screens to 2 ends the presentation whichever screen was lost; going from 2 to 3
    // only updates the count.
    if (m_isVisible && connectedScreens < m_currentScreenCount)
        exit();
    m_currentScreenCount = connectedScreens;
}

void PresentationMode::layoutVideo()
{
    PresentedView* view = currentSubVideoView();
    if (!m_viewController || !m_drawings || !view)
        return;
    showDrawings();
}

void PresentationMode::enqueueFrame(const QImage& frame, double drawingTime)
{
    if (!m_viewController)
        return;
    // Kept for renderings between frames: the timer and the overlay updates draw at the time of
    // the last frame.
    m_drawingTime = drawingTime;
    m_viewController->showFrame(frame);
    showDrawings();
}

void PresentationMode::showDrawings()
{
    if (!m_viewController)
        return;
    PresentedView* view = currentSubVideoView();
    if (!m_drawings || !view || !m_drawings->hasDrawing()) {
        m_drawingsTimer->stop();
        // A null overlay takes the old drawings away; otherwise they would stay over the frames
        // that follow.
        m_viewController->showOverlay(QImage());
        return;
    }
    // The canvas as large as the screen shows it unmagnified, with the window's proportions; a zoomed screen
    // enlarges it as it enlarges the frame.
    const QSizeF canvas = view->presentedCanvasSize();
    const QSizeF screen(m_viewController->size());
    // A canvas of 1280 x 720 on a screen of 1920 x 1200 is rendered at 1920 x 1080. If either is
    // empty, the empty size makes render() return a null picture.
    const QSize size = canvas.isEmpty() || screen.isEmpty()
        ? QSize()
        : rectWithAspectRatioInsideRect(canvas, QRectF(QPointF(), screen)).size().toSize();
    m_viewController->showOverlay(m_drawings->render(m_drawingTime, size));
    // Frames render the drawings as they come; without them the entry animations would stop half drawn.
    if (m_drawings->isAnimating())
        m_drawingsTimer->start();
    else
        m_drawingsTimer->stop();
}

void PresentationMode::renderOverlays(const AnimatedDrawing* drawing)
{
    if (!m_drawings)
        return;
    m_drawings->show(drawing, false);
    showDrawings();
}

void PresentationMode::setNeedsOverlayUpdate()
{
    if (!m_drawings)
        return;
    PresentedView* view = currentSubVideoView();
    // Takes the copy again with the entry animation held, so that an edit to drawings already on
    // screen does not play it once more, as renderOverlays() would. Without a view the drawings
    // are emptied.
    m_drawings->show(view ? view->presentedAnimatedDrawing() : nullptr, true);
    showDrawings();
}

// Renders nothing itself, and neither does showPlayerLayer(): the change is seen with the next
// frame or the next showDrawings().
void PresentationMode::applyFilters(double blurShare, double darkenEV)
{
    if (m_drawings)
        m_drawings->applyFilters(blurShare, darkenEV);
}

void PresentationMode::showPlayerLayer(const QImage& players)
{
    if (m_drawings)
        m_drawings->setPlayerLayer(players);
}

void PresentationMode::showStillImage(const QImage& image)
{
    if (m_viewController)
        m_viewController->showStillImage(image);
}

void PresentationMode::showTitleSlide(const QImage& slide)
{
    if (m_viewController)
        m_viewController->showTitleSlide(slide);
}

void PresentationMode::clearOverlayTexts()
{
    if (!m_viewController)
        return;
    // Only the fields are emptied. The comment, events and name keep their values, and
    // updateOverlayTexts() would show them again.
    for (OverlayTextField* field : m_viewController->overlays()) {
        field->setText(QString());
        field->hide();
    }
}

void PresentationMode::updateOverlayTexts()
{
    if (!m_viewController)
        return;
    const auto& fields = m_viewController->overlays();
    const double size = OverlaySettings::fontSize(OverlaySettings::fontSizeTitle(), m_viewController->width());
    // All are hidden first, so a field that gets no text below does not keep showing its old one.
    for (OverlayTextField* field : fields) {
        field->hide();
        field->setTextSize(size);
        field->setShowsIcon(false);
    }
    using O = PreferenceIdentifier::Overlay;
    // Fields are handed out in the order of the calls and without gaps: with no comment, the
    // events take field 0 and the name field 1. Once the fields run out, further captions are
    // dropped.
    size_t next = 0;
    const auto fill = [&](const std::optional<QString>& text, const char* shownKey, const char* backgroundKey,
                          const char* textKey) {
        if (!captionShown(shownKey) || !text || text->isEmpty() || next >= fields.size())
            return;
        OverlayTextField* field = fields[next++];
        field->setText(*text);
        field->setColors(Preferences::getColor(QString::fromLatin1(textKey), Qt::white),
            Preferences::getColor(QString::fromLatin1(backgroundKey), Qt::black));
        field->show();
    };
    fill(comment, Presentation::subVideoPresentationShowComment, O::Comment::overlayCommentBackgroundColor,
        O::Comment::overlayCommentTextColor);
    fill(events, Presentation::subVideoPresentationShowEvents, O::Event::overlayEventBackgroundColor,
        O::Event::overlayEventTextColor);
    // The name takes the colours of the highlight overlay.
    fill(name, Presentation::subVideoPresentationShowName, O::Highlight::overlayHighlightBackgroundColor,
        O::Highlight::overlayHighlightTextColor);
    // Comes last, when the texts, their size and the visible fields are settled.
    m_viewController->placeOverlays();
}
