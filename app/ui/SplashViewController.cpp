/*
 * Lays out the start window's content and turns its clicks and keys into commands. The constructor
 * builds the widgets, and viewDidLoad fills in the version and connects the double click. The five
 * document buttons report the click and then call the shared DocumentCommands, while the recent
 * list goes through loadRecentItem, whether by double click or key. Showing the view rebuilds that
 * list, one row for each entry of m_recentDocumentURLs and in the same order.
 */
#include "app/ui/SplashViewController.h"

#include "app/ui/ApplicationMenus.h"
#include "app/ui/RecentDocumentItem.h"
#include "services/AnalyticsManager.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "services/Bundle.h"
#include "widgets/DocumentCommands.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
void trackSplashClick(AnalyticsManager::Action action)
{
    AnalyticsManager::shared().track(
        AnalyticsManager::Event::buttonClicked(action, AnalyticsManager::ButtonLocation::splash));
}
} // namespace

SplashViewController::SplashViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("SplashViewController"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* commands = new QWidget(this);
    commands->setObjectName(QStringLiteral("splashCommands"));
    commands->setFixedWidth(320);
    auto* commandLayout = new QVBoxLayout(commands);
    commandLayout->setContentsMargins(32, 40, 32, 32);
    commandLayout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Quorlane"), commands);
    QFont titleFont = title->font();
    // Scales with the default font instead of fixing a size: 10 points give a 26 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);
    m_versionLabel = new QLabel(commands);
    m_versionLabel->setObjectName(QStringLiteral("versionLabel"));
    m_versionLabel->setAlignment(Qt::AlignHCenter);
    m_versionLabel->setForegroundRole(QPalette::PlaceholderText);
    commandLayout->addWidget(title);
    commandLayout->addWidget(m_versionLabel);
    commandLayout->addSpacing(24);

    const auto addButton = [&](const QString& text, const char* name) {
        auto* button = new QPushButton(text, commands);
        button->setObjectName(QLatin1String(name));
        button->setMinimumHeight(34);
        commandLayout->addWidget(button);
        return button;
    };
    m_createProject = addButton(localized("Create new project", "splash window button"), "createProjectButton");
    m_createHighlightScheme
        = addButton(localized("Create new highlight scheme", "splash window button"), "createHighlightSchemeButton");
    m_newCapture = addButton(localized("Capture", "splash window button"), "newCaptureButton");
    m_createStandalonePlaylist = addButton(
        localized("Create new standalone playlist", "splash window button"), "createStandalonePlaylistButton");
    m_openDocument = addButton(localized("Open existing document…", "splash window button"), "openDocumentButton");
    commandLayout->addStretch(1);
    // The start window has no menu bar: the application's menu opens from here.
    m_applicationMenuButton = new QToolButton(commands);
    m_applicationMenuButton->setObjectName(QStringLiteral("applicationMenuButton"));
    m_applicationMenuButton->setText(localized("Quorlane Menu", "splash window button"));
    m_applicationMenuButton->setPopupMode(QToolButton::InstantPopup);
    m_applicationMenuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_applicationMenuButton->setAutoRaise(true);
    // setMenu does not take ownership of the menu. SplashWindowController reads it back from the
    // button to make its shortcuts work in the window, so it must be set by the end of this
    // constructor.
    m_applicationMenuButton->setMenu(ApplicationMenus::startWindowMenu(m_applicationMenuButton));
    commandLayout->addWidget(m_applicationMenuButton, 0, Qt::AlignHCenter);
    m_preferences = new QPushButton(commands);
    m_preferences->setObjectName(QStringLiteral("preferencesButton"));
    m_preferences->setFlat(true);
    // Has no text or action yet; setPreferencesAction fills it in and shows it.
    m_preferences->hide();
    commandLayout->addWidget(m_preferences, 0, Qt::AlignHCenter);
    layout->addWidget(commands);

    // The shared controller is looked up at click time, not captured here, so it may be created
    // after this view. Without one the click is still tracked and nothing else happens. The four
    // handlers below work the same way.
    connect(m_createProject, &QPushButton::clicked, this, [] {
        trackSplashClick(AnalyticsManager::Action::createProject);
        if (auto* controller = DocumentCommands::shared())
            controller->newDocument();
    });
    connect(m_createHighlightScheme, &QPushButton::clicked, this, [] {
        trackSplashClick(AnalyticsManager::Action::createHighlightscheme);
        if (auto* controller = DocumentCommands::shared())
            controller->openHighlightschemeBuilder();
    });
    connect(m_newCapture, &QPushButton::clicked, this, [] {
        trackSplashClick(AnalyticsManager::Action::startCapture);
        if (auto* controller = DocumentCommands::shared())
            controller->startNewCapturingProject();
    });
    connect(m_createStandalonePlaylist, &QPushButton::clicked, this, [] {
        trackSplashClick(AnalyticsManager::Action::createStandalonePlaylist);
        if (auto* controller = DocumentCommands::shared())
            controller->newStandalonePlaylist();
    });
    connect(m_openDocument, &QPushButton::clicked, this, [] {
        trackSplashClick(AnalyticsManager::Action::openDocument);
        if (auto* controller = DocumentCommands::shared())
            controller->openDocument();
    });

    auto* recent = new QWidget(this);
    auto* recentLayout = new QVBoxLayout(recent);
    recentLayout->setContentsMargins(12, 20, 12, 12);
    auto* recentTitle = new QLabel(localized("Recent documents", "splash window list title"), recent);
    recentTitle->setForegroundRole(QPalette::PlaceholderText);
    m_tableView = new QListWidget(recent);
    m_tableView->setObjectName(QStringLiteral("recentDocuments"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setUniformItemSizes(true);
    // Key presses reach the focused list before this view, so eventFilter has to see them first.
    m_tableView->installEventFilter(this);
    recentLayout->addWidget(recentTitle);
    recentLayout->addWidget(m_tableView, 1);
    layout->addWidget(recent, 1);
}

// Needs a non-null action. Call it once, since each call adds a connection. Text and shortcut are
// copied now, so later changes to the action do not show on the button; a click triggers the
// action itself and so runs whatever is connected to it.
void SplashViewController::setPreferencesAction(QAction* action)
{
    m_preferences->setText(action->text());
    m_preferences->setToolTip(action->shortcut().toString(QKeySequence::NativeText));
    m_preferences->show();
    connect(m_preferences, &QPushButton::clicked, action, &QAction::trigger);
}

void SplashViewController::viewDidLoad()
{
    // %@ is replaced by the bundle's short version, or by 0.0.0 when the bundle has none.
    m_versionLabel->setText(localized("Version %@", "The version number of Qorl on splash",
        Bundle::main().shortVersion().value_or(QStringLiteral("0.0.0"))));
    // The first press selects the row, so loading the selected item opens the one that was
    // double-clicked.
    connect(m_tableView, &QListWidget::itemDoubleClicked, this, [this] { loadRecentItem(); });
}

void SplashViewController::showEvent(QShowEvent* event)
{
    reloadRecentDocuments();
    QorlViewController::showEvent(event);
}

void SplashViewController::reloadRecentDocuments()
{
    // The controller leaves out documents whose files are gone.
    m_recentDocumentURLs = DocumentController::shared().recentDocumentUrls();
    // Deletes the old items with their tiles, so a pointer from itemAt must not be kept across a
    // reload. The selection goes too: Return does nothing until a row is selected again.
    m_tableView->clear();
    for (const QString& url : std::as_const(m_recentDocumentURLs)) {
        auto* item = new QListWidgetItem(m_tableView);
        item->setSizeHint(QSize(0, rowHeight));
        auto* tile = new RecentDocumentItem;
        tile->configure(url);
        m_tableView->setItemWidget(item, tile);
    }
}

RecentDocumentItem* SplashViewController::itemAt(int row) const
{
    // With three rows, 0 to 2 give a tile, while -1 and 3 give null.
    if (row < 0 || row >= m_tableView->count())
        return nullptr;
    return qobject_cast<RecentDocumentItem*>(m_tableView->itemWidget(m_tableView->item(row)));
}

void SplashViewController::loadRecentItem()
{
    // Single selection means at most one entry here. With none, as right after a reload, nothing
    // is opened.
    const auto selected = m_tableView->selectedItems();
    if (selected.isEmpty())
        return;
    if (RecentDocumentItem* tile = itemAt(m_tableView->row(selected.constFirst())))
        tile->open();
}

// Handles Return when the focus is outside the list and the key still comes up to this view.
// Returning without the base class keeps the key from travelling on to the parent.
void SplashViewController::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        loadRecentItem();
        return;
    }
    QorlViewController::keyPressEvent(event);
}

bool SplashViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The list would take Return for itself.
    if (watched == m_tableView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            loadRecentItem();
            // Consumes the key, so neither the list nor keyPressEvent handles it and the document
            // is opened once. Other keys, such as the arrows, go on to the list.
            return true;
        }
    }
    return QorlViewController::eventFilter(watched, event);
}
