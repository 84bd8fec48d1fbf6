#pragma once

#include "app/ui/DocumentWindowController.h"
#include "platform/NotificationCenter.h"
#include "reports/ReportDocument.h"

#include <QPointer>

#include <memory>

class Document;
class NSToolbarItemToggle;
class QAction;
class QComboBox;
class QMainWindow;
class QMenu;
class QToolBar;
class ReportSearchReplaceController;
class ReportTimeline;
class ReportView;
class ReportViewController;
class UndoActionBinding;

// The window in which one report document is designed, with the document's File, Edit and View commands and its
// toolbar: the data-set pop-up over the open projects and stand-alone playlists, the item tools (a label, the
// charts and shapes menus, an image, a variable selector), the variables menu, the snap toggle (kept in "ReportSnap"
// for every designer window) and the inspector toggle. It holds no report state: every command works on the document
// or on the content view controller.
class ReportWindowController : public DocumentWindowController {
    Q_OBJECT
public:
    explicit ReportWindowController(ReportDocument* document, QObject* parent = nullptr);
    ~ReportWindowController() override;

    ReportDocument* document() const { return m_document.data(); }
    ReportViewController* contentViewController() const { return m_content; }
    QMainWindow* mainWindow() const;

    // Asks for a place and writes the enciphered copy there; a failure is shown on the window.
    void saveAsReadOnly();
    // Reads the file again, dropping the edits; a failure is shown and the report stays empty and unsaved.
    void revertDocument();
    // Opens an untitled copy of the saved file; without a file it says so.
    void duplicateDocument();

    // --- the toolbar (ReportWindowToolbar.cpp)
    QToolBar* toolbar() const { return m_toolbar; }
    QComboBox* dataSetPopUp() const { return m_selectTimeline; }
    NSToolbarItemToggle* snapToggle() const { return m_snapButton; }
    QAction* inspectorAction() const { return m_inspectorAction; }
    QAction* addLabelAction() const { return m_addLabelAction; }
    QAction* variablesAction() const { return m_variablesAction; }
    QAction* chartsAction() const { return m_chartsAction; }
    QAction* shapesAction() const { return m_shapesAction; }
    QAction* imageAction() const { return m_imageAction; }
    QAction* variableSelectorAction() const { return m_variableSelectorAction; }
    // The magnifying glass, orange while the report is searched (its "searching" property says so too).
    QAction* searchReplaceBtn() const { return m_searchReplaceBtn; }
    // Opens a new find and replace panel in a popup at the search button (Edit > Find and Replace… too).
    void searchReplace();
    ReportSearchReplaceController* searchReplaceHover() const;
    // The toolbar's pop-up menus, made anew each time and shown at the pointer: Pie, Bar and Horizontal bar; the
    // seven shapes. An entry adds its item at the first free place.
    QMenu* makeChartsMenu();
    QMenu* makeShapesMenu();
    // The toolbar's variables menu: "Show all used variables" opens the document's variables window, then the
    // report's variables by name in the locale's order, each inserted by variablesUse.
    QMenu* makeVariablesMenu();
    // Into the inspector field being edited: "[name]" into a label's or image's text, the name into a variable
    // selector's name field; nothing otherwise.
    void variablesUse(const QString& name);
    // "Select a dataset...", "Open a dataset...", then the display name of every open project and stand-alone
    // playlist in the document controller's order. The choice is not restored; the report keeps its data set.
    void rebuildDataSetMenu();
    // Applies the pop-up's current entry: none, the open panel, or the open document of that name (a project
    // before a playlist of the same name; none when it has closed meanwhile).
    void selectTimeline();
    // Chooses the entry of that title and applies it: a report made from a project starts with its data.
    void selectDataSet(const QString& title);
    void toggleSnap();
    // Hidden: shown; shown with a width: hidden; shown without width: left shown. Shown narrower than 100: widened
    // to the last 350 points of the split view.
    void toggleInspector();
    // A plain label at the first free spot, selected alone ("add item").
    void addDefaultLabel();
    // The end of an open from "Open a dataset...": a project or playlist becomes the data set and its entry the
    // choice, added at the end unless the pop-up has it; other kinds change nothing.
    void openedDataSet(const std::shared_ptr<Document>& document, bool alreadyOpen);
    // The data set over a project's current timeline (none without one) or a stand-alone playlist; none for other
    // documents.
    static std::shared_ptr<ReportTimeline> dataSetFor(Document* document);

protected:
    void windowDidLoad() override;

private:
    void buildMenus(QMainWindow& window);
    void buildToolbar(QMainWindow& window);
    void buildItemTools();
    // The menu pops up at the pointer and goes when it closes.
    void popUp(QMenu* menu);
    ReportView* canvas() const;
    void showOpenPanel();
    void applyDataSet(std::shared_ptr<ReportTimeline> dataSet);
    void buildSearchButton();
    void updateSearchButton();

    QPointer<ReportDocument> m_document;
    ReportViewController* m_content = nullptr;
    UndoActionBinding* m_undoBinding = nullptr;
    QToolBar* m_toolbar = nullptr;
    QComboBox* m_selectTimeline = nullptr;
    NSToolbarItemToggle* m_snapButton = nullptr;
    QAction* m_inspectorAction = nullptr;
    QAction* m_addLabelAction = nullptr;
    QAction* m_variablesAction = nullptr;
    QAction* m_chartsAction = nullptr;
    QAction* m_shapesAction = nullptr;
    QAction* m_imageAction = nullptr;
    QAction* m_variableSelectorAction = nullptr;
    ObserverToken m_openDocumentsObserver;
    QAction* m_searchReplaceBtn = nullptr;
    QPointer<ReportSearchReplaceController> m_searchReplaceHover;
    ObserverToken m_searchRedrawObserver;
};
