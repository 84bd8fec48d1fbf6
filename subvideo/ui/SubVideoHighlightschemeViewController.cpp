/*
 * Keeps one scheme on the tagging board of a sub-video window, with a menu rebuilt as that scheme
 * comes and goes. A load empties the board, settles on a path, has the owner remember it, reads
 * the file and lets the scheme load itself; the completion puts it on the board, and
 * loadCompletion gives it a document and asks for its variables. These answers may come late, so
 * each carries the m_loadGeneration it was asked under and is dropped once a newer load, a close
 * or tearDown has raised the counter. Keys go to this board while it holds a scheme, otherwise to
 * the project window's selected board.
 */
#include "subvideo/ui/SubVideoHighlightschemeViewController.h"

#include "media/Player.h"
#include "platform/AlertStyle.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "project/ProjectWindows.h"
#include "project/SubVideo.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/HighlightVariable.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoHighlightschemeView.h"
#include "subvideo/ui/SubVideoView.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "widgets/PanelFolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString fileTitle(const QString& path)
{
    // completeBaseName cuts at the last dot, so "/a/cup.final.Qorlhighlightscheme" is shown as
    // "cup.final"; baseName would leave just "cup".
    return QFileInfo(path).completeBaseName();
}

// The project window's tool view of the window's project, or null.
ToolView* projectToolView(ProjectDocument* project)
{
    // No project, no shared ProjectWindows and a pane of another type all end as null, since
    // dynamic_cast passes a null pointer through. Callers need to test just the result.
    ProjectWindows* windows = ProjectWindows::shared();
    ToolPane* pane = project && windows ? windows->toolPane(*project) : nullptr;
    return dynamic_cast<ToolView*>(pane);
}

} // namespace

SubVideoHighlightschemeViewController::SubVideoHighlightschemeViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SubVideoHighlightschemeViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("highlightschemeMenuButton"));
    m_menuButton->setText(localized("Highlight scheme", "title of the tagging panel's menu in sub video"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    m_highlightschemeMenu = new QMenu(this);
    m_highlightschemeMenu->setObjectName(QStringLiteral("highlightschemeMenu"));
    m_menuButton->setMenu(m_highlightschemeMenu);
    layout->addWidget(m_menuButton);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("highlightschemeScrollView"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The board keeps the size it has instead of being stretched to the viewport, so a board
    // larger than the panel can be scrolled.
    m_scrollArea->setWidgetResizable(false);
    m_highlightschemeView = new SubVideoHighlightschemeView;
    // The board was created without a parent; setWidget makes the scroll area its owner.
    m_scrollArea->setWidget(m_highlightschemeView);
    layout->addWidget(m_scrollArea, 1);

    // The splash is a child of the viewport, not of the board, so it stays put when the board
    // scrolls. No layout places it there, hence the explicit geometry below.
    m_splashView = new QLabel(localized("Load a highlight scheme or drop one here to add events to the highlight "
                                        "that is playing.",
                                  "splash of the tagging panel in sub video"),
        m_scrollArea->viewport());
    m_splashView->setObjectName(QStringLiteral("splashView"));
    m_splashView->setWordWrap(true);
    m_splashView->setAlignment(Qt::AlignCenter);
    m_splashView->setMargin(12);
    m_splashView->setGeometry(0, 0, 260, 120);
    m_highlightschemeView->setSplashView(m_splashView);
    QPointer<SubVideoHighlightschemeViewController> self(this);
    m_highlightschemeView->onSchemeDropped = [self](const QString& path) {
        if (self)
            self->loadHighlightscheme(path);
    };
    setMinimumWidth(220);
    rebuildMenu();
}

SubVideoHighlightschemeViewController::~SubVideoHighlightschemeViewController() = default;

// Until a view is set, owner() is null, so showing the panel finds no remembered file and leaves
// the board empty.
void SubVideoHighlightschemeViewController::setSubVideoView(SubVideoView* view)
{
    m_subVideoView = view;
    m_highlightschemeView->setSubVideoView(view);
}

// Looked up anew on each call, because the view can go away or have no SubVideo; callers must be
// ready for null. The pointer returned does not keep the owner alive.
SubVideoOwner* SubVideoHighlightschemeViewController::owner() const
{
    const std::shared_ptr<SubVideo> subvideo = m_subVideoView ? m_subVideoView->subvideo() : nullptr;
    return subvideo ? subvideo->owner() : nullptr;
}

// Keeps the order of the list it is given, so the first match is the one the combo box in
// showOpenPanel starts on.
QStringList SubVideoHighlightschemeViewController::lastLoadedHighlightschemes(const QStringList& recentDocuments)
{
    QStringList schemes;
    for (const QString& path : recentDocuments)
        if (QFileInfo(path).suffix() == QLatin1String(SubVideoHighlightschemeView::schemeExtension))
            schemes << path;
    return schemes;
}

// Runs on every show, not just the first. A load that failed or was cancelled is therefore tried
// again, as its path is still remembered, while a closed scheme stays away because closing forgot
// the path. With a scheme on the board only the menu is renewed, since the schemes open in the
// project window may have changed meanwhile.
void SubVideoHighlightschemeViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The remembered scheme comes back with the panel.
    if (!m_highlightschemeView->highlightscheme())
        loadHighlightscheme();
    else
        rebuildMenu();
}

// Leaves both the remembered path and m_loadGeneration alone: a caller that also wants to call off
// pending answers has to raise the counter itself.
void SubVideoHighlightschemeViewController::clearBoard()
{
    m_highlightschemeView->setHighlightscheme(nullptr);
    m_highlightschemeView->highlightschemeDidChange();
    m_highlightschemeView->updateFrameSize();
}

void SubVideoHighlightschemeViewController::loadHighlightscheme(const std::optional<QString>& given)
{
    // Raised before anything can return early, so that even a call that finds no path or an
    // unreadable file makes the answers of earlier loads stale.
    const quint64 generation = ++m_loadGeneration;
    // Empty first: whatever fails below leaves the panel so.
    clearBoard();
    SubVideoOwner* documents = owner();
    // A given path wins even when it is empty: it then ends in an empty board and does not fall
    // back to the remembered file. Without an owner and without a given path the result is
    // nullopt.
    const std::optional<QString> path = given ? given : (documents ? documents->subVideoHighlightschemeURL() : given);
    if (!path || path->isEmpty()) {
        rebuildMenu();
        return;
    }
    // Stored before the file is read, so the choice is remembered whether or not the read
    // succeeds.
    if (documents)
        documents->setSubVideoHighlightscheme(*path);
    Expected<HighlightschemeFile::Contents> contents = HighlightschemeFile::readFile(*path);
    if (!contents) {
        rebuildMenu();
        Functions::showMessage(contents.error().localizedDescription(), AlertStyle::warning, window());
        return;
    }
    ProjectDocument* project = m_subVideoView ? m_subVideoView->mainDocument() : nullptr;
    const std::shared_ptr<Highlightscheme> scheme = Highlightscheme::create();
    scheme->setReadOnly(contents->readOnly);
    QPointer<SubVideoHighlightschemeViewController> self(this);
    // Held until the board takes it, or dropped with the completion of a superseded load.
    scheme->load(contents->dictionary, project, [self, generation, scheme](bool ok) {
        // Staleness is tested before the result. If load 1 is still running when load 2 starts,
        // the answer to 1 finds the counter at 2 and disposes of its own scheme only, leaving the
        // board to load 2.
        if (!self || generation != self->m_loadGeneration) {
            scheme->dispose();
            return;
        }
        if (!ok) {
            scheme->dispose();
            self->rebuildMenu();
            return;
        }
        // loadCompletion takes the scheme back from the board, so it has to be set first.
        self->m_highlightschemeView->setHighlightscheme(scheme);
        self->loadCompletion(true, generation);
    });
    // Does not wait for the completion. As long as the board is empty, the menu built here has no
    // item for closing a scheme.
    rebuildMenu();
}

void SubVideoHighlightschemeViewController::loadCompletion(bool success, quint64 generation)
{
    const std::shared_ptr<Highlightscheme>& scheme = m_highlightschemeView->highlightscheme();
    if (!success || !scheme)
        return;
    ProjectDocument* project = m_subVideoView ? m_subVideoView->mainDocument() : nullptr;
    // The project comes first; a window without one falls back to its owner if that is a
    // PlaylistDocument. When neither fits, the scheme is given a null document.
    Document* document = project;
    if (!document)
        document = dynamic_cast<PlaylistDocument*>(owner());
    scheme->setDocument(document);
    QPointer<SubVideoHighlightschemeViewController> self(this);
    // The answer is checked against the generation of the load, so answering for a scheme that has
    // since been replaced or closed cannot clear the new board.
    scheme->editVariableReplacements(window(), true, [self, generation](bool confirmed) {
        if (!self || generation != self->m_loadGeneration)
            return;
        // Cancelled: the panel empties, the path stays remembered.
        if (!confirmed)
            self->clearBoard();
        else if (const auto& loaded = self->m_highlightschemeView->highlightscheme())
            loaded->updateCalculationVariables();
        // Reached after both answers: the board is measured again whether it was just emptied or
        // now shows replaced names.
        self->m_highlightschemeView->updateFrameSize();
        self->m_highlightschemeView->highlightschemeDidChange();
        self->rebuildMenu();
    });
    // Done without waiting for the answer above, so a scheme whose variables are still being asked
    // for is already laid out and listed in the menu as closable.
    m_highlightschemeView->updateFrameSize();
    m_highlightschemeView->highlightschemeDidChange();
    rebuildMenu();
}

void SubVideoHighlightschemeViewController::closeHighlightscheme()
{
    if (!m_highlightschemeView->highlightscheme())
        return;
    // Makes a variable question that is still open stale; its answer would otherwise act on the
    // emptied board.
    ++m_loadGeneration;
    clearBoard();
    // Forgetting the path is what sets a close apart from a cancelled load: the next show finds
    // nothing to load.
    if (SubVideoOwner* documents = owner())
        documents->setSubVideoHighlightscheme(std::nullopt);
    rebuildMenu();
}

void SubVideoHighlightschemeViewController::resetVariables()
{
    const std::shared_ptr<Highlightscheme>& scheme = m_highlightschemeView->highlightscheme();
    if (!scheme)
        return;
    // Colour variables keep their colours; every name variable is asked for again.
    for (const auto& variable : scheme->variables())
        variable->setReplacementName(std::nullopt);
    // The counter is read but not raised, because no new load begins here. A load or close that
    // follows raises it and so cancels this question. Cancelling the question itself empties the
    // board, though the path stays remembered.
    const quint64 generation = m_loadGeneration;
    QPointer<SubVideoHighlightschemeViewController> self(this);
    scheme->editVariableReplacements(window(), false, [self, generation](bool confirmed) {
        if (!self || generation != self->m_loadGeneration)
            return;
        if (!confirmed)
            self->clearBoard();
        self->m_highlightschemeView->highlightschemeDidChange();
        self->rebuildMenu();
    });
}

void SubVideoHighlightschemeViewController::showOpenPanel()
{
    auto* panel = new QFileDialog(window(), localized("Choose the highlight scheme to load.", "load a highlight scheme sub video"));
    // The panel deletes itself once closed, so nothing here keeps a pointer to it for later.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The recent row is added to the dialog's own widget layout, which a native file dialog does
    // not offer.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::highlightschemes));
    panel->setNameFilter(localized("Highlight schemes (*.%@)", "file type filter of the panel that picks a highlight scheme",
        QString::fromLatin1(SubVideoHighlightschemeView::schemeExtension)));
    const QStringList recent = lastLoadedHighlightschemes(DocumentController::shared().recentDocumentUrls());
    // If the layout is not a grid the cast gives null and the panel simply opens without the
    // recent row.
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    if (!recent.isEmpty() && grid) {
        // The recent schemes below the panel's own controls.
        auto* recentList = new QComboBox(panel);
        recentList->setObjectName(QStringLiteral("recentHighlightschemes"));
        for (const QString& path : recent)
            recentList->addItem(fileTitle(path), path);
        auto* openRecent = new QPushButton(localized("Open recent...", "load a highlightscheme sub video"), panel);
        openRecent->setObjectName(QStringLiteral("openRecentHighlightscheme"));
        // rowCount is the first row past the existing ones. The list takes columns 0 and 1 of it,
        // the button column 2.
        const int row = grid->rowCount();
        grid->addWidget(recentList, row, 0, 1, 2);
        grid->addWidget(openRecent, row, 2);
        QPointer<SubVideoHighlightschemeViewController> self(this);
        connect(openRecent, &QPushButton::clicked, panel, [self, panel, recentList] {
            // Read before the panel closes, as the list belongs to the panel. Closing this way
            // rejects the dialog, so fileSelected is not sent and the scheme is loaded once.
            const QString chosen = recentList->currentData().toString();
            panel->close();
            if (self)
                self->loadHighlightscheme(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
        });
    }
    QPointer<SubVideoHighlightschemeViewController> self(this);
    connect(panel, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty())
            self->loadHighlightscheme(path);
    });
    // Returns at once; the choice arrives later through the connections above.
    panel->open();
}

void SubVideoHighlightschemeViewController::rebuildMenu()
{
    // Everything is built again from the present state, so any step that puts a scheme on the
    // board or takes it off has to be followed by this call.
    m_highlightschemeMenu->clear();
    const auto add = [this](const QString& title, const char* name, auto work) {
        QAction* action = m_highlightschemeMenu->addAction(title, this, work);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    add(localized("Load highlight scheme", "Load highlight scheme menu item"), "openHighlightscheme",
        [this] { showOpenPanel(); });
    add(localized("Reset variables", "reset variable in highlightscheme menu item"), "resetVariables",
        [this] { resetVariables(); });
    if (m_highlightschemeView->highlightscheme())
        add(localized("Close highlight scheme", "Close highlight scheme menu item"), "closeHighlightscheme",
            [this] { closeHighlightscheme(); });
    const ToolView* tools = projectToolView(m_subVideoView ? m_subVideoView->mainDocument() : nullptr);
    const QStringList open = tools ? tools->openHighlightschemeURLs() : QStringList();
    if (open.isEmpty())
        return;
    // Added only when there are open schemes to list below it.
    m_highlightschemeMenu->addSeparator();
    for (const QString& path : open) {
        QAction* action = m_highlightschemeMenu->addAction(fileTitle(path), this, [this, path] { loadHighlightscheme(path); });
        action->setData(path);
    }
}

bool SubVideoHighlightschemeViewController::handleKeyDown(QKeyEvent& event)
{
    // A scheme on this board has the last word: if none of its buttons takes the key, the result
    // is false and the project window's board is not tried.
    if (m_highlightschemeView->highlightscheme())
        return m_highlightschemeView->handleKeyDown(event);
    // No board of its own: the project window's, for the entry's highlight or playlist item at its source time.
    // The key stays this window's: the project window's board tags nothing of its own with it.
    if (!m_subVideoView || m_subVideoView->isTornDown() || !m_subVideoView->currentHighlight())
        return false;
    const std::shared_ptr<SubVideoHighlight>& entry = m_subVideoView->currentHighlight();
    ToolView* tools = projectToolView(m_subVideoView->mainDocument());
    ToolViewHighlightschemeView* board = tools ? tools->selectedHighlightschemeTool() : nullptr;
    if (!board)
        return false;
    const Player* player = m_subVideoView->player();
    // The offset of the play head inside the entry, which is then moved to the source's time. With
    // the entry starting at 40 s, the player at 43.5 s and the clip starting at 120 s, the offset
    // is 3.5 s and the board is triggered at 123.5 s.
    const double offset = (player ? player->currentTime().seconds() : 0) - entry->start();
    if (const auto clip = std::dynamic_pointer_cast<Highlight>(entry->highlight())) {
        // A clip that has left its row, or whose timeline no longer exists, has nowhere to be
        // tagged.
        if (!clip->row() || !clip->row()->timeline().lock())
            return false;
        return board->triggerHotKey(event, clip, offset + clip->start());
    }
    if (const auto item = std::dynamic_pointer_cast<PlaylistHighlight>(entry->highlight()))
        return board->triggerHotKeyOnPlaylistHighlight(event, item, offset + item->start());
    return false;
}

// A key no button took goes to the base class, which ignores it, so Qt offers it to the parent
// widget.
void SubVideoHighlightschemeViewController::keyPressEvent(QKeyEvent* event)
{
    if (handleKeyDown(*event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void SubVideoHighlightschemeViewController::tearDown()
{
    // Calls off pending loads and variable questions, so none of them can put a scheme back.
    // Unlike closeHighlightscheme, the owner keeps the path for the next window.
    ++m_loadGeneration;
    m_highlightschemeView->setHighlightscheme(nullptr);
}
