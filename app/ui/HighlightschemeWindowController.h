#pragma once

#include "app/ui/DocumentWindowController.h"
#include "platform/NotificationCenter.h"
#include "scheme/HighlightButtonType.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeInspectorType.h"

#include <QPointer>

#include <functional>

class HighlightschemeSearchReplaceController;
class HighlightschemeView;
class HighlightschemeViewController;
class NSToolbarItemToggle;
class QAction;
class QButtonGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class UndoActionBinding;

// The window in which one scheme document is designed: the toolbar with the five add-button items, the snap and
// show-all-automations toggles (kept in the settings "HighlightschemeSnap" and
// "HighlightschemeShowAllAutomations" for the next window), the inspector selector and its menu, and the
// document's File and Edit commands. It holds no board state: every action works on the document's board or on
// the content view controller's canvas.
class HighlightschemeWindowController : public DocumentWindowController {
    Q_OBJECT
public:
    explicit HighlightschemeWindowController(HighlightschemeDocument* document, QObject* parent = nullptr);
    ~HighlightschemeWindowController() override;

    HighlightschemeDocument* document() const { return m_document.data(); }
    HighlightschemeViewController* contentViewController() const { return m_content; }
    HighlightschemeView* canvas() const;
    QMainWindow* mainWindow() const;
    QToolBar* toolbar() const { return m_toolbar; }
    NSToolbarItemToggle* btnSnap() const { return m_btnSnap; }
    NSToolbarItemToggle* btnShowAutomations() const { return m_btnShowAutomations; }
    QButtonGroup* btnInspector() const { return m_btnInspector; }
    QMenu* inspectorMenu() const { return m_inspectorMenu; }
    QAction* searchReplaceBtn() const { return m_searchReplaceBtn; }
    // The search-and-replace panel opened last, while it is open.
    HighlightschemeSearchReplaceController* searchReplaceHover() const;

    void toggleShowAutomations();
    void toggleSnap();
    // Adds one selected button of the kind at the first free place, one "add button" step.
    void addButton(HighlightButtonType type);
    void showInspector(HighlightschemeInspectorType type);
    // Opens a new search-and-replace panel under the search button.
    void searchReplace();
    // The search button's magnifying glass, orange while the board's search runs.
    void updateSearchButton();

    // Pops up the name field's variable menu at the pointer (the toolbar's "variable" item).
    void showVariableMenu();
    // Asks for a place and writes the enciphered copy there; the document keeps its own file and state.
    void saveAsReadOnly();
    // Reads the file again; an error is shown.
    void revertDocument();
    // Opens an untitled copy of the file in a window of its own; an error is shown.
    void duplicateDocument();

protected:
    void windowDidLoad() override;

private:
    void buildToolbar(QMainWindow& window);
    void buildMenus(QMainWindow& window);

    QPointer<HighlightschemeDocument> m_document;
    HighlightschemeViewController* m_content = nullptr;
    QToolBar* m_toolbar = nullptr;
    // Owned by the window.
    NSToolbarItemToggle* m_btnShowAutomations = nullptr;
    NSToolbarItemToggle* m_btnSnap = nullptr;
    QButtonGroup* m_btnInspector = nullptr;
    QMenu* m_inspectorMenu = nullptr;
    QAction* m_searchReplaceBtn = nullptr;
    QPointer<HighlightschemeSearchReplaceController> m_searchReplaceHover;
    UndoActionBinding* m_undoBinding = nullptr;
    ObserverToken m_editNameObserver;
};
