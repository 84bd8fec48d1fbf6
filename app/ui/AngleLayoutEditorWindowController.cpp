/*
 * Edits the stored angle layouts in one reusable window. setUp fetches them into the canvas's list
 * and fills the pop-up in the same order, so one index serves both, and every method that adds or
 * removes a layout must change the two together. Commands work on the canvas's current layout, and
 * storeCurrent passes each edit to the database. Prompts, sheets and file panels answer later, so
 * their callbacks hold a QPointer to the controller and, where they need a certain layout, its id.
 * Closing updates every layout, then saves and posts the change notifications.
 */
#include "app/ui/AngleLayoutEditorWindowController.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/AngleLayoutFile.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/PanelFolderKeys.h"
#include "video/ui/AngleLayoutEditorView.h"
#include "widgets/HelpButton.h"
#include "widgets/HotKeyField.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/PanelFolder.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedAlerts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const char* const angleLayoutWindowComment = "angle layout editor window";

QString angleLayoutFileFilter()
{
    return localized("Angle layouts (%@)", "angle layout file type",
        QStringLiteral("*.%1").arg(QLatin1String(AngleLayoutFile::fileExtension)));
}

// Checks the pop-up's texts rather than the canvas's list. The comparison is case-sensitive, so
// "Wide" and "wide" count as two titles.
bool angleLayoutTitleTaken(const QComboBox& popUp, const QString& title)
{
    for (int index = 0; index < popUp.count(); ++index) {
        if (popUp.itemText(index) == title)
            return true;
    }
    return false;
}

// The file's title, or "<title> [n]" with the first n from 1 that no layout carries yet.
QString angleLayoutUniqueTitle(const QComboBox& popUp, const QString& title)
{
    if (!angleLayoutTitleTaken(popUp, title))
        return title;
    // With "Wide" and "Wide [1]" in the pop-up, importing another "Wide" gives "Wide [2]". The
    // loop ends because the pop-up holds a finite number of titles.
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 [%2]").arg(title).arg(n);
        if (!angleLayoutTitleTaken(popUp, candidate))
            return candidate;
    }
}

} // namespace

AngleLayoutEditorWindowController::AngleLayoutEditorWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("AngleLayoutEditor"), parent)
{
    setObjectName(QString::fromLatin1(InterfaceIdentifier::Storyboard::angleLayoutEditor));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("angleLayoutEditorWindow"));
    m_content->setWindowTitle(localized("Angle Layout Editor", angleLayoutWindowComment));
    // The controller outlives a close and shows the same widgets again, so closing must not delete
    // them.
    m_content->setAttribute(Qt::WA_DeleteOnClose, false);
    m_content->resize(900, 620);
    auto* layout = new QVBoxLayout(m_content);

    auto* commands = new QHBoxLayout;
    m_loadLayout = new QComboBox;
    m_loadLayout->setObjectName(QStringLiteral("loadLayout"));
    m_loadLayout->setMinimumWidth(200);
    // activated fires for the user's choice only. The setCurrentIndex calls in setUp, appendLayout
    // and removeLayout therefore do not reach loadLayout through this connection.
    connect(m_loadLayout, qOverload<int>(&QComboBox::activated), this, &AngleLayoutEditorWindowController::loadLayout);
    commands->addWidget(m_loadLayout);
    commands->addWidget(addCommand(QStringLiteral("newLayout"), localized("New…", angleLayoutWindowComment),
        [this] { askNewLayoutName({}); }));
    // editName takes an optional name, so its pointer does not fit the command type. Its entry
    // holds nullptr, and the loop below turns that into a call without a name, which opens the
    // prompt.
    const struct {
        const char* name;
        const char* title;
        void (AngleLayoutEditorWindowController::*command)();
    } layoutCommands[] = {
        { "editName", "Rename…", nullptr },
        { "removeLayout", "Remove", &AngleLayoutEditorWindowController::removeLayout },
        { "color", "Colour…", &AngleLayoutEditorWindowController::editColor },
        { "hotkey", "Hot Key…", &AngleLayoutEditorWindowController::editHotkey },
        { "exportLayout", "Export…", &AngleLayoutEditorWindowController::exportLayout },
    };
    for (const auto& entry : layoutCommands) {
        // Copied out of the local table, which is gone when the constructor returns, while the
        // lambda lives as long as its button.
        const auto command = entry.command;
        QToolButton* button = addCommand(QLatin1String(entry.name), localized(entry.title, angleLayoutWindowComment),
            command ? std::function<void()>([this, command] { (this->*command)(); })
                    : std::function<void()>([this] { editName(); }));
        // Only the commands that need a current layout go into this list for updateCommands to
        // switch. New, Import and Add Angle stay enabled without one.
        m_layoutCommands.append(button);
        commands->addWidget(button);
    }
    commands->addWidget(addCommand(QStringLiteral("importLayout"), localized("Import…", angleLayoutWindowComment),
        [this] { chooseImportFile(); }));
    commands->addStretch();
    QToolButton* addAngleButton
        = addCommand(QStringLiteral("addAngle"), localized("Add Angle", "touchbar label angle layout editor window"),
            [this] { addAngle(); });
    addAngleButton->setIcon(QIcon(QPixmap::fromImage(tinted(bundledSymbolImage(QStringLiteral("rectangle.stack.badge.plus"), 32),
        m_content->palette().color(QPalette::ButtonText)))));
    addAngleButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    commands->addWidget(addAngleButton);
    layout->addLayout(commands);

    auto* info = new QHBoxLayout;
    auto* hotkeyTitle = new QLabel(localized("Hot key:", angleLayoutWindowComment));
    m_hotkeyLabel = new QLabel;
    m_hotkeyLabel->setObjectName(QStringLiteral("hotkey"));
    m_colorImage = new QLabel;
    m_colorImage->setObjectName(QStringLiteral("colorImage"));
    m_colorImage->setFixedSize(20, 20);
    info->addWidget(m_colorImage);
    info->addWidget(hotkeyTitle);
    info->addWidget(m_hotkeyLabel);
    info->addStretch();
    layout->addLayout(info);

    m_canvas = new AngleLayoutEditorView;
    m_canvas->setInfoViews(m_hotkeyLabel, m_colorImage);
    layout->addWidget(m_canvas, 1);
    connect(m_canvas, &AngleLayoutEditorView::importRequested, this, &AngleLayoutEditorWindowController::importLayout);
    // Edits made on the canvas take the same path into the database as those made by the commands.
    connect(m_canvas, &AngleLayoutEditorView::layoutEdited, this, &AngleLayoutEditorWindowController::storeCurrent);
    setWindow(m_content);
    HelpButton::placeInCorner(this->window(), QStringLiteral("Make a layout of your own"));
    updateCommands();
}

AngleLayoutEditorWindowController::~AngleLayoutEditorWindowController() = default;

// The button starts without a parent. The caller has to put it into a layout, which hands it to
// the window's content widget.
QToolButton* AngleLayoutEditorWindowController::addCommand(
    const QString& name, const QString& title, std::function<void()> command)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(title);
    connect(button, &QToolButton::clicked, this, [command = std::move(command)] { command(); });
    return button;
}

// Null while the window is hidden, so that no prompt hangs on an invisible parent. editHotkey also
// uses this to choose between a sheet and a modal alert.
QWidget* AngleLayoutEditorWindowController::sheetWindow() const
{
    return m_content->isVisible() ? m_content : nullptr;
}

void AngleLayoutEditorWindowController::showWindow()
{
    // Shown before loading, so that an error message from setUp can have the visible window as its
    // parent.
    SkinnedWindowController::showWindow();
    if (!m_didSetUp)
        setUp();
}

void AngleLayoutEditorWindowController::setUp()
{
    // Set even if the fetch below fails, so showing the open window again does not repeat the
    // load. windowWillClose clears it.
    m_didSetUp = true;
    m_loadLayout->clear();
    const auto database = CoreDataController::shared();
    if (auto presets = database->fetch<AngleLayoutPreset>()) {
        for (AngleLayoutPreset& preset : *presets)
            preset.refreshPositionPresets();
        // Reached only on success. After a failed fetch the canvas keeps the list it had, and the
        // pop-up is filled from that list, so the two still agree.
        m_canvas->layouts() = std::move(*presets);
        m_canvas->forgetPlacement();
    } else {
        Functions::showMessage(localized("Error loading layout presets from Core Data.", "Error loading angle layout")
                + QLatin1Char(' ') + localized("The stored angle layouts could not be read.", "Error loading angle layout"),
            AlertStyle::informational, sheetWindow());
    }
    for (const AngleLayoutPreset& preset : m_canvas->layouts())
        m_loadLayout->addItem(preset.title);
    // The last layout becomes current: of three, index 2. With none stored, 0 - 1 gives -1, which
    // means no selection.
    m_loadLayout->setCurrentIndex(m_loadLayout->count() - 1);
    // The size is cast to int before the subtraction, because an unsigned 0 - 1 would wrap round
    // to a huge number instead of giving -1.
    m_canvas->setCurrentIndex(int(m_canvas->layouts().size()) - 1);
    showCurrent();
}

void AngleLayoutEditorWindowController::showCurrent()
{
    m_canvas->updateLayoutInfo();
    m_canvas->update();
    updateCommands();
}

void AngleLayoutEditorWindowController::updateCommands()
{
    const bool hasLayout = m_canvas->currentLayout() != nullptr;
    for (QToolButton* button : m_layoutCommands)
        button->setEnabled(hasLayout);
}

void AngleLayoutEditorWindowController::storeCurrent()
{
    // Does nothing without a current layout. The update is not yet a save: that follows in
    // windowWillClose, or earlier if removeLayout runs.
    if (AngleLayoutPreset* layout = m_canvas->currentLayout()) {
        if (!CoreDataController::shared()->update(*layout))
            Functions::showMessage(
                localized("The angle layout %@ could not be stored.", "Error in angle layout", layout->title),
                AlertStyle::informational, sheetWindow());
    }
}

void AngleLayoutEditorWindowController::loadLayout(int index)
{
    // Clearing the selection first means that an index out of range, such as the -1 of an emptied
    // pop-up, ends with no layout instead of keeping the former one.
    m_canvas->setCurrentIndex(-1);
    m_canvas->updateLayoutInfo();
    if (index >= 0 && index < int(m_canvas->layouts().size()))
        m_canvas->setCurrentIndex(index);
    showCurrent();
}

void AngleLayoutEditorWindowController::askNewLayoutName(std::function<void()> then)
{
    // The answer may come after the controller is gone, so the callback tests this pointer first.
    // `then` travels with the prompt and is still there if a refused name makes it ask again.
    const QPointer<AngleLayoutEditorWindowController> self(this);
    Functions::askTextOkCancel(localized("Please fill in the name for the new Angle Layout.", "angle layout"), QString(),
        false, sheetWindow(), [self, then = std::move(then)](std::optional<QString> name) {
            if (self)
                self->promptForLayoutName(name, then);
        });
}

void AngleLayoutEditorWindowController::showDuplicateName(const QString& name)
{
    Functions::runModalAlert(
        localized("The name %@ already exists in your Angle layout presets.", "angle layout name alreayd exists", name),
        { localized("Ok", "default ok button") }, AlertStyle::informational);
}

void AngleLayoutEditorWindowController::promptForLayoutName(
    const std::optional<QString>& name, std::function<void()> then)
{
    // No value means the prompt was cancelled. That ends the exchange, and `then` is dropped
    // without being run.
    if (!name)
        return;
    // A taken name leads to the alert and then a fresh prompt with the same `then`. This repeats
    // until the name is free or the user cancels.
    if (angleLayoutTitleTaken(*m_loadLayout, *name)) {
        showDuplicateName(*name);
        askNewLayoutName(std::move(then));
        return;
    }
    newLayout(name, std::move(then));
}

void AngleLayoutEditorWindowController::newLayout(const std::optional<QString>& name, std::function<void()> then)
{
    if (!name) {
        askNewLayoutName(std::move(then));
        return;
    }
    auto preset = AngleLayoutPreset::insert(*name);
    // On failure neither the list nor the pop-up has changed, and `then` is not run, so a waiting
    // addAngle does not start the prompt over again.
    if (!preset) {
        Functions::showMessage(
            localized("Error adding new angle preset", "Error in angle layout"), AlertStyle::informational, sheetWindow());
        return;
    }
    appendLayout(std::move(*preset));
    m_canvas->updateLayoutInfo();
    // Runs once the new layout is current, because addAngle as a continuation needs one.
    // showCurrent comes afterwards, so the canvas and the buttons reflect whatever `then` added.
    if (then)
        then();
    showCurrent();
}

void AngleLayoutEditorWindowController::appendLayout(AngleLayoutPreset preset)
{
    // Pop-up row and list position must stay equal, so both sides append at the end. The title is
    // read here because the preset is moved away two steps later.
    m_loadLayout->addItem(preset.title);
    m_loadLayout->setCurrentIndex(m_loadLayout->count() - 1);
    m_canvas->layouts().push_back(std::move(preset));
    m_canvas->forgetPlacement();
    m_canvas->setCurrentIndex(int(m_canvas->layouts().size()) - 1);
}

void AngleLayoutEditorWindowController::addAngle()
{
    AngleLayoutPreset* layout = m_canvas->currentLayout();
    if (!layout) {
        const QPointer<AngleLayoutEditorWindowController> self(this);
        // Waits for the user to name a layout and then calls this method again. By then newLayout
        // has made the layout current, so the second call gets past the check.
        askNewLayoutName([self] {
            if (self)
                self->addAngle();
        });
        return;
    }
    // Taken before the push. An empty layout gives its first tile number 1 and true for the second
    // argument; with two tiles present the next gets number 3 and false.
    const size_t count = layout->positions.size();
    layout->positions.push_back(
        AnglePositionPreset::make(qint16(count + 1), count == 0, m_canvas->nextPositionOrigin()));
    layout->refreshPositionPresets();
    storeCurrent();
    m_canvas->update();
}

void AngleLayoutEditorWindowController::removeLayout()
{
    const AngleLayoutPreset* layout = m_canvas->currentLayout();
    if (!layout)
        return;
    // The id is kept rather than the pointer, since the list may change or reallocate before the
    // question is answered. The callback searches for the layout again.
    const qint64 id = layout->id;
    const QPointer<AngleLayoutEditorWindowController> self(this);
    Functions::confirmAsync(localized("Are you sure you want to remove the angle layout %@?", "angle layout window",
                                layout->title),
        sheetWindow(), [self, id](bool yes) {
            if (!self || !yes)
                return;
            auto& layouts = self->m_canvas->layouts();
            // The canvas lets go of its current layout before the erase, which shifts the later
            // elements down and would leave its index on a different layout or past the end.
            self->m_canvas->setCurrentIndex(-1);
            self->m_canvas->updateLayoutInfo();
            const auto found = std::find_if(
                layouts.begin(), layouts.end(), [id](const AngleLayoutPreset& preset) { return preset.id == id; });
            if (found != layouts.end()) {
                // Worked out before the erase, which invalidates `found`. The same number then
                // removes the matching pop-up row: erasing element 1 of three takes out row 1.
                const int index = int(found - layouts.begin());
                const auto database = CoreDataController::shared();
                database->remove(*found);
                // A removal is saved at once, unlike the other edits, which wait for the window to
                // close.
                database->save();
                layouts.erase(found);
                self->m_canvas->forgetPlacement();
                self->m_loadLayout->removeItem(index);
            }
            self->m_loadLayout->setCurrentIndex(self->m_loadLayout->count() - 1);
            // Called directly because setCurrentIndex does not emit activated. After the last
            // layout is removed the index is -1, which leaves the canvas without one and disables
            // the layout commands.
            self->loadLayout(self->m_loadLayout->currentIndex());
        });
}

void AngleLayoutEditorWindowController::editName(const std::optional<QString>& name)
{
    AngleLayoutPreset* layout = m_canvas->currentLayout();
    if (!layout)
        return;
    if (!name) {
        askNewName(layout->title);
        return;
    }
    // The row is looked up by the old title, so this has to happen before the title changes below.
    const int item = m_loadLayout->findText(layout->title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item >= 0)
        m_loadLayout->setItemText(item, *name);
    layout->title = *name;
    storeCurrent();
}

void AngleLayoutEditorWindowController::askNewName(const QString& current)
{
    const QPointer<AngleLayoutEditorWindowController> self(this);
    Functions::askTextOkCancel(localized("Please fill in the new name for the Angle Layout.", "edit angle layout name"),
        current, false, sheetWindow(), [self, current](std::optional<QString> name) {
            // An unchanged name must be caught before the duplicate check, because the pop-up
            // still lists the layout under it and would report it as taken.
            if (!self || !name || *name == current)
                return;
            if (angleLayoutTitleTaken(*self->m_loadLayout, *name)) {
                self->showDuplicateName(*name);
                // Asks again with the layout's present title, not the refused one, as the
                // suggested text.
                self->askNewName(current);
                return;
            }
            self->editName(*name);
        });
}

void AngleLayoutEditorWindowController::editColor()
{
    const AngleLayoutPreset* layout = m_canvas->currentLayout();
    if (!layout)
        return;
    const qint64 id = layout->id;
    const QPointer<AngleLayoutEditorWindowController> self(this);
    // The prompt starts from the layout's own colour, or from white if it has none.
    SkinnedAlerts::askColor(localized("You can set a custom color for the angle layout. This will be used to show the "
                                      "dots in the video players when working with multi angle video.",
                                "color prompt message angle layout"),
        layout->color.value_or(QColor(Qt::white)), sheetWindow(), [self, id](std::optional<QColor> color) {
            AngleLayoutPreset* current = self ? self->m_canvas->currentLayout() : nullptr;
            // Applies the answer only if the layout it was asked for is still current, so that a
            // colour cannot land on another one chosen meanwhile.
            if (!current || current->id != id)
                return;
            // Cancel is how a colour is taken away.
            current->color = color;
            self->storeCurrent();
            self->m_canvas->updateLayoutInfo();
            self->m_canvas->update();
        });
}

void AngleLayoutEditorWindowController::editHotkey()
{
    const AngleLayoutPreset* layout = m_canvas->currentLayout();
    if (!layout)
        return;
    // Owned here until the alert is shown. The last step of this method decides whether that
    // ownership is kept.
    auto alert = std::make_unique<SkinnedAlert>();
    alert->setText(localized("Set a hotkey for this layout or remove it.", "hotkey angle layout"));
    alert->setAlertStyle(AlertStyle::informational);
    auto* field = new HotKeyField;
    field->setObjectName(QStringLiteral("hotkeyField"));
    field->setFixedSize(100, 24);
    field->setPlaceholderText(QStringLiteral("Hotkey"));
    field->setHotKey(layout->hotkey);
    alert->setAccessoryView(field);
    alert->setInitialFocus(field);
    // The order matters: `answered` reads the first button as Save and the second as Remove, and
    // takes any other answer as Cancel.
    for (const char* title : { "Save", "Remove", "Cancel" })
        alert->addButtonWithTitle(localized(title, "default button"));
    const qint64 id = layout->id;
    const QPointer<AngleLayoutEditorWindowController> self(this);
    const QPointer<HotKeyField> captured(field);
    const auto answered = [self, id, captured](int answer) {
        AngleLayoutPreset* current = self ? self->m_canvas->currentLayout() : nullptr;
        if (!current || current->id != id)
            return;
        // Save takes what the field holds, and an empty optional leaves the layout without a hot
        // key, as Remove does. Cancel returns before anything is stored.
        if (answer == ModalResponse::firstButton)
            current->hotkey = captured ? captured->hotKey() : std::nullopt;
        else if (answer == ModalResponse::secondButton)
            current->hotkey.reset();
        else
            return;
        self->storeCurrent();
        self->m_canvas->updateLayoutInfo();
    };
    // For a sheet the unique_ptr gives up the alert, so it is not destroyed when this method
    // returns. The modal path keeps it, so the field still exists when `answered` reads it.
    if (QWidget* window = sheetWindow()) {
        alert.release()->beginSheet(window, answered);
    } else {
        answered(alert->runModal());
    }
}

void AngleLayoutEditorWindowController::exportLayout()
{
    const AngleLayoutPreset* layout = m_canvas->currentLayout();
    if (!layout)
        return;
    // Allocated on the heap because open() returns at once and the choice arrives later through
    // fileSelected. The panel deletes itself when it closes.
    auto* panel = new QFileDialog(m_content, localized("Choose the location to save the angle layout file.", "export angle layout"));
    panel->setObjectName(QStringLiteral("exportLayoutPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::layouts));
    panel->setNameFilter(angleLayoutFileFilter());
    panel->setDefaultSuffix(QLatin1String(AngleLayoutFile::fileExtension));
    panel->selectFile(layout->title + QLatin1Char('.') + QLatin1String(AngleLayoutFile::fileExtension));
    const qint64 id = layout->id;
    const QPointer<AngleLayoutEditorWindowController> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self, id](const QString& path) {
        // The current layout is looked up again when the path arrives, and nothing is written if
        // another one has been chosen since.
        AngleLayoutPreset* current = self ? self->m_canvas->currentLayout() : nullptr;
        if (!current || current->id != id || path.isEmpty())
            return;
        // The stored placement and the file's agree with the tiles.
        current->apply();
        self->storeCurrent();
        // write returns a text only when it fails, so an empty result means the file was written.
        if (const auto failure = AngleLayoutFile::write(*current, path))
            Functions::runModalAlert(localized("Error exporting the angle layout.", "export angle layout")
                    + QLatin1Char(' ') + *failure,
                { localized("Ok", "default ok button") }, AlertStyle::informational);
    });
    panel->open();
}

void AngleLayoutEditorWindowController::chooseImportFile()
{
    auto* panel = new QFileDialog(m_content, localized("Choose an angle layout file.", "import angle layout"));
    panel->setObjectName(QStringLiteral("importLayoutPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::layouts));
    panel->setNameFilter(angleLayoutFileFilter());
    const QPointer<AngleLayoutEditorWindowController> self(this);
    // Cancelling the panel emits no fileSelected, so nothing is imported then.
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty())
            self->importLayout(path);
    });
    panel->open();
}

void AngleLayoutEditorWindowController::importLayout(const QString& path)
{
    const auto read = AngleLayoutFile::read(path);
    // A file that cannot be read ends here with the reader's message, before anything is inserted.
    if (!read) {
        Functions::runModalAlert(
            localized("Error importing the angle layout.", "export angle layout") + QLatin1Char(' ') + read.error(),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
        return;
    }
    // JSON that is no layout is passed over without a word.
    auto preset = AngleLayoutPreset::insert(*read);
    if (!preset)
        return;
    // Made unique before appendLayout, since afterwards the layout's own row would count as taking
    // the title.
    preset->title = angleLayoutUniqueTitle(*m_loadLayout, preset->title);
    appendLayout(std::move(*preset));
    // The preset was inserted before its title was settled, so this brings the stored record up to
    // date. It works on the current layout and so must follow appendLayout.
    storeCurrent();
    showCurrent();
}

void AngleLayoutEditorWindowController::windowWillClose()
{
    // Every layout as the canvas left it (the last drawing pass derived its placement).
    const auto database = CoreDataController::shared();
    // Covers every layout in the list, not just the current one that storeCurrent handles.
    for (AngleLayoutPreset& layout : m_canvas->layouts())
        database->update(layout);
    SkinnedWindowController::windowWillClose();
    // Makes the next showWindow run setUp, which fetches the layouts and rebuilds the pop-up.
    m_didSetUp = false;
    // The lambda captures nothing, so it does not depend on this controller. The save comes before
    // the posts, so that listeners are told only after the attempt to store the layouts.
    runOnMain([] {
        CoreDataController::shared()->save();
        NotificationCenter& center = NotificationCenter::defaultCenter();
        center.post(QString::fromLatin1(NotificationName::angleLayoutPresetPresetsChanged));
        center.post(QString::fromLatin1(NotificationName::resetAllAngles));
    });
}
