#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class PresentationModeViewController;
class PresentedView;
class QScreen;

// Presentation mode: the picture of one sub-video window full screen on a second screen for an audience, while
// the analyst works on the main screen. The attached view feeds it the pictures it composes itself (frames, the
// drawings' picture, still images, title slides) and its captions; nothing is decoded twice. One object for the
// application; main thread only.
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
    void enqueueFrame(const QImage& frame);
    // The drawings over the frames; a null image removes them.
    void enqueueOverlay(const QImage& overlay);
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

    QPointer<PresentationModeViewController> m_viewController;
    bool m_isVisible = false;
    int m_currentScreenCount = 1;
    PresentedView* m_currentSubVideoView = nullptr;
    QPointer<QObject> m_currentSubVideoObject;
};
