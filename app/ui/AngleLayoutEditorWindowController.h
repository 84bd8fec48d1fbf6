#pragma once

#include "services/AngleLayoutPreset.h"
#include "widgets/SkinnedWindowController.h"

#include <QString>

#include <functional>
#include <optional>

class AngleLayoutEditorView;
class QComboBox;
class QLabel;
class QToolButton;

// The application's one angle layout editor: a pop-up of the stored angle layouts, the canvas that edits the chosen
// one, and the commands that make, rename, remove, colour, give a hot key to, export and import layouts and add
// tiles. Edits go into the local database as they are made; closing the window asks for its save and tells the
// projects that the layouts changed, so that they offer them. Main thread.
class AngleLayoutEditorWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit AngleLayoutEditorWindowController(QObject* parent = nullptr);
    ~AngleLayoutEditorWindowController() override;

    AngleLayoutEditorView* canvas() const { return m_canvas; }
    QComboBox* layoutPopUp() const { return m_loadLayout; }

    // Loads the layouts when the window appears after a close (or for the first time), then shows it.
    void showWindow() override;

    // Adds a tile to the current layout; without one, asks for a new layout first.
    void addAngle();
    // Asks, then deletes the current layout.
    void removeLayout();
    // Makes the layout at `index` of the pop-up current; out of range leaves none.
    void loadLayout(int index);
    // Without a name asks for one; with one makes the layout, then runs `then`.
    void newLayout(const std::optional<QString>& name, std::function<void()> then = {});
    // The answer to the new-name prompt: refused names ask again.
    void promptForLayoutName(const std::optional<QString>& name, std::function<void()> then);
    // Writes the current layout to a file chosen in a save panel.
    void exportLayout();
    // Reads a layout file and adds it as a new layout, its title made unique.
    void importLayout(const QString& path);
    // An open panel for a layout file, then importLayout.
    void chooseImportFile();
    // Without a name asks for one; with one renames the current layout.
    void editName(const std::optional<QString>& name = std::nullopt);
    void editColor();
    void editHotkey();

protected:
    void windowWillClose() override;

private:
    QToolButton* addCommand(const QString& name, const QString& title, std::function<void()> command);
    void setUp();
    void askNewLayoutName(std::function<void()> then);
    void askNewName(const QString& current);
    void showDuplicateName(const QString& name);
    // Adds an item for the layout to the pop-up and the layout to the list, and makes it current.
    void appendLayout(AngleLayoutPreset preset);
    // Writes the current layout into the database (not saved).
    void storeCurrent();
    void showCurrent();
    void updateCommands();
    QWidget* sheetWindow() const;

    bool m_didSetUp = false;
    QWidget* m_content = nullptr;
    QComboBox* m_loadLayout = nullptr;
    QLabel* m_hotkeyLabel = nullptr;
    QLabel* m_colorImage = nullptr;
    AngleLayoutEditorView* m_canvas = nullptr;
    QList<QToolButton*> m_layoutCommands;
};
