#include "subvideo/ui/SubVideoViewController.h"

#include "subvideo/ui/SubVideoVideoControlsViewController.h"

#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/SubVideo.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "platform/UserDefaults.h"
#include "video/ui/PlayerViewCustom.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoHighlightschemeViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/Angles.h"

#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using P = PreferenceIdentifier;

} // namespace

SubVideoViewController::SubVideoViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("SubVideoViewController"));
    setFocusPolicy(Qt::StrongFocus);
    // The main drawing toolbar above the picture or in a column beside it; its options always above the picture.
    m_subVideoStackView = new QHBoxLayout(this);
    m_subVideoStackView->setObjectName(QStringLiteral("subVideoStackView"));
    m_subVideoStackView->setContentsMargins(0, 0, 0, 0);
    m_subVideoStackView->setSpacing(0);
    m_videoColumn = new QVBoxLayout;
    m_videoColumn->setContentsMargins(0, 0, 0, 0);
    m_subVideoStackView->addLayout(m_videoColumn, 1);
    m_subVideoView = new SubVideoView(this);
    // A click on the picture gives the window's keys back to this controller, which hands the drawing tool its keys
    // first: the overlay itself lies in the picture's scroll view, which would take the arrows to scroll.
    if (DrawingView* overlay = m_subVideoView->drawingView())
        overlay->setFocusProxy(this);
    m_drawingToolMainToolbar = new DrawingToolMainToolbar(this);
    m_drawingToolMainToolbar->setDrawingView(m_subVideoView->drawingView());
    m_videoColumn->addWidget(m_drawingToolMainToolbar);
    m_drawingToolSubToolbar = new DrawingToolSubToolbar(this);
    m_drawingToolMainToolbar->setSubToolbar(m_drawingToolSubToolbar);
    m_videoColumn->addWidget(m_drawingToolSubToolbar);
    m_videoColumn->addWidget(m_subVideoView, 1);

    m_fieldColourWarningView = new QLabel(this);
    m_fieldColourWarningView->setObjectName(QStringLiteral("fieldColourWarningView"));
    m_fieldColourWarningView->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(0, 0, 0, 160); color: white; padding: 4px; }"));
    m_fieldColourWarningView->setWordWrap(true);
    m_fieldColourWarningView->setTextFormat(Qt::RichText);
    m_fieldColourWarningView->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(m_fieldColourWarningView, &QLabel::linkActivated, this, [this] { showFieldColourWizard(); });
    m_fieldColourWarningView->hide();
    m_markForRemovalView = new QWidget(this);
    m_markForRemovalView->setObjectName(QStringLiteral("markForRemovalView"));
    m_markForRemovalView->setStyleSheet(QStringLiteral("#markForRemovalView { background: rgba(160, 30, 30, 200); }"
                                                       " QLabel { color: white; padding: 4px; }"));
    auto* banner = new QHBoxLayout(m_markForRemovalView);
    banner->setContentsMargins(4, 2, 4, 2);
    banner->addWidget(new QLabel(localized("This highlight is marked for removal.",
                                     "banner over the sub video while its highlight is marked for removal"),
        m_markForRemovalView));
    auto* unmark = new QPushButton(localized("Keep", "button that takes the mark for removal off"), m_markForRemovalView);
    unmark->setObjectName(QStringLiteral("unmarkForRemoval"));
    unmark->setFocusPolicy(Qt::NoFocus);
    banner->addWidget(unmark);
    m_markForRemovalView->hide();
    connect(unmark, &QPushButton::clicked, this, [this] {
        if (m_subVideoView)
            m_subVideoView->setMarkForRemoval(false);
    });
    connect(m_subVideoView, &SubVideoView::markForRemovalChanged, m_markForRemovalView, [this](bool marked) {
        m_markForRemovalView->setVisible(marked);
        if (marked)
            placeWarning();
    });
    connect(m_subVideoView, &SubVideoView::fieldColourWarningChanged, m_fieldColourWarningView, [this](bool visible) {
        // Says which is so: no colours to key the picture with, or colours that too little of the picture shows (the
        // picture is keyed all the same).
        const QString reason = m_subVideoView->fieldColoursKnown()
            ? localized("Too little of this picture shows the field colours of this video: drawings show only "
                        "where it does.",
                "warning over the sub video when the field colours are known but the picture shows little field")
            : localized("Drawing under players is not available: the field colours of this video are not known.",
                "warning over the sub video when drawings cannot be placed under the players");
        m_fieldColourWarningView->setText(reason.toHtmlEscaped() + QStringLiteral(" <a href=\"fieldColours\">")
            + localized("Set the field colours…", "link in the warning over the sub video").toHtmlEscaped()
            + QStringLiteral("</a>"));
        m_fieldColourWarningView->setVisible(visible);
        if (visible)
            placeWarning();
    });
    // The tool starts as the analyst left it in the last ordinary window.
    // (The tool is on from its start: only a switch off needs telling.)
    const QVariant stored = UserDefaults::standard().objectForKey(QString::fromLatin1(P::Playback::Sub::showDrawingToolSubVideo));
    if (stored.typeId() == QMetaType::Bool && !stored.toBool())
        setDrawingToolEnabled(false);
}

void SubVideoViewController::showEvent(QShowEvent* event)
{
    QorlViewController::showEvent(event);
    placeDrawingToolbars(drawingToolPositionFromRaw(
        Preferences::getInt(QString::fromLatin1(P::Playback::Sub::drawingToolPosition), 0)));
    updateDrawingToolbarVisibility();
}

void SubVideoViewController::placeDrawingToolbars(DrawingToolPosition position)
{
    m_drawingToolPosition = position;
    auto* bar = qobject_cast<QBoxLayout*>(m_drawingToolMainToolbar->layout());
    m_subVideoStackView->removeWidget(m_drawingToolMainToolbar);
    m_videoColumn->removeWidget(m_drawingToolMainToolbar);
    switch (position) {
    case DrawingToolPosition::Default:
        m_videoColumn->insertWidget(0, m_drawingToolMainToolbar);
        break;
    case DrawingToolPosition::Left:
        m_subVideoStackView->insertWidget(0, m_drawingToolMainToolbar);
        break;
    case DrawingToolPosition::Right:
        m_subVideoStackView->addWidget(m_drawingToolMainToolbar);
        break;
    }
    if (bar)
        bar->setDirection(
            position == DrawingToolPosition::Default ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void SubVideoViewController::setDrawingToolEnabled(bool enabled)
{
    if (!m_subVideoView)
        return;
    if (DrawingView* drawingView = m_subVideoView->drawingView())
        drawingView->drawingTool()->setEnabled(enabled);
    m_subVideoView->updateDrawingUnderAvailability();
    updateDrawingToolbarVisibility();
}

void SubVideoViewController::toggleDrawingTool()
{
    DrawingView* drawingView = m_subVideoView ? m_subVideoView->drawingView() : nullptr;
    if (!drawingView)
        return;
    const auto tool = drawingView->drawingTool();
    tool->setEnabled(!tool->isEnabled()); // loads the current entry's drawing again
    m_subVideoView->updateDrawingUnderAvailability();
    updateDrawingToolbarVisibility();
    // Search results and the resizing of a highlight are no ordinary windows: the next window ignores them.
    if (const auto subvideo = m_subVideoView->subvideo(); subvideo && !subvideo->readOnly() && !subvideo->resizing())
        Preferences::set(QString::fromLatin1(P::Playback::Sub::showDrawingToolSubVideo),
            m_drawingToolMainToolbar->isVisibleTo(this));
}

void SubVideoViewController::updateDrawingToolbarVisibility()
{
    DrawingView* drawingView = m_subVideoView ? m_subVideoView->drawingView() : nullptr;
    if (!drawingView)
        return;
    const bool visible = drawingView->drawingTool()->isEnabled() && !drawingView->isTracking();
    m_drawingToolMainToolbar->setVisible(visible);
    m_drawingToolSubToolbar->setVisible(visible);
    if (PlayerViewCustom* player = m_subVideoView->subVideoPlayer())
        player->updateAngleNameLayers();
}

void SubVideoViewController::showFieldColourWizard()
{
    std::shared_ptr<AngleVideo> video;
    const auto entry = m_subVideoView ? m_subVideoView->currentHighlight() : nullptr;
    const auto layout = entry ? entry->angleLayout() : nullptr;
    if (layout && !layout->positions.empty()) {
        if (const auto angle = layout->positions.front().angle.lock()) {
            if (const auto angles = angle->angles.lock()) {
                const auto videos = angles->allVideos();
                if (!videos.empty())
                    video = videos.front();
            }
        }
    }
    if (video && isSignalConnected(QMetaMethod::fromSignal(&SubVideoViewController::fieldColoursRequested))) {
        emit fieldColoursRequested(video);
        return;
    }
    Functions::showMessage(localized("Unable to load the color wizard.", "The color selection wizard could not be opened"),
        AlertStyle::critical, window());
}

bool SubVideoViewController::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && handleSubVideoKeys(key)) {
            key->accept();
            return true;
        }
    }
    return QorlViewController::event(event);
}

void SubVideoViewController::keyPressEvent(QKeyEvent* event)
{
    const bool closing = event->key() == Qt::Key_Escape;
    bool handled = handleSubVideoKeys(event);
    // An angle layout's hot key switches the layout and still reaches the tagging panel.
    if (!closing && m_videoControls)
        handled = m_videoControls->chooseAngleLayoutForKey(*event) || handled;
    // A key the window uses may still be a button's hot key.
    if (!closing && m_taggingPanel)
        handled = m_taggingPanel->handleKeyDown(*event) || handled;
    if (handled) {
        event->accept();
        return;
    }
    QorlViewController::keyPressEvent(event);
}

void SubVideoViewController::keyReleaseEvent(QKeyEvent* event)
{
    if (m_subVideoView && m_subVideoView->handleKeyUp(event)) {
        event->accept();
        return;
    }
    QorlViewController::keyReleaseEvent(event);
}

void SubVideoViewController::setTaggingPanel(SubVideoHighlightschemeViewController* panel) {
    m_taggingPanel = panel;
}

void SubVideoViewController::setVideoControls(SubVideoVideoControlsViewController* controls)
{
    m_videoControls = controls;
}

bool SubVideoViewController::handleSubVideoKeys(QKeyEvent* event)
{
    if (!m_subVideoView)
        return false;
    // The drawing tool sees keys first: its Escape ends a drawing in progress before the window closes.
    DrawingView* drawingView = m_subVideoView->drawingView();
    if (drawingView && drawingView->drawingTool()->isEnabled() && drawingView->handleKeyDown(event))
        return true;
    if (event->key() == Qt::Key_Escape) {
        emit closeRequested();
        return true;
    }
    return m_subVideoView->handleNavigationKey(event);
}

void SubVideoViewController::resizeEvent(QResizeEvent* event)
{
    QorlViewController::resizeEvent(event);
    placeWarning();
}

namespace {

// Half the width the angle dots take at the bottom edge, and a margin.
constexpr int angleDotsRoom = 70;

} // namespace

void SubVideoViewController::placeWarning()
{
    // Below the drawing toolbar and its options when they show.
    // The main toolbar lies above the picture only in its default place.
    QWidget* above = m_drawingToolSubToolbar && m_drawingToolSubToolbar->isVisible()
        ? static_cast<QWidget*>(m_drawingToolSubToolbar)
        : (m_drawingToolPosition == DrawingToolPosition::Default ? m_drawingToolMainToolbar : nullptr);
    const int top = above && above->isVisible() ? above->geometry().bottom() + 1 : 0;
    // In the picture's bottom left corner: the overlay boxes stack from the top left and the angle dots sit in
    // the middle of the bottom edge, so the notice covers neither.
    const QRect picture = m_subVideoView->geometry();
    const int width = std::min(picture.width() / 2 - angleDotsRoom, 420);
    m_fieldColourWarningView->setFixedWidth(std::max(width, 100));
    // As tall as its wrapped lines at that width: a label's own size hint measures them at a width of its choosing,
    // which cut the last line, its link.
    m_fieldColourWarningView->resize(
        m_fieldColourWarningView->width(), m_fieldColourWarningView->heightForWidth(m_fieldColourWarningView->width()));
    m_fieldColourWarningView->move(
        picture.left() + 8, std::max(top + 8, picture.bottom() - 8 - m_fieldColourWarningView->height()));
    m_fieldColourWarningView->raise();
    m_markForRemovalView->adjustSize();
    m_markForRemovalView->move(std::max(0, (this->width() - m_markForRemovalView->width()) / 2), top + 8);
    m_markForRemovalView->raise();
}
