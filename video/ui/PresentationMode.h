#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AnimatedDrawing;
class DrawingTool;
class PresentationDrawings;
class PresentationModeViewController;
class PresentedView;
class QScreen;
class QTimer;

// Presentation mode: the picture of one sub-video window full screen on a second screen for an audience, while
// the analyst works on the main screen. The attached view feeds it the pictures it composes itself (frames,
// still images, title slides) and its captions; nothing is decoded twice. The drawings of the current item are
// replayed by a drawing tool of the presentation's own at the screen's size, from a private copy of them. One
// object for the application; main thread only.
//
// Screen choice: the first screen other than the primary one; with three or more screens the one stored in
// "selectedScreenForFullscreen" when it is connected and not the primary one. The primary screen is never used.
// A screen that goes away while presenting ends presentation mode, and the picture stays in its window.
class PresentationMode : public QObject {
    Q_OBJECT
public:
    static PresentationMode& shared();

    bool isVisible() const { return m_isVisible; }
    PresentationModeViewController* viewController() const;
    int currentScreenCount() const { return m_currentScreenCount; }
    PresentedView* currentSubVideoView() const;
    // Made by enter, dropped by exit.
    std::shared_ptr<DrawingTool> presentationDrawingTool() const;
    // The screen presentation mode would use now; none with one screen.
    static QScreen* chooseScreen();

    // The application menu's command.
    void toggle();
    // On: full screen on the chosen screen, black until a view is attached. Without a second screen it says so
    // and stays off.
    bool enter();
    void exit();
    // Attaches the view (entering first when off), detaching any earlier one.
    void show(PresentedView* view);
    // Detaches the view and blanks the screen; presentation mode stays on.
    void detachAndBlank();
    // Called with the number of connected screens when they change: fewer than when presentation mode was entered
    // end it.
    void screenParametersChanged(int connectedScreens);

    // --- what the attached view sends
    // Fits the drawings' canvas to the screen with the proportions of the attached view's canvas.
    void layoutVideo();
    // A frame and the time of the drawings in the current item, in seconds: the drawings shown then go over it.
    void enqueueFrame(const QImage& frame, double drawingTime = 0);
    // Shows a private copy of the current item's drawing (none removes the drawings and resets the filters).
    void renderOverlays(const AnimatedDrawing* drawing);
    // Takes the attached view's drawing again after it changed, without entry animations.
    void setNeedsOverlayUpdate();
    // The blur and darkening the attached view's drawing tool computes for its frame: the blur radius as a share of
    // the canvas width (the screen's canvas is another size), the darkening in stops.
    void applyFilters(double blurShare, double darkenEV);
    // The players cut out of the attached view's picture (the field transparent), laid between the drawings under
    // the players and the others from the next frame on; a null picture takes them away.
    void showPlayerLayer(const QImage& players);
    void showStillImage(const QImage& image);
    void showTitleSlide(const QImage& slide);
    // The captions of the current item, shown by updateOverlayTexts as the settings allow.
    std::optional<QString> name;
    std::optional<QString> events;
    std::optional<QString> comment;
    void updateOverlayTexts();
    void clearOverlayTexts();

signals:
    // On or off.
    void visibilityChanged(bool visible);

private:
    PresentationMode();
    ~PresentationMode() override;
    // The drawings at the last frame's time, to the screen.
    void showDrawings();

    QPointer<PresentationModeViewController> m_viewController;
    bool m_isVisible = false;
    int m_currentScreenCount = 1;
    PresentedView* m_currentSubVideoView = nullptr;
    QPointer<QObject> m_currentSubVideoObject;
    std::unique_ptr<PresentationDrawings> m_drawings;
    // Renders animating drawings again while no frame comes (paused).
    QTimer* m_drawingsTimer = nullptr;
    double m_drawingTime = 0;
};
