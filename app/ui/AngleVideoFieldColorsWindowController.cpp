#include "app/ui/AngleVideoFieldColorsWindowController.h"

#include "app/ui/FieldColorWizardWindowController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/FieldColorRescan.h"
#include "video/MainVideo.h"
#include "video/ui/AngleVideoFieldColorsViewController.h"
#include "video/ui/FieldColorWizardViewController.h"

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>

AngleVideoFieldColorsWindowController::AngleVideoFieldColorsWindowController(ProjectDocument* document)
    : SkinnedWindowController(QStringLiteral("AngleVideoFieldColors"), document)
    , m_document(document)
    , m_window(new QMainWindow)
    , m_split(new QSplitter)
    , m_sidebar(new QListWidget)
    , m_editor(new AngleVideoFieldColorsViewController)
{
    setObjectName(QStringLiteral("AngleVideoFieldColorsWindowController"));
    QToolBar* toolbar = m_window->addToolBar(localized("Field colors", "field color toolbar"));
    toolbar->setMovable(false);
    // Not localised: the labels change with the state and are compared as they stand.
    m_selectColor = toolbar->addAction(QStringLiteral("Select color"));
    m_selectColor->setObjectName(QStringLiteral("selectColor"));
    connect(m_selectColor, &QAction::triggered, this, [this] { toggleSelectColor(); });
    QAction* wizard = toolbar->addAction(localized("Field color wizard", "field color toolbar item"));
    wizard->setObjectName(QStringLiteral("openFieldColorWizard"));
    connect(wizard, &QAction::triggered, this, [this] { openFieldColorWizard(); });
    QAction* rescan = toolbar->addAction(localized("Rescan colors", "field color toolbar item"));
    rescan->setObjectName(QStringLiteral("rescanColors"));
    connect(rescan, &QAction::triggered, this, [this] { rescanAllColors(); });
    QAction* sidebarItem = toolbar->addAction(localized("Sidebar", "field color toolbar item"));
    sidebarItem->setObjectName(QStringLiteral("toggleSidebar"));
    connect(sidebarItem, &QAction::triggered, this, [this] { toggleSidebar(); });

    m_sidebar->setObjectName(QStringLiteral("fieldColorVideos"));
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_editor);
    m_split->setStretchFactor(1, 1);
    m_window->setCentralWidget(m_split);
    m_window->resize(900, 560);
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto videos = m_document ? m_document->projectAngles().angles()->allVideos()
                                       : std::vector<std::shared_ptr<AngleVideo>> {};
        m_editor->setAngleVideo(row >= 0 && row < int(videos.size()) ? videos[size_t(row)] : nullptr);
    });
    setSubtitle(localized("Field color selector", "angle video color detection"));
    setWindow(m_window);
    reloadSidebar();
}

AngleVideoFieldColorsWindowController* AngleVideoFieldColorsWindowController::show(
    ProjectDocument* document, QWidget* parentWindow)
{
    if (!document)
        return nullptr;
    if (document->captureMode()) {
        Functions::showMessage(
            localized("This function is not available while in capture mode.", "Trying to load window in capture mode."),
            AlertStyle::informational, parentWindow);
        return nullptr;
    }
    auto* controller
        = document->findChild<AngleVideoFieldColorsWindowController*>(QString(), Qt::FindDirectChildrenOnly);
    if (!controller)
        controller = new AngleVideoFieldColorsWindowController(document);
    controller->showWindow();
    return controller;
}

FieldColorWizardWindowController* AngleVideoFieldColorsWindowController::fieldColorWizardWindowController() const
{
    return m_fieldColorWizardWindowController;
}

void AngleVideoFieldColorsWindowController::openFieldColorWizard()
{
    if (isRecording()) {
        Functions::runModalAlert(QStringLiteral("Unable to start field color wizard during capture."),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
        return;
    }
    if (!m_fieldColorWizardWindowController)
        m_fieldColorWizardWindowController = new FieldColorWizardWindowController(m_document, this);
    m_fieldColorWizardWindowController->showWindow();
}

void AngleVideoFieldColorsWindowController::openFieldColorWizard(const std::shared_ptr<AngleVideo>& video)
{
    if (isRecording()) {
        Functions::showMessage(
            QStringLiteral("Unable to start field color wizard during capture."), AlertStyle::informational, m_window);
        return;
    }
    // Set before the window shows, so that the first showing already selects it.
    if (!m_fieldColorWizardWindowController)
        m_fieldColorWizardWindowController = new FieldColorWizardWindowController(m_document, this);
    m_fieldColorWizardWindowController->contentViewController()->setPreferredAngleVideo(video);
    openFieldColorWizard();
}

bool AngleVideoFieldColorsWindowController::selectVideo(const AngleVideo& video)
{
    if (!m_document)
        return false;
    const auto videos = m_document->projectAngles().angles()->allVideos();
    for (std::size_t index = 0; index < videos.size(); ++index) {
        if (videos[index].get() == &video && static_cast<int>(index) < m_sidebar->count()) {
            m_sidebar->setCurrentRow(static_cast<int>(index));
            return true;
        }
    }
    return false;
}

void AngleVideoFieldColorsWindowController::reloadSidebar()
{
    QSignalBlocker blocker(m_sidebar);
    m_sidebar->clear();
    if (!m_document)
        return;
    for (const auto& video : m_document->projectAngles().angles()->allVideos())
        m_sidebar->addItem(video->fileName());
    blocker.unblock();
    if (m_sidebar->count() > 0)
        m_sidebar->setCurrentRow(0);
}

void AngleVideoFieldColorsWindowController::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    m_window->setWindowTitle(localized("Field Colors", "field color window") + QStringLiteral(" — ") + subtitle);
}

bool AngleVideoFieldColorsWindowController::isRecording() const
{
    return m_document && m_document->mainVideo() && m_document->mainVideo()->recording();
}

void AngleVideoFieldColorsWindowController::toggleSelectColor()
{
    const bool selecting = !m_editor->isSelecting();
    m_editor->setSelecting(selecting);
    m_selectColor->setText(selecting ? QStringLiteral("Stop selecting") : QStringLiteral("Select color"));
}

void AngleVideoFieldColorsWindowController::toggleSidebar()
{
    m_sidebar->setVisible(!m_sidebar->isVisible());
}

void AngleVideoFieldColorsWindowController::rescanAllColors()
{
    if (isRecording()) {
        Functions::showMessage(localized("Unable to rescan colors during capture.", "During capture this is not allowed"),
            AlertStyle::informational, m_window);
        return;
    }
    if (!m_document)
        return;
    QPointer<AngleVideoFieldColorsWindowController> self(this);
    Functions::confirmAsync(localized("Are you sure you want to rescan all the angle videos? This will undo any custom "
                                      "colors and reset to the default colors found by Quorlane.",
                                "angle video color detection"),
        m_window, [self](bool yes) {
            if (self && yes)
                self->runRescan();
        });
}

void AngleVideoFieldColorsWindowController::runRescan()
{
    if (!m_document)
        return;
    // The editor's unsaved picks would otherwise be saved over the new colours.
    const int row = m_sidebar->currentRow();
    m_editor->endEditing();
    setSubtitle(localized("Scanning colors... please wait", "angle video color detection"));
    QPointer<AngleVideoFieldColorsWindowController> self(this);
    FieldColorRescan::run(m_document->projectAngles().angles()->allVideos(), [self, row](const QStringList& failures) {
        if (!self)
            return;
        self->scanFinished(failures);
        const auto videos = self->m_document ? self->m_document->projectAngles().angles()->allVideos()
                                             : std::vector<std::shared_ptr<AngleVideo>> {};
        if (row >= 0 && row < int(videos.size()) && !self->m_editor->angleVideo())
            self->m_editor->setAngleVideo(videos[size_t(row)]);
    });
}

void AngleVideoFieldColorsWindowController::scanFinished(const QStringList& failures)
{
    if (failures.isEmpty())
        Functions::showMessage(
            localized("Scanning successful", "angle video color detection"), AlertStyle::informational, m_window);
    else
        Functions::showMessage(localized("Scanning error for videos:", "angle video color detection")
                + QLatin1Char(' ') + failures.join(QStringLiteral(", ")),
            AlertStyle::warning, m_window);
    setSubtitle(localized("Field color selector", "angle video color detection"));
    m_editor->showFrame();
}

void AngleVideoFieldColorsWindowController::windowWillClose()
{
    m_editor->endEditing();
    SkinnedWindowController::windowWillClose();
    setParent(nullptr);
    deleteLater();
}
