/*
 * Builds the window of a help book and registers the controller in a static map with one place per
 * book. show() is the way in: it returns the registered controller or makes one, looks for the
 * manual first in the locale's language and then in English, and hands it to the main view or
 * queues an error message. It leaves showing the window to its caller, as openApplicationHelp()
 * does. Closing takes the controller out of the map before its deferred deletion, so the next
 * show() starts with a new one.
 */
#include "app/ui/HelpWindowController.h"

#include "app/ui/HelpMainViewController.h"
#include "app/ui/HelpMenuViewController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Bundle.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

// Neither registers the controller nor loads a manual; show() does both. A controller built
// directly is therefore unknown to openWindow().
HelpWindowController::HelpWindowController(HelpType type, QObject* parent)
    : SkinnedWindowController(QStringLiteral("HelpWindow"), parent)
    , m_type(type)
{
    auto* helpWindow = new QWidget(nullptr, Qt::Window);
    helpWindow->setObjectName(QLatin1String(InterfaceIdentifier::Storyboard::help));
    helpWindow->setWindowTitle(displayName(type) + QLatin1Char(' ') + localized("Help", "Title on Helppage"));
    auto* layout = new QVBoxLayout(helpWindow);
    layout->setContentsMargins(0, 6, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    auto* sidebar = new QPushButton(localized("Topics", "help window button"), helpWindow);
    sidebar->setObjectName(QStringLiteral("toggleSidebar"));
    sidebar->setCheckable(true);
    // Starts checked because the outline starts visible; from then on a click flips the button's
    // state and, through toggleSidebar(), the outline.
    sidebar->setChecked(true);
    m_searchField = new QLineEdit(helpWindow);
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholderText(localized("Search", "help window search field"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setMaximumWidth(280);
    bar->addWidget(sidebar);
    bar->addStretch(1);
    bar->addWidget(m_searchField);
    layout->addLayout(bar);
    m_splitView = new QSplitter(Qt::Horizontal, helpWindow);
    m_menu = new HelpMenuViewController(m_splitView);
    m_main = new HelpMainViewController(m_splitView);
    m_main->setMenuViewController(m_menu);
    m_splitView->addWidget(m_menu);
    m_splitView->addWidget(m_main);
    m_splitView->setStretchFactor(0, 1);
    m_splitView->setStretchFactor(1, 3);
    // The outline starts with a quarter of the width, 240 of 960, and the higher stretch factor
    // gives the manual the larger part of what a wider window adds.
    m_splitView->setSizes({ 240, 720 });
    layout->addWidget(m_splitView, 1);
    helpWindow->resize(1000, 720);
    setWindow(helpWindow);

    connect(sidebar, &QPushButton::clicked, this, &HelpWindowController::toggleSidebar);
    // Escape closes the help as Ctrl+W does; in the search field with a search typed it first clears the search.
    auto* escape = new QAction(helpWindow);
    escape->setObjectName(QStringLiteral("closeOnEscape"));
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    helpWindow->addAction(escape);
    connect(escape, &QAction::triggered, this, [this] {
        if (m_searchField->hasFocus() && !m_searchField->text().isEmpty()) {
            // Clearing emits textChanged with an empty text, so the handler below also ends the
            // search in the main view.
            m_searchField->clear();
            return;
        }
        closeWindow();
    });
    // Return searches, as does clearing the field.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { m_main->search(m_searchField->text()); });
    // Typing alone starts no search. Only the change to an empty text is passed on, whether it
    // comes from the clear button, Escape or deleting the last character.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty())
            m_main->search(text);
    });
}

// Covers a controller that is deleted without its window having closed. After a normal close the
// entry is already gone, or belongs to a newer controller of the same book, which the comparison
// with this leaves in place.
HelpWindowController::~HelpWindowController()
{
    auto& open = openWindows();
    auto found = open.find(m_type);
    if (found != open.end() && found->second == this)
        open.erase(found);
}

// Also the first part of the manual's file name in helpPDFPath(), so a changed value looks for a
// different resource.
QString HelpWindowController::rawValue(HelpType type)
{
    switch (type) {
    case HelpType::Quorlane:
        return QStringLiteral("Quorlane");
    case HelpType::QorlRemote:
        return QStringLiteral("QorlRemote");
    case HelpType::QorlWatch:
        return QStringLiteral("QorlWatch");
    }
    return {};
}

// The comparison is case-sensitive and takes no display names: "QorlRemote" gives a book, "Qorl
// Remote" gives nothing.
std::optional<HelpType> HelpWindowController::fromRawValue(const QString& raw)
{
    for (HelpType type : { HelpType::Quorlane, HelpType::QorlRemote, HelpType::QorlWatch }) {
        if (raw == rawValue(type))
            return type;
    }
    return std::nullopt;
}

QString HelpWindowController::displayName(HelpType type)
{
    switch (type) {
    case HelpType::Quorlane:
        return QStringLiteral("Quorlane");
    case HelpType::QorlRemote:
        return QStringLiteral("Qorl Remote");
    case HelpType::QorlWatch:
        return QStringLiteral("Qorl Watch");
    }
    return {};
}

// The map is created on first use and does not own its controllers. Every entry must be erased
// before its controller dies, or openWindow() would return a dangling pointer.
std::map<HelpType, HelpWindowController*>& HelpWindowController::openWindows()
{
    static std::map<HelpType, HelpWindowController*> windows;
    return windows;
}

HelpWindowController* HelpWindowController::openWindow(HelpType type)
{
    auto& open = openWindows();
    auto found = open.find(type);
    return found == open.end() ? nullptr : found->second;
}

std::optional<QString> HelpWindowController::helpPDFPath(HelpType type, const QString& language)
{
    if (language.isEmpty())
        return std::nullopt;
    // For QorlRemote and "de" the resource is "QorlRemote Help de" of type "pdf".
    return Bundle::pathForResource(rawValue(type) + QStringLiteral(" Help ") + language, QStringLiteral("pdf"));
}

// A missing language, a missing file and a file that does not load all give null; only the last is
// logged. The caller owns the result.
std::unique_ptr<QPdfDocument> HelpWindowController::loadHelpPDF(HelpType type, const std::optional<QString>& language)
{
    if (!language)
        return nullptr;
    const auto path = helpPDFPath(type, *language);
    if (!path)
        return nullptr;
    auto document = std::make_unique<QPdfDocument>();
    if (document->load(*path) != QPdfDocument::Error::None) {
        logInternal(QStringLiteral("HelpWindowController"), QStringLiteral("The manual does not open: ") + *path);
        return nullptr;
    }
    return document;
}

HelpWindowController* HelpWindowController::show(HelpType type)
{
    if (HelpWindowController* open = openWindow(type))
        return open;
    // Has no parent to delete it; windowWillClose() schedules its deletion.
    auto* controller = new HelpWindowController(type);
    openWindows()[type] = controller;
    // "C" and other locales without a language go straight to English.
    std::optional<QString> language;
    // Keeps the part before the underscore, so "de_AT" becomes "de".
    const QString code = QLocale().name().section(QLatin1Char('_'), 0, 0);
    if (!code.isEmpty() && code != QLatin1String("C"))
        language = code;
    std::unique_ptr<QPdfDocument> manual = loadHelpPDF(type, language);
    // English is tried both when the language has no manual and when its file does not open.
    if (!manual) {
        language = QStringLiteral("en");
        manual = loadHelpPDF(type, language);
    }
    if (manual) {
        // Owned by the window, and so freed after the views that show it.
        controller->m_document = manual.release();
        controller->m_document->setParent(controller->window());
        // language now holds the code that gave the manual, so the links are looked up for that
        // same file. It cannot be empty here, since loadHelpPDF() returns null without a language.
        const std::optional<QString> path = helpPDFPath(type, *language);
        controller->m_main->loadManual(controller->m_document, path ? HelpLinks::forManual(*path) : HelpLinks());
        return controller;
    }
    QPointer<HelpWindowController> guard(controller);
    // After the caller has shown the window, on which the message is a sheet.
    QTimer::singleShot(0, controller, [guard] {
        if (!guard)
            return;
        // The guard is tested again in the callback because the window may have gone while the
        // message was open.
        Functions::showMessage(
            QStringLiteral("Help not found in the package!!"), AlertStyle::critical, guard->window(), [guard] {
                if (guard)
                    guard->closeWindow();
            });
    });
    return controller;
}

HelpWindowController* HelpWindowController::openApplicationHelp(const QString& anchor)
{
    HelpWindowController* controller = show(HelpType::Quorlane);
    controller->showWindow();
    const QString topic = anchor.trimmed();
    if (!topic.isEmpty())
        controller->mainViewController()->showOutlineItem(topic);
    return controller;
}

void HelpWindowController::installHelpButtonOpener()
{
    HelpButton::installOpener([](const QString& anchor) { openApplicationHelp(anchor); });
}

void HelpWindowController::toggleSidebar()
{
    // isVisible() is true only while the window itself is shown too, so the flip relies on a shown
    // window.
    m_menu->setVisible(!m_menu->isVisible());
}

void HelpWindowController::windowWillClose()
{
    auto& open = openWindows();
    auto found = open.find(m_type);
    if (found != open.end() && found->second == this)
        open.erase(found);
    SkinnedWindowController::windowWillClose();
    // Deletion waits for the event loop because this method still runs on the object while its
    // window closes.
    deleteLater();
}
