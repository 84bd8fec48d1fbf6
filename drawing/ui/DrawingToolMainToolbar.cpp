#include "drawing/ui/DrawingToolMainToolbar.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "drawing/QorlColorPanel.h"
#include "drawing/ui/ColorPickerView.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include "playlist/PlaylistHighlight.h"
#include "subvideo/SubVideoHighlight.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QToolButton>
#include <QUuid>

#include <cmath>

#include <utility>

namespace {

using Keys = PreferenceIdentifier::DrawingTool;

// The colour and alpha keys of a tool kind; none for the cursor.
std::optional<std::pair<const char*, const char*>> toolColorKeys(DrawingObjectType type)
{
    switch (type) {
    case DrawingObjectType::none:
        return std::nullopt;
    case DrawingObjectType::text:
        return std::pair { Keys::Text::DrawingToolTextColorV2, Keys::Text::DrawingToolTextAlphaV2 };
    case DrawingObjectType::line:
        return std::pair { Keys::Line::DrawingToolLineColorV2, Keys::Line::DrawingToolLineAlphaV2 };
    case DrawingObjectType::oval:
        return std::pair { Keys::Shape::Oval::DrawingToolShapeOvalColorV2,
            Keys::Shape::Oval::DrawingToolShapeOvalAlphaV2 };
    case DrawingObjectType::rect:
        return std::pair { Keys::Shape::Rect::DrawingToolShapeRectColorV2,
            Keys::Shape::Rect::DrawingToolShapeRectAlphaV2 };
    case DrawingObjectType::area:
        return std::pair { Keys::Area::DrawingToolAreaColorV2, Keys::Area::DrawingToolAreaAlphaV2 };
    case DrawingObjectType::freehand:
        return std::pair { Keys::Freehand::DrawingToolFreehandColorV2, Keys::Freehand::DrawingToolFreehandAlphaV2 };
    case DrawingObjectType::spotlight:
        return std::pair { Keys::SpotLight::DrawingToolSpotlightColorV2, Keys::SpotLight::DrawingToolSpotlightAlphaV2 };
    case DrawingObjectType::pointer:
        return std::pair { Keys::Pointer::DrawingToolPointerColorV2, Keys::Pointer::DrawingToolPointerAlphaV2 };
    case DrawingObjectType::spotlightConnector:
        return std::pair { Keys::SpotLightConnector::DrawingToolSpotLightConnectorColorV2,
            Keys::SpotLightConnector::DrawingToolSpotLightConnectorAlphaV2 };
    case DrawingObjectType::movePlayer:
        return std::pair { Keys::MovePlayer::DrawingToolMovePlayerColorV2,
            Keys::MovePlayer::DrawingToolMovePlayerAlphaV2 };
    case DrawingObjectType::zoom:
        return std::pair { Keys::Zoom::DrawingToolZoomColorV2, Keys::Zoom::DrawingToolZoomAlphaV2 };
    case DrawingObjectType::calloutPlayer:
        return std::pair { Keys::CalloutPlayer::DrawingToolCalloutPlayerColorV2,
            Keys::CalloutPlayer::DrawingToolCalloutPlayerAlphaV2 };
    case DrawingObjectType::quadrant:
        return std::pair { Keys::Quadrant::DrawingToolQuadrantColor, Keys::Quadrant::DrawingToolQuadrantAlpha };
    }
    return std::nullopt;
}

// The kinds that can be drawn so far.
bool toolIsBuilt(DrawingObjectType type)
{
    switch (type) {
    case DrawingObjectType::none:
    case DrawingObjectType::line:
    case DrawingObjectType::oval:
    case DrawingObjectType::rect:
    case DrawingObjectType::area:
    case DrawingObjectType::freehand:
    case DrawingObjectType::pointer:
    case DrawingObjectType::quadrant:
    case DrawingObjectType::spotlight:
    case DrawingObjectType::spotlightConnector:
    case DrawingObjectType::text:
    case DrawingObjectType::zoom:
    case DrawingObjectType::movePlayer:
    case DrawingObjectType::calloutPlayer:
        return true;
    default:
        return false;
    }
}

QToolButton* makeActionButton(QWidget* parent, const QString& name, const QString& title, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(title);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

DrawingToolMainToolbar::DrawingToolMainToolbar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawingToolMainToolbar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    using T = DrawingObjectType;
    addToolButton(m_cursor, T::none, QStringLiteral("↖"), localized("Select", "drawing toolbar tool tip"));
    addToolButton(m_line, T::line, QStringLiteral("↗"), localized("Line", "drawing toolbar tool tip"));
    addToolButton(m_oval, T::oval, QStringLiteral("◯"), localized("Oval", "drawing toolbar tool tip"));
    addToolButton(m_rect, T::rect, QStringLiteral("▭"), localized("Rectangle", "drawing toolbar tool tip"));
    addToolButton(m_area, T::area, QStringLiteral("⬠"), localized("Area", "drawing toolbar tool tip"));
    addToolButton(m_freehand, T::freehand, QStringLiteral("✎"), localized("Freehand", "drawing toolbar tool tip"));
    addToolButton(m_spotlight, T::spotlight, QStringLiteral("◎"), localized("Spotlight", "drawing toolbar tool tip"));
    addToolButton(m_spotlightConnector, T::spotlightConnector, QStringLiteral("◎‒◎"),
        localized("Connect spotlights", "drawing toolbar tool tip"));
    addToolButton(
        m_movePlayer, T::movePlayer, QStringLiteral("⇢"), localized("Move player", "drawing toolbar tool tip"));
    addToolButton(m_calloutPlayer, T::calloutPlayer, QStringLiteral("☆"),
        localized("Call out player", "drawing toolbar tool tip"));
    addToolButton(m_pointer, T::pointer, QStringLiteral("✚"), localized("Pointer", "drawing toolbar tool tip"));
    addToolButton(m_text, T::text, QStringLiteral("T"), localized("Text", "drawing toolbar tool tip"));
    addToolButton(m_zoom, T::zoom, QStringLiteral("⊕"), localized("Zoom", "drawing toolbar tool tip"));
    addToolButton(m_quadrant, T::quadrant, QStringLiteral("◔"), localized("Quadrant", "drawing toolbar tool tip"));
    m_cursor->setChecked(true);

    layout->addSpacing(12);
    m_stillFrame = makeActionButton(this, QStringLiteral("stillFrame"), QStringLiteral("❚❚"),
        localized("Add a still frame", "drawing toolbar tool tip"));
    m_moveUnder = makeActionButton(this, QStringLiteral("moveDrawingUnder"), QStringLiteral("⤓"),
        localized("Move drawings under the player mask", "drawing toolbar tool tip"));
    m_moveAbove = makeActionButton(this, QStringLiteral("moveDrawingAbove"), QStringLiteral("⤒"),
        localized("Move drawings above the player mask", "drawing toolbar tool tip"));
    m_remove = makeActionButton(
        this, QStringLiteral("remove"), QStringLiteral("✕"), localized("Remove drawings", "drawing toolbar tool tip"));
    for (QToolButton* button : { m_stillFrame, m_moveUnder, m_moveAbove, m_remove })
        layout->addWidget(button);
    connect(m_stillFrame, &QToolButton::clicked, this, [this] { stillFrame(); });
    connect(m_moveUnder, &QToolButton::clicked, this, [this] { moveDrawings(DrawingObjectSortingOrder::preferUnder); });
    connect(m_moveAbove, &QToolButton::clicked, this, [this] { moveDrawings(DrawingObjectSortingOrder::preferAbove); });
    connect(m_remove, &QToolButton::clicked, this, [this] { remove(); });

    layout->addSpacing(12);
    m_cleanOnPlay = new QCheckBox(localized("Clean on play", "drawing toolbar check box"), this);
    m_cleanOnPlay->setObjectName(QStringLiteral("cleanOnPlay"));
    m_cleanOnPlay->setChecked(Preferences::getBool(QString::fromLatin1(Keys::DrawingToolCleanOnPlay), false));
    connect(m_cleanOnPlay, &QCheckBox::toggled, this, [this](bool on) { cleanOnPlayToggled(on); });
    layout->addWidget(m_cleanOnPlay);
    layout->addStretch(1);
}

void DrawingToolMainToolbar::addToolButton(
    QToolButton*& slot, DrawingObjectType type, const QString& title, const QString& toolTip)
{
    auto* button = makeActionButton(this, QString(), title, toolTip);
    button->setCheckable(true);
    button->setEnabled(toolIsBuilt(type));
    button->setMinimumWidth(28);
    slot = button;
    static_cast<QHBoxLayout*>(layout())->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, button, type] {
        // An area left open is finished before another tool takes over.
        if (m_drawingView)
            m_drawingView->finishOpenArea();
        selectToolButton(button, type, true);
    });
}

void DrawingToolMainToolbar::setDrawingView(DrawingView* view)
{
    m_drawingView = view;
    if (view)
        view->setDrawingToolMainToolbar(this);
    if (m_subToolbar)
        m_subToolbar->setDrawingView(view);
}

DrawingToolSubToolbar* DrawingToolMainToolbar::subToolbar() const
{
    return m_subToolbar;
}

void DrawingToolMainToolbar::setSubToolbar(DrawingToolSubToolbar* subToolbar)
{
    m_subToolbar = subToolbar;
    if (!subToolbar)
        return;
    subToolbar->setDrawingView(m_drawingView);
    if (m_drawingView)
        m_drawingView->connectColorPicker();
    subToolbar->showTool(m_selectedType);
}

std::vector<QToolButton*> DrawingToolMainToolbar::toolButtons() const
{
    return { m_cursor, m_line, m_oval, m_rect, m_area, m_freehand, m_spotlight, m_spotlightConnector, m_movePlayer,
        m_calloutPlayer, m_pointer, m_text, m_zoom, m_quadrant };
}

QToolButton* DrawingToolMainToolbar::buttonForType(DrawingObjectType type) const
{
    using T = DrawingObjectType;
    switch (type) {
    case T::text:
        return m_text;
    case T::line:
        return m_line;
    case T::oval:
        return m_oval;
    case T::rect:
        return m_rect;
    case T::area:
        return m_area;
    case T::freehand:
        return m_freehand;
    case T::spotlight:
        return m_spotlight;
    case T::pointer:
        return m_pointer;
    case T::spotlightConnector:
        return m_spotlightConnector;
    case T::movePlayer:
        return m_movePlayer;
    case T::zoom:
        return m_zoom;
    case T::calloutPlayer:
        return m_calloutPlayer;
    case T::quadrant:
        return m_quadrant;
    case T::none:
        break;
    }
    return m_cursor;
}

std::shared_ptr<DrawingTool> DrawingToolMainToolbar::tool() const
{
    return m_drawingView ? m_drawingView->drawingTool() : nullptr;
}

void DrawingToolMainToolbar::deselectFirstSelected()
{
    const auto drawingTool = tool();
    if (!drawingTool)
        return;
    for (const auto& object : drawingTool->objects()) {
        if (object->isSelected) {
            object->isSelected = false;
            if (const auto owner = object->drawingTool())
                owner->updateSelection(false);
            break;
        }
    }
    if (m_drawingView)
        m_drawingView->update();
}

void DrawingToolMainToolbar::selectToolButton(QToolButton* button, DrawingObjectType type, bool deselectObjects)
{
    if (button->isChecked()) {
        if (deselectObjects)
            deselectFirstSelected();
        for (QToolButton* other : toolButtons()) {
            if (other != button)
                other->setChecked(false);
        }
        if (m_subToolbar)
            m_subToolbar->showTool(type);
        m_selectedType = type;
        showToolColor();
        return;
    }
    updateButtons(DrawingObjectType::none);
    if (m_subToolbar)
        m_subToolbar->showTool(DrawingObjectType::none);
    m_selectedType = DrawingObjectType::none;
}

void DrawingToolMainToolbar::selectTool(const DrawingObject& object)
{
    QToolButton* button = buttonForType(object.type());
    button->setChecked(true);
    selectToolButton(button, object.type(), false);
}

void DrawingToolMainToolbar::updateButtons(DrawingObjectType type)
{
    deselectFirstSelected();
    for (QToolButton* button : toolButtons())
        button->setChecked(false);
    buttonForType(type)->setChecked(true);
    m_selectedType = type;
}

void DrawingToolMainToolbar::showToolColor()
{
    const auto keys = toolColorKeys(m_selectedType);
    if (!keys)
        return;
    const QVariant stored = Preferences::get(QString::fromLatin1(keys->first), QVariant());
    if (stored.typeId() != QMetaType::QColor)
        return;
    bool isNumber = false;
    double alpha = Preferences::get(QString::fromLatin1(keys->second), QVariant()).toDouble(&isNumber);
    if (!isNumber)
        alpha = 0;
    QColor color = stored.value<QColor>();
    color.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    QorlColorPanel::shared().showColor(color);
    if (m_subToolbar)
        m_subToolbar->colorPickerView()->setColor(color, false, true, false);
}

void DrawingToolMainToolbar::storeToolColor(const QColor& color, double alpha)
{
    const auto keys = toolColorKeys(m_selectedType);
    if (!keys)
        return;
    Preferences::set(QString::fromLatin1(keys->first), color);
    Preferences::set(QString::fromLatin1(keys->second), static_cast<float>(alpha));
    if (m_selectedType != DrawingObjectType::spotlightConnector)
        return;
    // Spotlights join in the connector's colour unless a drawing is selected.
    if (const auto drawingTool = tool()) {
        for (const auto& object : drawingTool->objects()) {
            if (object->isSelected)
                return;
        }
    }
    Preferences::set(QString::fromLatin1(Keys::SpotLight::DrawingToolSpotlightColorV2), color);
    Preferences::set(QString::fromLatin1(Keys::SpotLight::DrawingToolSpotlightAlphaV2), static_cast<float>(alpha));
}

namespace {

void applySortingOrder(DrawingObject& object, DrawingObjectSortingOrder order)
{
    const auto owner = object.drawingTool();
    const bool wasAuto = object.preferredSortingOrderAutoSet;
    object.preferredSortingOrderAutoSet = false;
    if (wasAuto && owner)
        owner->placeLayers(object);
    const bool changed = object.sortingOrderPrefered() != order;
    object.setSortingOrderPrefered(order);
    if (changed && owner)
        owner->placeLayers(object);
}

} // namespace

void DrawingToolMainToolbar::moveDrawings(DrawingObjectSortingOrder order)
{
    const auto drawingTool = tool();
    if (!drawingTool)
        return;
    const auto finish = [view = m_drawingView, drawingTool] {
        drawingTool->updateSelection(true);
        if (view) {
            view->drawingsEdited();
            view->presentationRefresh();
            view->update();
        }
    };
    std::shared_ptr<DrawingObject> selected;
    for (const auto& object : drawingTool->objects()) {
        if (object->isSelected) {
            selected = object;
            break;
        }
    }
    if (selected) {
        const auto edited = drawingTool->editableObject(selected);
        if (const auto drawing = drawingTool->animatedDrawing()) {
            for (const auto& animated : drawing->objects) {
                for (const auto& keyframe : animated->objects) {
                    if (keyframe->uniqueID == edited->uniqueID && keyframe != edited)
                        applySortingOrder(*keyframe, order);
                }
            }
        }
        applySortingOrder(*edited, order);
        finish();
        return;
    }
    std::vector<std::shared_ptr<DrawingObject>> all = drawingTool->objects();
    if (const auto drawing = drawingTool->animatedDrawing()) {
        for (const auto& animated : drawing->objects)
            all.insert(all.end(), animated->objects.begin(), animated->objects.end());
    }
    if (all.empty())
        return;
    const QString question = order == DrawingObjectSortingOrder::preferUnder
        ? localized("Do you want to move all drawings in this highlight under the player mask?",
            "move drawing objects without selecting in drawing tool (all)")
        : localized("Do you want to move all drawings in this highlight above the player mask?",
            "move drawing objects without selecting in drawing tool (all)");
    Functions::confirmAsync(question, window(), [all = std::move(all), order, finish](bool yes) {
        if (!yes)
            return;
        for (const auto& object : all)
            applySortingOrder(*object, order);
        finish();
    });
}

void DrawingToolMainToolbar::remove()
{
    const auto drawingTool = tool();
    if (!drawingTool)
        return;
    for (const auto& object : drawingTool->objects()) {
        if (object->isSelected) {
            const auto kept = object;
            kept->deleteObject();
            if (m_drawingView) {
                m_drawingView->drawingsEdited();
                m_drawingView->update();
            }
            return;
        }
    }
    QPointer<DrawingView> view = m_drawingView;
    Functions::showAlertWithButtons(
        localized("Do you want to remove all visible drawing elements?", "drawing view message"),
        { localized("yes", "yes button"), localized("No", "No button") }, AlertStyle::informational, window(),
        [view, drawingTool](int answer) {
            if (answer != ModalResponse::firstButton)
                return;
            const auto listed = drawingTool->objects();
            for (const auto& object : listed) {
                if (!drawingTool->isEnabled())
                    break;
                drawingTool->remove(*object, false);
                if (const auto drawing = drawingTool->animatedDrawing())
                    drawing->remove(*object);
                drawingTool->updateSelection(true);
                if (const auto delegate = drawingTool->delegate.lock())
                    delegate->drawingsDidChange();
            }
            drawingTool->updateSelection(true);
            if (!view)
                return;
            if (const auto& host = view->subVideoView())
                host->refreshCustomVideoLayer();
            view->drawingsEdited();
            view->update();
        });
}

void DrawingToolMainToolbar::stillFrame()
{
    const auto& host = m_drawingView ? m_drawingView->subVideoView() : nullptr;
    const auto entry = host ? host->currentEntry() : nullptr;
    if (!entry)
        return;
    const auto* item = dynamic_cast<const PlaylistHighlight*>(entry->highlight().get());
    if (item && (item->type == PlaylistHighlightItemType::Image || item->type == PlaylistHighlightItemType::TitleSlide)) {
        Functions::showMessage(
            localized("You can't add a still frame to an image or a title slide.", "drawing view message"),
            AlertStyle::informational, window());
        return;
    }
    const QVariant stored = Preferences::get(QString::fromLatin1(Keys::DrawingToolStillFrameDuration), QVariant());
    bool isNumber = false;
    double offered = stored.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(offered))
        offered = 5.0;
    auto* question = new QInputDialog(window());
    question->setObjectName(QStringLiteral("stillFrameDuration"));
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->setInputMode(QInputDialog::DoubleInput);
    question->setLabelText(
        localized("How many seconds do you want this frame to show in your video?", "drawing view message"));
    // A hold needs a length: zero or less would add nothing to play.
    question->setDoubleRange(0.1, 3600);
    question->setDoubleDecimals(2);
    question->setDoubleValue(offered);
    QPointer<DrawingToolMainToolbar> self(this);
    connect(question, &QInputDialog::finished, this, [self, question, offered](int result) {
        if (self && result == QDialog::Accepted)
            self->addStillFrame(static_cast<float>(question->doubleValue()), offered);
    });
    question->open();
}

void DrawingToolMainToolbar::addStillFrame(double duration, double offered)
{
    const auto& host = m_drawingView ? m_drawingView->subVideoView() : nullptr;
    const auto entry = host ? host->currentEntry() : nullptr;
    if (!entry)
        return;
    if (!host->addStillFrameAtCurrentTime(duration))
        return;
    if (const auto drawingTool = tool()) {
        drawingTool->refreshBackground();
        drawingTool->updateSelection(true);
    }
    m_drawingView->drawingsEdited();
    m_drawingView->update();
    if (!(duration == offered))
        Preferences::set(QString::fromLatin1(Keys::DrawingToolStillFrameDuration), duration);
}

bool DrawingToolMainToolbar::cleanOnPlayChecked() const
{
    return m_cleanOnPlay && m_cleanOnPlay->isChecked();
}

void DrawingToolMainToolbar::cleanOnPlayToggled(bool on)
{
    Preferences::set(QString::fromLatin1(Keys::DrawingToolCleanOnPlay), on);
}
