/*
 * Runs one window for its controller: colours it from the current skin, keeps its frame in the
 * user defaults and shows it either as a plain window or as a sheet on another one. setWindow
 * comes first, as the other steps return early without a window. From then on an event filter sees
 * the window's moves, keys and close requests, and both ways of closing end in windowWillClose,
 * which saves the frame.
 */
#include "app/ui/SkinnedWindowController.h"

#include "platform/Dispatch.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationName.h"
#include "platform/UserDefaults.h"
#include "services/Appearance.h"
#include "services/Logging.h"
#include "services/VisualTesting.h"
#include "widgets/WindowHelpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVariant>

#include <algorithm>

SkinnedWindowController::SkinnedWindowController(const QString& frameName, QObject* parent)
    : QObject(parent)
    , m_frameName(frameName)
{
}

SkinnedWindowController::~SkinnedWindowController()
{
    NotificationCenter::defaultCenter().removeObserver(m_skinObserver);
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

// The meta-object is that of the most derived class with Q_OBJECT, so size presets are looked up
// by subclass. A call from the base constructor would give the base name.
QString SkinnedWindowController::className() const
{
    return QString::fromLatin1(metaObject()->className());
}

QString SkinnedWindowController::frameDefaultsKey(const QString& autosaveName)
{
    return QStringLiteral("Window Frame ") + autosaveName;
}

namespace {

constexpr const char* skinnedWindowControllerProperty = "quorlaneSkinnedWindowController";

} // namespace

SkinnedWindowController* SkinnedWindowController::of(const QWidget* window)
{
    if (!window)
        return nullptr;
    auto* controller
        = qobject_cast<SkinnedWindowController*>(window->property(skinnedWindowControllerProperty).value<QObject*>());
    // The property alone is not enough: the controller must still hold this very window.
    return controller && controller->m_window == window ? controller : nullptr;
}

// Takes ownership of the window and deletes the one held before. Passing the same window changes
// nothing; passing null only lets go of the old one.
void SkinnedWindowController::setWindow(QWidget* window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
    m_window = window;
    m_frameAutosaveName.clear();
    NotificationCenter::defaultCenter().removeObserver(m_skinObserver);
    m_skinObserver = {};
    if (!window)
        return;

    // An empty name switches off both saving and restoring, which keeps visual tests apart from
    // the user's frames. A frame name "Report" gives the key "Window Frame ReportAutoSave".
    if (!VisualTesting::isEnabled())
        m_frameAutosaveName = m_frameName + QStringLiteral("AutoSave");

    logInternal(className(), QStringLiteral("windowDidLoad()"));
    // Closing must only hide the window, since the controller shows it again later and deletes it
    // itself.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setProperty(skinnedWindowControllerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    window->installEventFilter(this);
    setWindowColor();
    // The callback holds a bare this, so the observer has to be removed before the controller
    // goes.
    m_skinObserver
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::appearanceSkinChange),
            nullptr, [this](const Notification&) { setWindowColor(); });

    if (const auto size = VisualTesting::shared().presetSize(className())) {
        m_frameAutosaveName.clear();
        window->setFixedSize(size->toSize());
    } else {
        restoreFrame();
    }
    // Called last, so that the hook finds the colour and the size or restored frame already set.
    windowDidLoad();
}

namespace {

constexpr int frameSettleMilliseconds = 150;

} // namespace

void SkinnedWindowController::placeOnScreen()
{
    QScreen* screen = m_window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame's title bar and borders are the window manager's; leave them room.
    constexpr int decoration = 40;
    constexpr int cascade = 28;
    QRect frame = m_window->geometry();
    // The minimum size wins over the screen. An area of 1280 by 800 limits the frame to 1260 by
    // 760 unless the minimum is larger.
    frame.setWidth(std::max(m_window->minimumWidth(), std::min(frame.width(), area.width() - decoration / 2)));
    frame.setHeight(std::max(m_window->minimumHeight(), std::min(frame.height(), area.height() - decoration)));
    // Only visible windows with the same object name count, and only when the corners are less
    // than 14 pixels apart, across and down added together.
    const auto coversAnother = [&](const QPoint& at) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other != m_window && other->isVisible() && other->objectName() == m_window->objectName()
                && (other->geometry().topLeft() - at).manhattanLength() < cascade / 2)
                return true;
        }
        return false;
    };
    QPoint at = frame.topLeft();
    if (!m_frameRestored && !coversAnother(at)) {
        // Never placed: the window manager chooses where it goes.
        m_window->resize(frame.size());
        return;
    }
    // With a like window at (100, 100) this one goes to (128, 128). After 20 steps the place is
    // taken even if it covers another.
    for (int step = 0; step < 20 && coversAnother(at); ++step)
        at += QPoint(cascade, cascade);
    frame.moveTopLeft(at);
    m_window->setGeometry(WindowHelpers::movedInside(frame, area.adjusted(0, decoration / 2, 0, 0)));
}

void SkinnedWindowController::showWindow()
{
    if (!m_window)
        return;
    // Only the first show places the window; later ones leave it where the user put it.
    if (!m_placed && !m_isSheet) {
        m_placed = true;
        placeOnScreen();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // The frame is known only once the window manager has framed the window.
    QTimer::singleShot(frameSettleMilliseconds, m_window, [window = QPointer<QWidget>(m_window)] {
        WindowHelpers::keepFrameOnScreen(window);
    });
}

// The call may run after the controller or its window is gone, so both are checked again then.
void SkinnedWindowController::showWindowOnMain()
{
    QPointer<SkinnedWindowController> self(this);
    runOnMain([self] {
        if (self && self->m_window)
            self->showWindow();
    });
}

// A sheet is ended directly with the stop response. A plain window gets a close event, which
// windowShouldClose can still refuse in the event filter.
void SkinnedWindowController::closeWindow()
{
    if (!m_window)
        return;
    if (isSheet())
        endSheet(ModalResponse::stop);
    else
        m_window->close();
}

void SkinnedWindowController::applyVisualTestingSize()
{
    if (!m_window)
        return;
    if (const auto size = VisualTesting::shared().presetSize(className()))
        m_window->setFixedSize(size->toSize());
}

void SkinnedWindowController::setWindowColor()
{
    if (!m_window)
        return;
    const auto& palette = Appearance::shared().appearance();
    // Without a palette set in the appearance, the one belonging to the skin is used.
    m_window->setPalette(palette ? *palette : Appearance::paletteOf(Appearance::shared().skin()));
    m_window->update();
}

void SkinnedWindowController::beginSheet(QWidget* parentWindow, std::function<void(int)> completion)
{
    if (!m_window)
        return;
    // With no parent the window opens as a plain one and the completion is dropped uncalled, so a
    // caller must not wait for it.
    if (!parentWindow) {
        m_sheetCompletion = {};
        m_isSheet = false;
        showWindow();
        return;
    }
    m_sheetCompletion = std::move(completion);
    m_isSheet = true;
    // Giving the flags along keeps it a window; setParent with the parent alone would turn it into
    // a child widget. The call also hides it, and the modality has to be set before it is shown
    // again.
    m_window->setParent(parentWindow->window(), m_window->windowFlags() | Qt::Sheet);
    m_window->setWindowModality(Qt::WindowModal);
    m_window->show();
    m_window->raise();
}

void SkinnedWindowController::endSheet(int response)
{
    if (!m_window || !m_isSheet)
        return;
    // Flag and completion are cleared before anything else runs: a nested call returns at the
    // check above, the completion runs at most once, and it may begin a new sheet.
    m_isSheet = false;
    auto completion = std::move(m_sheetCompletion);
    m_sheetCompletion = {};
    if (auto* dialog = qobject_cast<QDialog*>(m_window.data()))
        dialog->done(response);
    else
        m_window->hide();
    // hide() sends no close event, so the closing step is called from here.
    windowWillClose();
    if (completion)
        completion(response);
}

bool SkinnedWindowController::isSheet() const
{
    return m_window && m_isSheet;
}

void SkinnedWindowController::windowWillClose()
{
    logInternal(className(), QStringLiteral("windowWillClose(_:)"));
    saveFrame();
}

bool SkinnedWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Show:
        applyVisualTestingSize();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Moves made before the window is visible, such as its first placement, are not saved.
        if (m_window->isVisible())
            saveFrame();
        break;
    case QEvent::KeyPress:
        // Reaches the window only when none of its controls took the key.
        if (const auto* key = static_cast<QKeyEvent*>(event);
            key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && (m_isSheet || m_closesOnEscape)) {
            closeWindow();
            return true;
        }
        break;
    case QEvent::Close:
        if (m_isSheet) {
            // Closing an attached sheet ends it, as its parent would.
            event->ignore();
            endSheet(ModalResponse::stop);
            return true;
        }
        if (!windowShouldClose()) {
            event->ignore();
            return true;
        }
        windowWillClose();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void SkinnedWindowController::saveFrame()
{
    if (!m_window || m_frameAutosaveName.isEmpty() || m_restoring)
        return;
    UserDefaults::standard().set(frameDefaultsKey(m_frameAutosaveName), m_window->saveGeometry());
}

void SkinnedWindowController::restoreFrame()
{
    if (!m_window || m_frameAutosaveName.isEmpty())
        return;
    if (const auto geometry = UserDefaults::standard().dataForKey(frameDefaultsKey(m_frameAutosaveName))) {
        // Restoring moves and resizes the window, and the filter is already installed; the flag
        // keeps those events from writing a half-restored frame back.
        m_restoring = true;
        // Data that Qt cannot read gives false, and placeOnScreen then treats the window as never
        // placed.
        m_frameRestored = m_window->restoreGeometry(*geometry);
        m_restoring = false;
    }
}
