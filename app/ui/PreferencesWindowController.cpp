/*
 * Builds the preferences window, a sidebar with menu and reset button beside a stack of panes, and
 * carries out the two kinds of reset. A click on the button goes through resetDefaultPreferences,
 * which reads the keyboard, to reset, which asks; only a yes leads on to resetPreferences or
 * resetApplication. Both change the store first and then have the visible pane read it again.
 * Panes are addressed by their index in the stack, so the order in which the constructor adds them
 * is part of the interface.
 */
#include "app/ui/PreferencesWindowController.h"

#include "app/ui/PreferencesGeneralViewController.h"
#include "app/ui/PreferencesMenuViewController.h"
#include "app/ui/PreferencesExportViewController.h"
#include "app/ui/PreferencesOverlayViewController.h"
#include "widgets/HelpButton.h"
#include "widgets/PreferencesPane.h"
#include "app/ui/PreferencesPlaybackViewController.h"
#include "app/ui/PreferencesTimelineViewController.h"
#include "app/ui/PreferencesUnavailableViewController.h"
#include "app/ui/PreferencesWindow.h"
#include "webserver/ui/PreferencesQorlRemoteViewController.h"
#include "cloud/HeskWindows.h"
#include "webserver/ui/PreferencesWebHookViewController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/UserDefaults.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The image name travels as a property on the pane itself, so the menu can find it from the stack
// alone. It is set before the pane joins the stack.
void addPreferencesPane(QStackedWidget* panes, QWidget* pane, const char* image)
{
    pane->setProperty(PreferencesMenuViewController::paneImageProperty, QLatin1String(image));
    panes->addWidget(pane);
}
} // namespace

PreferencesWindowController::PreferencesWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("Preferences"), parent)
{
    setClosesOnEscape(true);
    auto* window = new PreferencesWindow;
    window->setObjectName(QStringLiteral("preferencesWindow"));
    auto* layout = new QHBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, window);
    split->setObjectName(QStringLiteral("preferencesSplitView"));
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    auto* sidebar = new QWidget(split);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(6, 6, 6, 10);
    m_menu = new PreferencesMenuViewController(sidebar);
    sidebarLayout->addWidget(m_menu, 1);
    m_resetButton = new QPushButton(localized("Reset preferences", "reset preferences button"), sidebar);
    m_resetButton->setObjectName(QStringLiteral("resetPreferencesButton"));
    m_resetButton->setToolTip(
        localized("Hold Alt to reset the application instead", "tool tip of the reset preferences button"));
    sidebarLayout->addWidget(m_resetButton);
    connect(m_resetButton, &QPushButton::clicked, this, &PreferencesWindowController::resetDefaultPreferences);

    m_panes = new QStackedWidget(split);
    m_panes->setObjectName(QStringLiteral("paneTabView"));
    // The order of these calls must match the enum Pane, as each pane takes the next index:
    // general is 0, web hook 8. Capture has only a placeholder, yet it must be added so that
    // playback stays at 3.
    addPreferencesPane(m_panes, new PreferencesGeneralViewController, "gear");
    addPreferencesPane(m_panes, new PreferencesTimelineViewController, "list.triangle");
    addPreferencesPane(m_panes,
        new PreferencesUnavailableViewController(
            QStringLiteral("PreferencesCaptureViewController"), localized("Capture", "preferences pane title"),
            localized("Capture settings are made in each project's capture setup.", "capture preferences pane")),
        "video");
    addPreferencesPane(m_panes, new PreferencesPlaybackViewController, "film");
    addPreferencesPane(m_panes, new PreferencesOverlayViewController, "textformat");
    addPreferencesPane(m_panes, new PreferencesExportViewController, "square.and.arrow.up");
    // The account page comes from the cloud windows' layer, which sits above this one.
    QWidget* heskPane = HeskWindows::shared() ? HeskWindows::shared()->makePreferencesPane() : nullptr;
    // Without the cloud windows, or when they return no pane, a placeholder fills index 6, so that
    // the two panes after it keep 7 and 8.
    if (!heskPane)
        heskPane = new PreferencesUnavailableViewController(
            QStringLiteral("PreferencesHeskViewController"), localized("Hesk", "Hestavel"));
    addPreferencesPane(m_panes, heskPane, "Hesk");
    addPreferencesPane(m_panes, new PreferencesQorlRemoteViewController, "app");
    addPreferencesPane(m_panes, new PreferencesWebHookViewController, "link");
    // Handed over once all the panes and their images are in the stack.
    m_menu->setPaneTabView(m_panes);

    // Adding them in this order fixes the sidebar as index 0 and the panes as index 1, which the
    // stretch factors and sizes below rely on. With factors 0 and 1 the panes take up the extra
    // width when the window grows.
    split->addWidget(sidebar);
    split->addWidget(m_panes);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({ 200, 560 });
    window->resize(780, 480);
    setWindow(window);
    // Needs setWindow to have run. The local variable hides the method of the same name, hence
    // this->.
    HelpButton::placeInCorner(this->window(), QStringLiteral("Preferences"));
    // First opening: in the middle of the screen; later ones where the user left it.
    const QString key = frameDefaultsKey(frameAutosaveName());
    // Centres only when there is no saved frame to return to, and after resize, because the
    // window's own centre enters the sum. On an available area of 1920 x 1040 at the origin the
    // centres are (959, 519) and (389, 239), so the window moves to (570, 280).
    if (frameAutosaveName().isEmpty() || !UserDefaults::standard().dataForKey(key)) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
    }
}

// QStackedWidget makes the first widget added the current one, so unless another pane has been
// shown before, this is the general pane's title.
void PreferencesWindowController::windowDidLoad()
{
    window()->setWindowTitle(m_panes->currentWidget()->windowTitle());
}

// Gives null for a value outside the stack, as QStackedWidget::widget does.
QWidget* PreferencesWindowController::pane(Pane pane) const
{
    return m_panes->widget(pane);
}

void PreferencesWindowController::showPane(int index)
{
    if (index < 0 || index >= m_panes->count())
        return;
    m_panes->setCurrentIndex(index);
}

// The page from the cloud windows arrives as a plain QWidget; a page that is not a PreferencesPane
// is left as it is.
void PreferencesWindowController::showStoredValuesOfCurrentPane()
{
    // The other panes show the new values when they next appear.
    if (auto* pane = qobject_cast<PreferencesPane*>(m_panes->currentWidget()))
        pane->showStoredValues();
}

void PreferencesWindowController::resetDefaultPreferences()
{
    reset(QGuiApplication::keyboardModifiers());
}

// Which reset is meant is settled here, before the question, and captured by value: Alt may well
// be released by the time the answer comes.
void PreferencesWindowController::reset(Qt::KeyboardModifiers modifiers)
{
    const bool application = modifiers.testFlag(Qt::AltModifier);
    const QString question = application
        ? localized("Are you sure you want to reset the application? This will remove all changes you made and "
                    "reverts the application to the default preferences!",
            "preferences")
        : localized("Are you sure you want to reset your preferences?", "preferences");
    // The answer arrives later, perhaps after this controller is gone; the guarded pointer is then
    // null and nothing happens.
    QPointer<PreferencesWindowController> self(this);
    Functions::confirmAsync(question, window(), [self, application](bool yes) {
        if (!self || !yes)
            return;
        if (application)
            self->resetApplication();
        else
            self->resetPreferences();
    });
}

void PreferencesWindowController::resetPreferences()
{
    Preferences::resetToDefaults();
    showStoredValuesOfCurrentPane();
    Functions::showMessage(localized("The preferences are reset!", "preferences"), AlertStyle::informational, window());
}

void PreferencesWindowController::resetApplication()
{
    // Has to be read before the whole domain is removed, as it is written back afterwards. An
    // empty value is not written back, so no blank identity is stored.
    const QString uuid = Preferences::getString(QString::fromLatin1(PreferenceIdentifier::General::UUID), QString());
    UserDefaults::standard().removePersistentDomain();
    // The machine identity is built on it.
    if (!uuid.isEmpty())
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::General::UUID), uuid);
    showStoredValuesOfCurrentPane();
    Functions::showMessage(
        localized("The application is reset to the defaults!", "preferences"), AlertStyle::informational, window());
}
