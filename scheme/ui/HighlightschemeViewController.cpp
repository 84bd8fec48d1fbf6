/*
 * Builds the editor window's layout and routes change signals to the canvas and to whichever
 * inspector is showing. The constructor creates the canvas, a stack of blank inspector pages and a
 * hidden loading overlay; showInspector() later swaps a blank page for the real inspector.
 * Observers exist only between viewDidAppear() and viewDidDisappear() or destruction, and each
 * callback holds a QPointer to the controller. The board is looked up through the document on each
 * use, and the board being observed is remembered separately so that its observer can be removed
 * again.
 */
#include "scheme/ui/HighlightschemeViewController.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/HighlightschemeView.h"
#include "scheme/ui/InspectorAlternateStatesViewController.h"
#include "scheme/ui/InspectorAppearanceViewController.h"
#include "scheme/ui/InspectorAutomationViewController.h"
#include "scheme/ui/InspectorNotificationsViewController.h"
#include "scheme/ui/InspectorSettingsViewController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Each inspector is made on first use; until then its slot is an empty page.
QWidget* emptyInspectorPage(HighlightschemeInspectorType type)
{
    auto* page = new QWidget;
    // The enum value ends the name, so value 0 gives "inspector0". The name belongs to the blank
    // page and goes away with it when a real inspector takes the slot.
    page->setObjectName(QStringLiteral("inspector%1").arg(static_cast<int>(type)));
    return page;
}

} // namespace

// Everything built here has a Qt parent or gets one from the layout, scroll area or stack it is
// added to, so the destructor deletes no widgets.
HighlightschemeViewController::HighlightschemeViewController(HighlightschemeDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("HighlightschemeViewController"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("mainViewSplit"));
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    m_scrollView = new QScrollArea(split);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    // The scroll area must leave the canvas size alone, because updateFrameSize() sets it from the
    // buttons and the viewport.
    m_scrollView->setWidgetResizable(false);
    m_canvas = new HighlightschemeView;
    m_canvas->setDocument(document);
    m_scrollView->setWidget(m_canvas);
    // A starting size; updateFrameSize() only grows the canvas, so it does not bring it below 600
    // by 400.
    m_canvas->resize(600, 400);

    m_inspectorScrollView = new QScrollArea(split);
    m_inspectorScrollView->setObjectName(QStringLiteral("inspectorScrollView"));
    m_inspectorScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inspectorScrollView->setWidgetResizable(true);
    // A floor for the column while the pages are blank; showInspector() raises it when an
    // inspector needs more.
    m_inspectorScrollView->setMinimumWidth(240);
    m_inspectorView = new QStackedWidget;
    m_inspectorView->setObjectName(QStringLiteral("inspectorView"));
    // One page per enum value from 0 up to notifications. showInspector() uses the enum value as
    // the page index, so a type numbered above notifications would have no page.
    for (int index = 0; index <= static_cast<int>(HighlightschemeInspectorType::notifications); ++index)
        m_inspectorView->addWidget(emptyInspectorPage(static_cast<HighlightschemeInspectorType>(index)));
    m_inspectorScrollView->setWidget(m_inspectorView);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);

    // The overlay is a child of the controller and sits in no layout, so that it can cover canvas
    // and inspectors together. resizeEvent() therefore has to set its geometry.
    m_loadingView = new QWidget(this);
    m_loadingView->setObjectName(QStringLiteral("loadingView"));
    m_loadingView->setAutoFillBackground(true);
    auto* loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->addStretch();
    auto* loadingLabel = new QLabel(localized("Loading highlight scheme…", "loading overlay of the scheme editor"));
    loadingLabel->setAlignment(Qt::AlignCenter);
    loadingLayout->addWidget(loadingLabel);
    m_loadingProgress = new QProgressBar;
    m_loadingProgress->setObjectName(QStringLiteral("loadingProgress"));
    m_loadingProgress->setRange(0, 100);
    m_loadingProgress->setMaximumWidth(300);
    loadingLayout->addWidget(m_loadingProgress, 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    m_loadingView->hide();
}

HighlightschemeViewController::~HighlightschemeViewController()
{
    // Without this, the callbacks would stay registered after the controller is gone, although
    // their null QPointer would make them do nothing.
    removeObservers();
}

std::shared_ptr<Highlightscheme> HighlightschemeViewController::highlightscheme() const
{
    // m_document is a QPointer and turns null when the document is deleted, so callers must handle
    // a null board.
    return m_document ? m_document->highlightscheme() : nullptr;
}

void HighlightschemeViewController::viewDidLoad()
{
    showInspector(HighlightschemeInspectorType::settings);
}

void HighlightschemeViewController::viewDidAppear()
{
    // Board changes made while the view was hidden reached no observer, so the canvas is brought
    // up to date here.
    m_canvas->refresh(true);
    addObservers();
}

void HighlightschemeViewController::viewDidDisappear()
{
    removeObservers();
}

void HighlightschemeViewController::resizeEvent(QResizeEvent* event)
{
    QorlViewController::resizeEvent(event);
    m_loadingView->setGeometry(rect());
    m_canvas->updateFrameSize();
}

void HighlightschemeViewController::addObservers()
{
    // A second call while registered would add every callback twice and overwrite the token needed
    // to remove the first.
    if (m_hasObservers)
        return;
    auto scheme = highlightscheme();
    // With no board the flag stays false, so a later call can still register.
    if (!scheme)
        return;
    m_hasObservers = true;
    m_observedScheme = scheme;
    QPointer<HighlightschemeViewController> self(this);
    m_changeCounterToken = scheme->addChangeCounterObserver([self](std::int64_t) {
        if (self)
            self->m_canvas->highlightschemeDidChange();
    });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The address is only compared, never dereferenced, so the callbacks do not keep the board
    // alive.
    const void* board = scheme.get();
    m_notificationObservers.push_back(center.addObserver(
        QString::fromLatin1(NotificationName::inspectorEditName), nullptr, [self](const Notification& notification) {
            if (self)
                self->changeInspectorToSettings(notification);
        }));
    m_notificationObservers.push_back(center.addObserver(QString::fromLatin1(NotificationName::updateHighlightEditView),
        nullptr, [self, board](const Notification& notification) {
            // The sender must be the board observed at registration and also still the document's
            // current one; once the document holds another board, notices from the old one are
            // dropped.
            if (self && notification.object == board && self->highlightscheme().get() == board)
                self->m_canvas->update();
        }));
    m_notificationObservers.push_back(center.addObserver(QString::fromLatin1(NotificationName::updateInspectors),
        nullptr, [self, board](const Notification& notification) {
            if (self && notification.object == board && self->highlightscheme().get() == board)
                self->refreshVisibleInspector();
        }));
    // Undo and redo notices are tied to this document's undo manager at registration, so their
    // callback needs no board check.
    const void* undo = m_document ? static_cast<const void*>(m_document->undoManager()) : nullptr;
    for (const QString& name : { UndoManager::didUndoChangeNotification, UndoManager::didRedoChangeNotification }) {
        m_notificationObservers.push_back(center.addObserver(name, undo, [self](const Notification&) {
            if (self)
                self->refreshVisibleInspector();
        }));
    }
}

void HighlightschemeViewController::removeObservers()
{
    // The board is held weakly and may already be gone, in which case there is nothing to
    // unregister from. Clearing the pointer, flag and list makes repeated calls harmless, as when
    // the destructor runs after viewDidDisappear().
    if (auto scheme = m_observedScheme.lock())
        scheme->removeChangeCounterObserver(m_changeCounterToken);
    m_observedScheme.reset();
    m_hasObservers = false;
    for (ObserverToken token : m_notificationObservers)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_notificationObservers.clear();
}

void HighlightschemeViewController::showInspector(HighlightschemeInspectorType type)
{
    // Made on first use, in the slot of its segment.
    const auto place = [this, type](QorlViewController* inspector) {
        const int index = static_cast<int>(type);
        QWidget* placeholder = m_inspectorView->widget(index);
        // Inserting first pushes the blank page to index + 1, and removing it moves the later
        // pages back. For index 2, the blank page goes to 3 and is taken out, so old page 3 is at
        // 3 again and indexes still match the enum.
        m_inspectorView->insertWidget(index, inspector);
        m_inspectorView->removeWidget(placeholder);
        // removeWidget() only takes the page out of the stack and does not delete it.
        placeholder->deleteLater();
        inspector->loadViewIfNeeded();
        // The column is never narrower than the widest inspector: nothing of it is cut off.
        const int width = inspector->minimumSizeHint().width()
            + m_inspectorScrollView->verticalScrollBar()->sizeHint().width() + 2 * m_inspectorScrollView->frameWidth();
        // The width only grows: with a minimum of 240, an inspector needing 267 raises it to 267,
        // and a later one needing 217 leaves it there.
        m_inspectorScrollView->setMinimumWidth(std::max(m_inspectorScrollView->minimumWidth(), width));
    };
    if (type == HighlightschemeInspectorType::settings && !m_settingsInspector) {
        m_settingsInspector = new InspectorSettingsViewController(m_document);
        place(m_settingsInspector);
    } else if (type == HighlightschemeInspectorType::appearance && !m_appearanceInspector) {
        m_appearanceInspector = new InspectorAppearanceViewController(m_document);
        place(m_appearanceInspector);
    } else if (type == HighlightschemeInspectorType::notifications && !m_notificationsInspector) {
        m_notificationsInspector = new InspectorNotificationsViewController(m_document);
        place(m_notificationsInspector);
    } else if (type == HighlightschemeInspectorType::triggers && !m_automationInspector) {
        m_automationInspector = new InspectorAutomationViewController(m_document);
        place(m_automationInspector);
    } else if (type == HighlightschemeInspectorType::alternateStates && !m_alternateStatesInspector) {
        m_alternateStatesInspector = new InspectorAlternateStatesViewController(m_document);
        place(m_alternateStatesInspector);
    }
    m_inspectorView->setCurrentIndex(static_cast<int>(type));
    // Must be set before the refresh, which picks the inspector by this value.
    m_currentVisibleInspector = type;
    refreshVisibleInspector();
}

void HighlightschemeViewController::refreshVisibleInspector()
{
    switch (m_currentVisibleInspector) {
    case HighlightschemeInspectorType::settings:
        // Settings is the initial type before any inspector exists, so a refresh may find a null
        // pointer; the signal below is emitted even then.
        if (m_settingsInspector)
            m_settingsInspector->update();
        break;
    case HighlightschemeInspectorType::appearance:
        if (m_appearanceInspector)
            m_appearanceInspector->update();
        break;
    case HighlightschemeInspectorType::notifications:
        if (m_notificationsInspector)
            m_notificationsInspector->update();
        break;
    case HighlightschemeInspectorType::triggers:
        if (m_automationInspector)
            m_automationInspector->update();
        break;
    case HighlightschemeInspectorType::alternateStates:
        if (m_alternateStatesInspector)
            m_alternateStatesInspector->update();
        break;
    }
    emit inspectorRefreshed(m_currentVisibleInspector);
}

void HighlightschemeViewController::changeInspectorToSettings(const Notification& notification)
{
    auto scheme = highlightscheme();
    // The observer was registered without a sender filter, so requests from other boards arrive
    // here and are turned away.
    if (!scheme || notification.object != scheme.get())
        return;
    showInspector(HighlightschemeInspectorType::settings);
}

void HighlightschemeViewController::showLoadingState(bool showing, double percent)
{
    // The cast drops the fraction, so 42.9 shows as 42. QProgressBar ignores values outside its
    // range of 0 to 100 and keeps the previous one.
    m_loadingProgress->setValue(static_cast<int>(percent));
    m_loadingView->setVisible(showing);
    m_scrollView->setVisible(!showing);
    if (showing)
        m_loadingView->raise();
}
