#include "app/ui/TitleSlidesWindowController.h"

#include "app/ui/InterfaceIdentifier.h"
#include "platform/Localized.h"
#include "playlist/ui/TitleSlidesInspectorViewController.h"
#include "playlist/ui/TitleSlidesMainViewController.h"
#include "playlist/ui/TitleSlidesMenuViewController.h"

#include <QSplitter>

#include <algorithm>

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
    auto* inspector = new TitleSlidesInspectorViewController;
    m_split->addWidget(menu);
    m_split->addWidget(canvas);
    m_split->addWidget(inspector);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setStretchFactor(2, 0);
    m_split->setSizes({ 240, 800, 280 });
    m_split->resize(1320, 600);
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

TitleSlidesInspectorViewController* TitleSlidesWindowController::inspectorViewController() const
{
    return m_split->count() > 2 ? qobject_cast<TitleSlidesInspectorViewController*>(m_split->widget(2)) : nullptr;
}

void TitleSlidesWindowController::toggleInspector()
{
    TitleSlidesInspectorViewController* inspector = inspectorViewController();
    if (!inspector)
        return;
    QList<int> sizes = m_split->sizes();
    const bool collapsed = sizes.value(2) == 0;
    const int width = collapsed ? std::max(inspector->sizeHint().width(), 260) : 0;
    sizes[1] = std::max(0, sizes[1] + sizes[2] - width);
    sizes[2] = width;
    m_split->setSizes(sizes);
}

void TitleSlidesWindowController::toggleToolbar()
{
    if (auto* menu = menuViewController())
        menu->setVisible(!menu->isVisible());
}
