/*
 * Assembles the scheme editor's window and routes its toolbar and menu commands to the document,
 * the document's scheme or the canvas. The constructor creates the content, toolbar and menus
 * before it hands the window to the base class, since windowDidLoad() uses all but the menus to
 * restore the stored snap and automation flags. Later toggles change the canvas first, then store
 * its value and update the button. The document is held by a weak pointer, so commands test it
 * when they run, not when they are connected. The inspector segments and the Inspector menu share
 * one numbering and meet in showInspector().
 */
#include "app/ui/HighlightschemeWindowController.h"

#include "app/ui/ApplicationMenus.h"
#include "app/ui/NSToolbarItemToggle.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationName.h"
#include "platform/UndoActionBinding.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeSearchReplace.h"
#include "scheme/ui/HighlightschemeDeviceMenu.h"
#include "scheme/ui/HighlightschemeSearchReplaceController.h"
#include "scheme/ui/HighlightschemeView.h"
#include "scheme/ui/HighlightschemeViewController.h"
#include "scheme/ui/InspectorSettingsViewController.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/ui/TimelineSearchReplaceController.h"
#include "widgets/HelpButton.h"

#include <QAction>
#include <QButtonGroup>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Only a value stored as a real boolean counts. A stored 1 or "true" gives false here, although
// toBool() would convert both to true.
bool schemeEditorFlag(const char* key)
{
    const QVariant value = Preferences::get(key, false);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Names both the toolbar segments and the Inspector menu entries, so the two stay alike. A value
// outside the enum gives an empty title.
QString inspectorTitle(HighlightschemeInspectorType type)
{
    switch (type) {
    case HighlightschemeInspectorType::settings:
        return localized("Settings", "scheme editor inspector");
    case HighlightschemeInspectorType::appearance:
        return localized("Appearance", "scheme editor inspector");
    case HighlightschemeInspectorType::triggers:
        return localized("Triggers", "scheme editor inspector");
    case HighlightschemeInspectorType::alternateStates:
        return localized("Alternate States", "scheme editor inspector");
    case HighlightschemeInspectorType::notifications:
        return localized("Notifications", "scheme editor inspector");
    }
    return {};
}

// Adds nothing to QMainWindow and has no Q_OBJECT, so the meta-object system sees a QMainWindow,
// which is what mainWindow() casts to.
class SchemeEditorWindow : public QMainWindow {
public:
    using QMainWindow::QMainWindow;
};

} // namespace

// The braced values describe this kind of document to the base class and are matched by position:
// extension, save message, file type, closing question and folder key. Their order must not
// change.
HighlightschemeWindowController::HighlightschemeWindowController(HighlightschemeDocument* document, QObject* parent)
    : DocumentWindowController(document,
        { QString::fromLatin1(HighlightschemeDocument::fileExtension),
            localized("Choose where to save the highlight scheme.", "save panel message"),
            localized("Highlight schemes (%@)", "save panel file type"),
            localized("Do you want to save the changes made to the highlight scheme “%@”?",
                "question when an edited highlight scheme closes"),
            QString::fromLatin1(PanelFolderKeys::highlightschemes) },
        QStringLiteral("Highlightscheme Window"), parent)
    , m_document(document)
{
    auto* window = new SchemeEditorWindow;
    window->setObjectName(QStringLiteral("Highlightscheme Window Controller"));
    // Closing only hides the widget, so the toolbar, actions and canvas this controller points to
    // are not destroyed by the close itself.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1300, 800);
    m_content = new HighlightschemeViewController(document, window);
    window->setCentralWidget(m_content);
    buildToolbar(*window);
    buildMenus(*window);
    // Comes after the build steps because windowDidLoad() reaches for the canvas, the toggles and
    // the inspector buttons without creating them.
    setWindow(window);
    HelpButton::placeInCorner(this->window(), QStringLiteral("Make a tagging board"));
}

// Takes the observer out of the shared notification center, which would otherwise keep calling its
// block after this window has gone.
HighlightschemeWindowController::~HighlightschemeWindowController()
{
    NotificationCenter::defaultCenter().removeObserver(m_editNameObserver);
}

// Null when there is no window or when it is not a QMainWindow.
QMainWindow* HighlightschemeWindowController::mainWindow() const
{
    return qobject_cast<QMainWindow*>(window());
}

// Null without a content controller, so callers test the result before they use it.
HighlightschemeView* HighlightschemeWindowController::canvas() const
{
    return m_content ? m_content->highlightschemeView() : nullptr;
}

// Lays out three groups from left to right: the add buttons, the search, toggle and variable
// items, and the inspector selector. The toggles get no state here; windowDidLoad() sets it from
// the canvas.
void HighlightschemeWindowController::buildToolbar(QMainWindow& window)
{
    m_toolbar = window.addToolBar(localized("Highlight scheme", "scheme editor toolbar"));
    m_toolbar->setObjectName(QStringLiteral("highlightschemeToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const std::pair<const char*, HighlightButtonType> kinds[] = {
        { "highlightButton", HighlightButtonType::Highlight },
        { "eventButton", HighlightButtonType::Event },
        { "timedEventButton", HighlightButtonType::TimedEvent },
        { "toggleButton", HighlightButtonType::Toggle },
        { "visualButton", HighlightButtonType::Visual },
    };
    for (const auto& [name, type] : kinds) {
        // The kind's name is translated by itself and then put in place of %@. The temporary UTF-8
        // bytes live until the end of this statement, long enough for the inner call.
        const QString title = localized("Add %@", "scheme editor toolbar, arg = kind of button",
            localized(storedName(type).toUtf8().constData(), "kind of button"));
        QAction* action = m_toolbar->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        // The init capture copies the kind. The loop's name refers to an element of the local
        // array, which no longer exists when the action is triggered.
        connect(action, &QAction::triggered, this, [this, kind = type] { addButton(kind); });
    }
    // An empty expanding widget takes up free width. The three of them share what the items leave
    // over and so keep the groups apart.
    const auto addSpace = [this] {
        auto* space = new QWidget;
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_toolbar->addWidget(space);
    };
    addSpace();
    m_searchReplaceBtn = m_toolbar->addAction(localized("Search", "scheme editor toolbar"));
    m_searchReplaceBtn->setObjectName(QStringLiteral("searchReplace"));
    connect(m_searchReplaceBtn, &QAction::triggered, this, [this] { searchReplace(); });
    // Gives the button its first icon. It reads m_toolbar and m_searchReplaceBtn, so both must be
    // set before this call.
    updateSearchButton();
    // The toolbar is given as parent because adding an existing action to a toolbar does not
    // transfer its ownership. The same holds for the automations toggle below.
    m_btnSnap = new NSToolbarItemToggle(localized("Snap", "scheme editor toolbar"), m_toolbar);
    m_btnSnap->setObjectName(QStringLiteral("snap"));
    m_toolbar->addAction(m_btnSnap);
    connect(m_btnSnap, &QAction::triggered, this, [this] { toggleSnap(); });
    m_btnShowAutomations
        = new NSToolbarItemToggle(localized("Show all automations", "scheme editor toolbar"), m_toolbar);
    m_btnShowAutomations->setObjectName(QStringLiteral("automations"));
    m_toolbar->addAction(m_btnShowAutomations);
    connect(m_btnShowAutomations, &QAction::triggered, this, [this] { toggleShowAutomations(); });
    QAction* variables = m_toolbar->addAction(localized("Variables", "scheme editor toolbar"));
    variables->setObjectName(QStringLiteral("variable"));
    connect(variables, &QAction::triggered, this, [this] { showVariableMenu(); });
    addSpace();

    auto* selector = new QWidget;
    selector->setObjectName(QStringLiteral("inspector"));
    auto* layout = new QHBoxLayout(selector);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_btnInspector = new QButtonGroup(selector);
    // Exclusive, so checking one segment unchecks the one before; showInspector() and the rename
    // observer rely on this and only ever check.
    m_btnInspector->setExclusive(true);
    // Each button's id is the numeric value of its inspector type, which lets the click handler
    // cast the id straight back. The loop ends at notifications, so a type added after it would
    // get no segment until the bound here and the one in buildMenus() are moved.
    for (int index = 0; index <= static_cast<int>(HighlightschemeInspectorType::notifications); ++index) {
        auto* segment = new QToolButton;
        segment->setText(inspectorTitle(static_cast<HighlightschemeInspectorType>(index)));
        segment->setCheckable(true);
        m_btnInspector->addButton(segment, index);
        layout->addWidget(segment);
    }
    m_btnInspector->button(0)->setChecked(true);
    // idClicked comes from clicks and not from setChecked(), so showInspector() can check a
    // segment without being called again.
    connect(m_btnInspector, &QButtonGroup::idClicked, this,
        [this](int id) { showInspector(static_cast<HighlightschemeInspectorType>(id)); });
    m_toolbar->addWidget(selector);
    addSpace();
}

// Actions that need the document or the canvas look it up when triggered and do nothing if it is
// gone, so no action has to be disabled when the document goes away first.
void HighlightschemeWindowController::buildMenus(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(localized("&File", "Menu title"));
    file->setObjectName(QStringLiteral("fileMenu"));
    ApplicationMenus::addFileItems(file);
    file->addSeparator();
    QAction* save = file->addAction(localized("&Save", "Menu item"));
    save->setObjectName(QStringLiteral("saveDocument"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { saveDocument(); });
    QAction* saveAs = file->addAction(localized("Save &As…", "Menu item"));
    saveAs->setObjectName(QStringLiteral("saveDocumentAs"));
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, this, [this] { saveDocumentAs(); });
    QAction* readOnly = file->addAction(localized("Save as Read-Only Copy…", "Menu item"));
    readOnly->setObjectName(QStringLiteral("saveAsReadOnly"));
    connect(readOnly, &QAction::triggered, this, [this] { saveAsReadOnly(); });
    QAction* duplicate = file->addAction(localized("Duplicate", "Menu item"));
    duplicate->setObjectName(QStringLiteral("duplicateDocument"));
    connect(duplicate, &QAction::triggered, this, [this] { duplicateDocument(); });
    QAction* revert = file->addAction(localized("Revert to Saved", "Menu item"));
    revert->setObjectName(QStringLiteral("revertDocumentToSaved"));
    connect(revert, &QAction::triggered, this, [this] { revertDocument(); });
    file->addSeparator();
    QAction* close = file->addAction(localized("&Close", "Menu item"));
    close->setObjectName(QStringLiteral("performClose"));
    close->setShortcut(QKeySequence::Close);
    // Goes through QWidget::close() so that the normal close event is sent, which can still be
    // refused. The explicit this is needed because the parameter named window hides the method.
    connect(close, &QAction::triggered, this, [this] {
        if (QWidget* shown = this->window())
            shown->close();
    });

    QMenu* edit = bar->addMenu(localized("&Edit", "Menu title"));
    edit->setObjectName(QStringLiteral("editMenu"));
    m_undoBinding = ApplicationMenus::addUndoItems(edit, this);
    // Ties Undo and Redo to the document's own undo manager, so they act on this board's steps.
    if (m_document)
        m_undoBinding->setUndoManager(m_document->undoManager());
    edit->addSeparator();
    // Text fields of the inspector take these keys first while they have the focus.
    const auto documentCommand = [this, edit](const QString& title, const char* name, QKeySequence::StandardKey key,
                                     void (HighlightschemeDocument::*command)()) {
        QAction* action = edit->addAction(title);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        // The member pointer is captured by value, so one lambda serves cut, copy and paste. The
        // document is tested at each trigger because the weak pointer may have become null.
        connect(action, &QAction::triggered, this, [this, command] {
            if (m_document)
                (m_document->*command)();
        });
    };
    documentCommand(localized("Cut", "Menu item"), "cut", QKeySequence::Cut, &HighlightschemeDocument::cut);
    documentCommand(localized("Copy", "Menu item"), "copy", QKeySequence::Copy, &HighlightschemeDocument::copy);
    documentCommand(localized("Paste", "Menu item"), "paste", QKeySequence::Paste, &HighlightschemeDocument::paste);
    QAction* selectAll = edit->addAction(localized("Select All", "Menu item"));
    selectAll->setObjectName(QStringLiteral("selectAll"));
    selectAll->setShortcut(QKeySequence::SelectAll);
    connect(selectAll, &QAction::triggered, this, [this] {
        if (!m_document)
            return;
        m_document->highlightscheme()->selectAllButtons();
        // Sent after the selection has changed, so that inspectors reading the board find the new
        // selection. The canvas is repainted separately below.
        m_document->highlightscheme()->postUpdateInspectors();
        if (HighlightschemeView* view = canvas())
            view->update();
    });
    QAction* findReplace = edit->addAction(localized("Find and Replace…", "Menu item"));
    findReplace->setObjectName(QStringLiteral("findReplace"));
    findReplace->setShortcut(QKeySequence::Find);
    connect(findReplace, &QAction::triggered, this, [this] { searchReplace(); });
    QAction* remove = edit->addAction(localized("Delete", "Menu item"));
    remove->setObjectName(QStringLiteral("delete"));
    // Works on the canvas's selection, unlike cut, copy and paste, which are methods of the
    // document. It also has no shortcut set here.
    connect(remove, &QAction::triggered, this, [this] {
        if (HighlightschemeView* view = canvas())
            view->removeSelection();
    });

    QMenu* view = bar->addMenu(localized("&View", "Menu title"));
    view->setObjectName(QStringLiteral("viewMenu"));
    view->addMenu(HighlightschemeDeviceMenu::make(localized("Device Bounds", "Menu item"), view, [this](QAction* item) {
        if (HighlightschemeView* canvas = this->canvas())
            canvas->setDeviceBounds(item);
    }));
    // The device comes from the canvas's device-bounds choice, kept in the settings.
    const std::pair<const char*, bool> fits[]
        = { { "highlightschemeFitWithoutAspect", false }, { "highlightschemeFitWithAspect", true } };
    // Both entries call the same document method and differ only in the flag: false for the plain
    // fit, true to keep the aspect ratio. The flag is copied into the lambda because the array is
    // local.
    for (const auto& [name, keepAspect] : fits) {
        QAction* fit
            = view->addAction(keepAspect ? localized("Fit to Device Bounds Keeping the Aspect Ratio", "Menu item")
                                         : localized("Fit to Device Bounds", "Menu item"));
        fit->setObjectName(QString::fromLatin1(name));
        connect(fit, &QAction::triggered, this, [this, aspect = keepAspect] {
            if (m_document)
                m_document->fitToDeviceBounds(aspect);
        });
    }
    view->addSeparator();
    m_inspectorMenu = view->addMenu(localized("Inspector", "Menu item"));
    m_inspectorMenu->setObjectName(QStringLiteral("inspectorMenu"));
    // Runs over the same range as the toolbar's segments, so every entry has a segment that
    // showInspector() can check.
    for (int index = 0; index <= static_cast<int>(HighlightschemeInspectorType::notifications); ++index) {
        const auto type = static_cast<HighlightschemeInspectorType>(index);
        QAction* entry = m_inspectorMenu->addAction(inspectorTitle(type));
        connect(entry, &QAction::triggered, this, [this, type] { showInspector(type); });
    }
    ApplicationMenus::addHelpMenu(bar);
}

// Brings the canvas and the toggle buttons to the stored settings before the base class continues.
// Without a canvas the settings are skipped, but the observer is still registered and the base
// class still called.
void HighlightschemeWindowController::windowDidLoad()
{
    QPointer<HighlightschemeWindowController> self(this);
    // Registered without a particular sender, so the block compares the sender with this
    // document's scheme itself. With two editors open, a rename request from one board leaves the
    // other window's selector alone. The weak self pointer makes a late call harmless.
    m_editNameObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::inspectorEditName), nullptr, [self](const Notification& notification) {
            if (!self || !self->m_document || notification.object != self->m_document->highlightscheme().get())
                return;
            if (QAbstractButton* settings = self->m_btnInspector->button(0))
                settings->setChecked(true);
        });
    if (HighlightschemeView* view = canvas()) {
        view->setShowAllAutomations(
            schemeEditorFlag(PreferenceIdentifier::Highlight::HighlightschemeShowAllAutomations));
        view->refresh(false);
        // The button takes its state from the canvas and not from the setting, so it shows what
        // the canvas really uses. Snap below is handled the same way.
        m_btnShowAutomations->setState(view->showAllAutomations());
        m_btnShowAutomations->updateImage();
        view->setSnap(schemeEditorFlag(PreferenceIdentifier::Highlight::HighlightschemeSnap));
        view->refresh(false);
        m_btnSnap->setState(view->snap());
        m_btnSnap->updateImage();
        view->restoreDeviceBounds();
    }
    DocumentWindowController::windowDidLoad();
}

// The canvas holds the current value, and the setting and the button are copied from it after the
// change. If it was off, the canvas turns on, true is stored, and the next window starts with it
// on. Without a canvas nothing is stored.
void HighlightschemeWindowController::toggleShowAutomations()
{
    HighlightschemeView* view = canvas();
    if (!view)
        return;
    view->setShowAllAutomations(!view->showAllAutomations());
    view->refresh(false);
    Preferences::set(PreferenceIdentifier::Highlight::HighlightschemeShowAllAutomations, view->showAllAutomations());
    m_btnShowAutomations->setState(view->showAllAutomations());
    m_btnShowAutomations->updateImage();
}

// Follows the same order as toggleShowAutomations(): canvas, setting, button. Keeping the order
// matters because the last two read the value back from the canvas.
void HighlightschemeWindowController::toggleSnap()
{
    HighlightschemeView* view = canvas();
    if (!view)
        return;
    view->setSnap(!view->snap());
    view->refresh(false);
    Preferences::set(PreferenceIdentifier::Highlight::HighlightschemeSnap, view->snap());
    m_btnSnap->setState(view->snap());
    m_btnSnap->updateImage();
}

void HighlightschemeWindowController::addButton(HighlightButtonType type)
{
    if (!m_document)
        return;
    // The name and the position are passed empty, since a toolbar click supplies neither; only the
    // kind comes from the button pressed.
    m_document->highlightscheme()->addNewButton(QStringLiteral("add button"), type, QString(), QPointF(), true);
}

// After a click on the toolbar the segment is already checked; the first step is there for calls
// from the menu or from code. Checking happens even without a content controller.
void HighlightschemeWindowController::showInspector(HighlightschemeInspectorType type)
{
    if (QAbstractButton* segment = m_btnInspector->button(static_cast<int>(type)))
        segment->setChecked(true);
    if (m_content)
        m_content->showInspector(type);
}

HighlightschemeSearchReplaceController* HighlightschemeWindowController::searchReplaceHover() const
{
    return m_searchReplaceHover.data();
}

void HighlightschemeWindowController::searchReplace()
{
    // A panel that is still around is removed first, so at most one is tracked. Its deletion waits
    // for the event loop, and by then m_searchReplaceHover points to the new panel and is not
    // cleared by it.
    if (m_searchReplaceHover)
        m_searchReplaceHover->deleteLater();
    // A popup: it closes when the analyst clicks elsewhere; the search goes on in the board.
    auto* panel = new HighlightschemeSearchReplaceController(m_document, window());
    // The popup flag makes the panel a top-level window although it has a parent, which is why it
    // is placed in global coordinates below.
    panel->setWindowFlags(Qt::Popup);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Lets the toolbar icon follow the search as it starts or stops in the panel. Qt drops the
    // connection when the panel is deleted.
    connect(panel, &HighlightschemeSearchReplaceController::searchStateChanged, this,
        &HighlightschemeWindowController::updateSearchButton);
    m_searchReplaceHover = panel;
    panel->adjustSize();
    // There may be no button widget for the action; the panel then hangs from the window's lower
    // left corner instead.
    QWidget* anchor = m_toolbar->widgetForAction(m_searchReplaceBtn);
    if (!anchor)
        anchor = window();
    // Puts the panel's top left corner at the anchor's bottom left. A button at global (400, 100)
    // with a height of 50 places it at (400, 150).
    panel->move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    panel->show();
    panel->searchField()->setFocus();
}

void HighlightschemeWindowController::updateSearchButton()
{
    const auto scheme = m_document ? m_document->highlightscheme() : nullptr;
    // A missing document, scheme or search object each counts as not searching, so the plain icon
    // is shown.
    const bool searching = scheme && scheme->searchReplace() && scheme->searchReplace()->searching();
    // Passes the toolbar's own text color, so the icon matches the labels in light and dark
    // palettes.
    m_searchReplaceBtn->setIcon(
        TimelineSearchReplaceController::searchIcon(searching, m_toolbar->palette().color(QPalette::ButtonText)));
    // Exposes the same state as a dynamic property, which can be read without comparing icons.
    m_searchReplaceBtn->setProperty("searching", searching);
}

void HighlightschemeWindowController::showVariableMenu()
{
    InspectorSettingsViewController* inspector = m_content ? m_content->settingsInspector() : nullptr;
    if (!inspector)
        return;
    QMenu* menu = inspector->makeVariableMenu();
    // Each call makes a new menu, and popup() returns at once while the menu is still open. It
    // therefore has to delete itself on closing, or one would pile up per click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(QCursor::pos());
}

void HighlightschemeWindowController::saveAsReadOnly()
{
    if (!m_document)
        return;
    const QString suffix = QStringLiteral(".") + QString::fromLatin1(HighlightschemeDocument::fileExtension);
    // A document that was never saved has no file and so no folder; the proposal is then the bare
    // file name. Otherwise the copy is proposed next to the original, for example in /boards for a
    // file kept there.
    const QString folder
        = m_document->fileUrl().isEmpty() ? QString() : QFileInfo(m_document->fileUrl()).absolutePath();
    QString proposed = m_document->readOnlyCopyName() + suffix;
    if (!folder.isEmpty())
        proposed = QDir(folder).filePath(proposed);
    askForPath(localized("Select the location to save the read only version of this highlight scheme. WARNING! It's "
                         "not possible to revert a read only version to an editable version",
                   "highlight scheme document"),
        proposed, [this](const QString& path) {
            // An empty path ends the command without writing. The document is tested again because
            // it may have gone between the question and the answer.
            if (path.isEmpty() || !m_document)
                return;
            // A returned error is shown on this window; no value means the copy was written, and
            // nothing more is said.
            if (const auto error = m_document->saveReadOnlyCopy(path))
                Functions::showMessage(error->localizedDescription(), AlertStyle::critical, window());
        });
}

// The outcome goes to showRevertResult(), which this class inherits; nothing happens without a
// document.
void HighlightschemeWindowController::revertDocument()
{
    if (m_document)
        showRevertResult(m_document->revert());
}

// Hands the result of duplicate() on to the inherited showDuplicate() and leaves this window's own
// document in place.
void HighlightschemeWindowController::duplicateDocument()
{
    if (m_document)
        showDuplicate(m_document->duplicate());
}
