#include "app/ui/TitleSlidesWindowController.h"

#include "app/ui/InterfaceIdentifier.h"
#include "platform/Localized.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"

#include <QSplitter>

TitleSlidesWindowController::TitleSlidesWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("TitleSlides"), parent)
{
    m_split = new QSplitter(Qt::Horizontal);
    m_split->setObjectName(QString::fromLatin1(InterfaceIdentifier::Storyboard::titleSlides));
    m_split->setAttribute(Qt::WA_DeleteOnClose, false);
    m_split->setWindowTitle(localized("Title Slides", "title slide preset window"));
    m_split->setChildrenCollapsible(true);
    auto* menu = new TitleSlidesMenuViewController;
    auto* canvas = new TitleSlidesMainViewController;
    m_split->addWidget(menu);
    m_split->addWidget(canvas);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({ 240, 800 });
    m_split->resize(1040, 560);
    setWindow(m_split);
}

TitleSlidesWindowController::~TitleSlidesWindowController() = default;

TitleSlidesMenuViewController* TitleSlidesWindowController::menuViewController() const
{
    return m_split->count() > 0 ? qobject_cast<TitleSlidesMenuViewController*>(m_split->widget(0)) : nullptr;
}

TitleSlidesMainViewController* TitleSlidesWindowController::mainViewController() const
{
    return m_split->count() > 1 ? qobject_cast<TitleSlidesMainViewController*>(m_split->widget(1)) : nullptr;
}

void TitleSlidesWindowController::toggleToolbar()
{
    if (auto* menu = menuViewController())
        menu->setVisible(!menu->isVisible());
}
