/*
 * Runs one top-level window from loading to closing by watching its events through an event
 * filter. setWindow colours the window, restores its frame and then calls windowDidLoad; the first
 * showWindow works out a position, and a series of timed looks corrects it once the window manager
 * has acted. A plain window closes through the filter's Close branch and a sheet through endSheet,
 * and both paths reach windowWillClose, which saves the frame. An empty m_frameAutosaveName
 * switches off both saving and restoring.
 */
#include "widgets/SkinnedWindowController.h"

#include "platform/Dispatch.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationName.h"
#include "platform/UserDefaults.h"
#include "services/Appearance.h"
#include "services/Logging.h"
#include "services/VisualTesting.h"
#include "widgets/WindowPlacement.h"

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
    // The observer and the filter go before the window is deleted, so neither calls back into a
    // controller that is being destroyed. m_window can already be null here: a sheet is a child of
    // its parent window and dies with it.
    NotificationCenter::defaultCenter().removeObserver(m_skinObserver);
    if (m_window) {
        m_window->removeEventFilter(this);
        delete m_window.data();
    }
}

QString SkinnedWindowController::className() const
{
    // metaObject() is virtual, so this names the subclass, provided it declares Q_OBJECT. During a
    // constructor it names the class whose constructor is running.
    return QString::fromLatin1(metaObject()->className());
}

// With the frame name "Viewer", setWindow passes "ViewerAutoSave" and the key becomes "Window
// Frame ViewerAutoSave".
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
    return controller && controller->m_window == window ? controller : nullptr;
}

void SkinnedWindowController::setWindow(QWidget* window)
{
    // Without this return, setting the same window again would delete it and go on using it.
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

    if (!VisualTesting::isEnabled())
        m_frameAutosaveName = m_frameName + QStringLiteral("AutoSave");

    logInternal(className(), QStringLiteral("windowDidLoad()"));
    // The controller owns the window, so closing must merely hide it: showWindow can then bring it
    // back.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setProperty(skinnedWindowControllerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    window->installEventFilter(this);
    // Runs before windowDidLoad, so an override of setWindowColor cannot count on anything set up
    // there.
    setWindowColor();
    m_skinObserver
        = NotificationCenter::defaultCenter().addObserver(QString::fromLatin1(NotificationName::appearanceSkinChange),
            nullptr, [this](const Notification&) { setWindowColor(); });

    // Clearing the name keeps the fixed test size from being saved as the user's frame.
    if (const auto size = VisualTesting::shared().presetSize(className())) {
        m_frameAutosaveName.clear();
        window->setFixedSize(size->toSize());
    } else {
        restoreFrame();
    }
    // When setWindow is called from a constructor, this reaches the override of the class under
    // construction, not one from a class derived further.
    windowDidLoad();
}

void SkinnedWindowController::placeOnScreen()
{
    QScreen* screen = m_window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = WindowPlacement::frameOf(m_window);
    // The larger value counts in each direction: a minimum of 400x0 with a hint of 300x250 gives
    // 400x250.
    const QSize minimum = m_window->minimumSize().expandedTo(m_window->minimumSizeHint());
    constexpr int cascade = 28;
    // Two windows collide when they share an object name and their corners are less than 14 apart,
    // counted as |dx| + |dy|: an offset of (6, 7) collides, (7, 7) does not.
    const auto coversAnother = [&](const QPoint& at) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other != m_window && other->isVisible() && other->objectName() == m_window->objectName()
                && (other->geometry().topLeft() - at).manhattanLength() < cascade / 2)
                return true;
        }
        return false;
    };
    QRect client = m_window->geometry();
    if (!m_frameRestored && !coversAnother(client.topLeft())) {
        // Never placed: the window manager chooses where it goes, at a size that fits; a window that opens over
        // its opener goes over the window it is opened from (a window manager can put it in a far corner).
        const QWidget* opener = m_opensOverOpener ? QApplication::activeWindow() : nullptr;
        // WA_Moved is set once the program has positioned the window itself; that position is then
        // left alone.
        if (opener && opener != m_window && opener->isVisible() && opener->screen()
            && !m_window->testAttribute(Qt::WA_Moved)) {
            const QRect openerArea = opener->screen()->availableGeometry();
            // Fitted twice: first for the size alone, then again after centring, because a window
            // centred over an opener near a screen edge can reach past it.
            QRect over(QPoint(), WindowPlacement::fitted(client, frame, minimum, openerArea).size());
            over.moveCenter(opener->geometry().center());
            m_window->setGeometry(WindowPlacement::fitted(over, frame, minimum, openerArea));
        } else {
            m_window->resize(WindowPlacement::fitted(client, frame, minimum, area).size());
        }
        return;
    }
    // With other windows at (100, 100) and (128, 128), a frame restored to (100, 100) moves to
    // (156, 156). After 20 steps it stays where it is, even if it still covers one.
    for (int step = 0; step < 20 && coversAnother(client.topLeft()); ++step)
        client.translate(cascade, cascade);
    m_window->setGeometry(WindowPlacement::fitted(client, frame, minimum, area));
}

namespace {

// The window manager frames a window, and may move it, a while after it is shown: longer on a busy machine.
constexpr int frameChecksMilliseconds[] = { 100, 400, 1000, 2000, 3000 };
// Corrections while the window settles, so that a window manager that insists is not fought for ever.
constexpr int maximumSettleFits = 4;

} // namespace

void SkinnedWindowController::showWindow()
{
    if (!m_window)
        return;
    // Showing the window as a sheet leaves m_placed false, so the placement still happens when it
    // is first shown on its own.
    if (!m_placed && !m_isSheet) {
        m_placed = true;
        placeOnScreen();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    watchPlacement();
}

void SkinnedWindowController::watchPlacement()
{
    m_settleFits = 0;
    m_seenFrame.reset();
    // m_window is the context object: its deletion cancels the pending looks, and since the
    // destructor deletes the window, the captured `this` stays valid.
    for (const int after : frameChecksMilliseconds)
        QTimer::singleShot(after, m_window, [this] { fitWhileSettling(); });
}

void SkinnedWindowController::fitWhileSettling()
{
    if (!m_window || !m_window->isVisible())
        return;
    // Fitted once it is shown (and has opened its panels), then again only when the window manager framed or
    // moved it since: a size the program or the analyst gives the window meanwhile is theirs.
    const QRect frame = m_window->frameGeometry();
    const QRect client = m_window->geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
        frame.bottom() - client.bottom());
    // The first look after a show always counts as a change. Size is not compared, so dragging the
    // right or bottom edge causes no fit.
    const bool placedByOthers = !m_seenFrame || m_seenFrame->first != margins || m_seenFrame->second != frame.topLeft();
    if (placedByOthers && m_settleFits < maximumSettleFits && WindowPlacement::keepOnScreen(m_window))
        ++m_settleFits;
    // The position is read afresh, because keepOnScreen may have moved the window and the next
    // look would otherwise take that for a move by the window manager.
    m_seenFrame = std::make_pair(margins, m_window->frameGeometry().topLeft());
}

void SkinnedWindowController::showWindowOnMain()
{
    // The controller may be destroyed before the main thread gets to this call; the QPointer is
    // null by then.
    QPointer<SkinnedWindowController> self(this);
    runOnMain([self] {
        if (self && self->m_window)
            self->showWindow();
    });
}

void SkinnedWindowController::closeWindow()
{
    if (!m_window)
        return;
    // A sheet ends without windowShouldClose being asked; close() sends a Close event, where
    // eventFilter does ask it.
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
    m_window->setPalette(palette ? *palette : Appearance::paletteOf(Appearance::shared().skin()));
    m_window->update();
}

void SkinnedWindowController::beginSheet(QWidget* parentWindow, std::function<void(int)> completion)
{
    if (!m_window)
        return;
    // Without a parent the window opens as an ordinary one, and `completion` is dropped without
    // being called.
    if (!parentWindow) {
        m_sheetCompletion = {};
        m_isSheet = false;
        showWindow();
        return;
    }
    m_sheetCompletion = std::move(completion);
    m_isSheet = true;
    // The flags must be passed along: setParent without them would embed the window in its parent
    // as a plain child. It also hides the window, hence the show() below, and modality has to be
    // set before that to take effect.
    m_window->setParent(parentWindow->window(), m_window->windowFlags() | Qt::Sheet);
    m_window->setWindowModality(Qt::WindowModal);
    m_window->show();
    m_window->raise();
    watchPlacement();
}

void SkinnedWindowController::endSheet(int response)
{
    if (!m_window || !m_isSheet)
        return;
    // Cleared first, so a nested endSheet, for instance from a slot on the dialog's finished
    // signal, returns at the check above and the completion runs once.
    m_isSheet = false;
    auto completion = std::move(m_sheetCompletion);
    m_sheetCompletion = {};
    if (auto* dialog = qobject_cast<QDialog*>(m_window.data()))
        dialog->done(response);
    else
        m_window->hide();
    windowWillClose();
    // Called last and from a local copy, so it may begin another sheet on this window without its
    // new completion being overwritten.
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
        // Moves and resizes made while the window is still hidden, such as those of placeOnScreen,
        // are not saved.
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
        // Ignoring the event makes close() leave the window to endSheet, which hides it and
        // delivers the answer.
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
        // restoreGeometry sends Move and Resize events through eventFilter; the flag stops
        // saveFrame from storing a half-restored frame.
        m_restoring = true;
        // False for data Qt cannot read; placeOnScreen then treats the window as never placed.
        m_frameRestored = m_window->restoreGeometry(*geometry);
        m_restoring = false;
    }
}
