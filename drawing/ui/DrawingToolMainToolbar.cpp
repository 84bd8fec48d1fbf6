/*
 * Runs the drawing toolbar, with its checkable tool buttons, its actions for still frames,
 * layering and removal, and a check box. Choosing a tool goes through selectToolButton, which
 * brings the checked button, the sub toolbar and m_selectedType into line. Moving and removing act
 * on the first selected drawing at once, or on all of them after a question. Edits go to the
 * DrawingTool of the current view, and the view is then notified and repainted. Tool colours, the
 * still frame length and the check box state are kept in the preferences.
 */
#include "drawing/ui/DrawingToolMainToolbar.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "drawing/QorlColorPanel.h"
#include "drawing/ui/ColorPickerView.h"
#include "drawing/ui/DrawingToolKind.h"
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
    // The layout has to exist by now, because addToolButton fetches it through layout() and casts
    // it to QHBoxLayout.
    for (const DrawingToolKind& kind : DrawingToolKind::all())
        addToolButton(kind);
    // The first button is the cursor. setChecked does not raise clicked, so no tool change runs
    // while the toolbar is being built.
    m_tools.front().second->setChecked(true);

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
    // The stored state is set before toggled is connected, so loading it does not write it back.
    m_cleanOnPlay->setChecked(Preferences::getBool(QString::fromLatin1(Keys::DrawingToolCleanOnPlay), false));
    connect(m_cleanOnPlay, &QCheckBox::toggled, this, [this](bool on) { cleanOnPlayToggled(on); });
    layout->addWidget(m_cleanOnPlay);
    layout->addStretch(1);
}

void DrawingToolMainToolbar::addToolButton(const DrawingToolKind& kind)
{
    auto* button = makeActionButton(
        this, QString(), QString::fromUtf8(kind.icon), localized(kind.toolTip, "drawing toolbar tool tip"));
    button->setCheckable(true);
    button->setMinimumWidth(28);
    const DrawingObjectType type = kind.type;
    m_tools.emplace_back(type, button);
    static_cast<QHBoxLayout*>(layout())->addWidget(button);
    // A checkable button changes its state before clicked is raised, so selectToolButton sees the
    // state after the click.
    connect(button, &QToolButton::clicked, this, [this, button, type] {
        // An area left open is finished before another tool takes over.
        if (m_drawingView)
            m_drawingView->finishOpenArea();
        selectToolButton(button, type, true);
    });
}

// A null view is passed on to the sub toolbar as well, so the two do not end up with different
// views.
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
    // The sub toolbar gets its view before the colour picker is connected. It then catches up with
    // the tool that was chosen before it was attached.
    subToolbar->setDrawingView(m_drawingView);
    if (m_drawingView)
        m_drawingView->connectColorPicker();
    subToolbar->showTool(m_selectedType);
}

std::vector<QToolButton*> DrawingToolMainToolbar::toolButtons() const
{
    std::vector<QToolButton*> buttons;
    for (const auto& [type, button] : m_tools)
        buttons.push_back(button);
    return buttons;
}

// A type without a button yields the cursor's, matching the fallback of DrawingToolKind::of.
QToolButton* DrawingToolMainToolbar::buttonForType(DrawingObjectType type) const
{
    for (const auto& [kind, button] : m_tools) {
        if (kind == type)
            return button;
    }
    return m_tools.front().second;
}

// Null without a view, so callers test the result before they use it.
std::shared_ptr<DrawingTool> DrawingToolMainToolbar::tool() const
{
    return m_drawingView ? m_drawingView->drawingTool() : nullptr;
}

// Clears the first selected drawing and stops there. The view is repainted even if nothing was
// selected, but not when there is no tool.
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
    // Still checked means the tool was switched on. Clicking the Line button while Line is active
    // unchecks it, so the code below goes back to the cursor. A click on the active cursor takes
    // the same path and checks it again.
    if (button->isChecked()) {
        if (deselectObjects)
            deselectFirstSelected();
        for (QToolButton* other : toolButtons()) {
            if (other != button)
                other->setChecked(false);
        }
        if (m_subToolbar)
            m_subToolbar->showTool(type);
        // The type must be set before showToolColor, which uses it to find the stored colour.
        m_selectedType = type;
        showToolColor();
        return;
    }
    // This path clears the selection whatever deselectObjects says, because updateButtons does so
    // itself.
    updateButtons(DrawingObjectType::none);
    if (m_subToolbar)
        m_subToolbar->showTool(DrawingObjectType::none);
    m_selectedType = DrawingObjectType::none;
}

void DrawingToolMainToolbar::selectTool(const DrawingObject& object)
{
    QToolButton* button = buttonForType(object.type());
    // Checking the button first makes selectToolButton take its selecting branch; an unchecked one
    // would lead back to the cursor. Deselecting is turned off so that the drawing whose tool is
    // shown stays selected.
    button->setChecked(true);
    selectToolButton(button, object.type(), false);
}

// Changes the buttons and the stored type but not the sub toolbar, which the caller has to switch
// itself.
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
    // Without a drawing kind for the tool, or without a stored colour, the panel and the picker
    // keep what they show.
    const DrawingKind* kind = DrawingKind::find(m_selectedType);
    if (!kind)
        return;
    const QVariant stored = Preferences::get(QString::fromLatin1(kind->colorKey), QVariant());
    if (stored.typeId() != QMetaType::QColor)
        return;
    bool isNumber = false;
    // The alpha has its own preference key and replaces the one in the stored colour. A missing or
    // non-numeric entry counts as 0, which is fully transparent.
    double alpha = Preferences::get(QString::fromLatin1(kind->alphaKey), QVariant()).toDouble(&isNumber);
    if (!isNumber)
        alpha = 0;
    QColor color = stored.value<QColor>();
    color.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    QorlColorPanel::shared().showColor(color);
    // The third argument makes this silent, so showing a stored colour does not run the picker's
    // callback as if the user had picked it.
    if (m_subToolbar)
        m_subToolbar->colorPickerView()->setColor(color, false, true, false);
}

// Writes the pair that showToolColor reads, under the keys of the current tool's kind. Kinds other
// than connectors end there.
void DrawingToolMainToolbar::storeToolColor(const QColor& color, double alpha)
{
    const DrawingKind* kind = DrawingKind::find(m_selectedType);
    if (!kind)
        return;
    Preferences::set(QString::fromLatin1(kind->colorKey), color);
    Preferences::set(QString::fromLatin1(kind->alphaKey), static_cast<float>(alpha));
    if (!kind->is(DrawingKind::connector))
        return;
    // Spotlights join in the connector's colour unless a drawing is selected.
    if (const auto drawingTool = tool()) {
        // One selected drawing is enough to leave the spotlight colour alone, as the colour is
        // then meant for that drawing.
        for (const auto& object : drawingTool->objects()) {
            if (object->isSelected)
                return;
        }
    }
    Preferences::set(QString::fromLatin1(Keys::SpotLight::DrawingToolSpotlightColorV2), color);
    Preferences::set(QString::fromLatin1(Keys::SpotLight::DrawingToolSpotlightAlphaV2), static_cast<float>(alpha));
}

namespace {

// An order chosen by hand ends the automatic one, so the flag is cleared first and the layers are
// placed anew if it was set. They are placed again if the order itself differs. An automatic
// drawing that already prefers the wanted order is thus placed once. Without an owner only the
// values change.
void applySortingOrder(DrawingObject& object, DrawingObjectSortingOrder order)
{
    const auto owner = object.drawingTool();
    const bool wasAuto = object.preferredSortingOrderAutoSet;
    object.preferredSortingOrderAutoSet = false;
    if (wasAuto && owner)
        owner->placeLayers(object);
    // The old order has to be compared before it is overwritten.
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
    // Shared by the direct path and the one behind the question. It holds the tool by shared
    // pointer, so the tool still exists when the answer comes.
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
            // Other keyframes with the same uniqueID get the order too, so the drawing keeps its
            // layer as the animation moves between them. The edited object is skipped here and
            // handled after the loop, which also covers it when it is not among the keyframes.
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
    // The list is a copy whose shared pointers keep the drawings alive until the answer. Drawings
    // added while the question is open are not included. One that is both visible and a keyframe
    // occurs twice, but by the second pass its flag is cleared and its order set, so its layers
    // are not placed again.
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
    // The call is asynchronous: the drawings change in the callback, and a no leaves them
    // untouched.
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
            // The loop variable refers to an entry of the tool's list, so this copy keeps the
            // drawing alive when deletion takes it out. The loop is left afterwards, since its
            // list may have changed.
            const auto kept = object;
            kept->deleteObject();
            if (m_drawingView) {
                m_drawingView->drawingsEdited();
                m_drawingView->update();
            }
            return;
        }
    }
    // The view can be destroyed while the question is open. The guarded pointer then becomes null,
    // and the answer still clears the tool but skips the view.
    QPointer<DrawingView> view = m_drawingView;
    Functions::showAlertWithButtons(
        localized("Do you want to remove all visible drawing elements?", "drawing view message"),
        { localized("yes", "yes button"), localized("No", "No button") }, AlertStyle::informational, window(),
        [view, drawingTool](int answer) {
            if (answer != ModalResponse::firstButton)
                return;
            // The list is read when the answer arrives, so it covers what is visible then. It is
            // copied because remove changes the original during the loop.
            const auto listed = drawingTool->objects();
            for (const auto& object : listed) {
                // Tested before each drawing, so the removal stops midway if the tool becomes
                // disabled.
                if (!drawingTool->isEnabled())
                    break;
                drawingTool->remove(*object, false);
                // The drawing is taken out of the animated drawing as well, not just out of the
                // visible list.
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
    // The hold is of the picture shown now: playback must not run on under the question and add it elsewhere.
    host->pausePlayback();
    // The cast gives null for a highlight of another class, which then passes this test. Images
    // and title slides are refused.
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
    // Five seconds are offered when the stored value is missing, not a number or not finite.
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
    // The range is set before the value, so a stored 0 appears as 0.1. The variable offered still
    // holds 0, so accepting 0.1 counts as a change and is stored.
    question->setDoubleValue(offered);
    QPointer<DrawingToolMainToolbar> self(this);
    // open returns at once and the answer comes through finished. The dialog deletes itself after
    // closing, so its value is read here and not later.
    connect(question, &QInputDialog::finished, this, [self, question, offered](int result) {
        if (self && result == QDialog::Accepted)
            self->addStillFrame(static_cast<float>(question->doubleValue()), offered);
    });
    question->open();
}

void DrawingToolMainToolbar::addStillFrame(double duration, double offered)
{
    const auto& host = m_drawingView ? m_drawingView->subVideoView() : nullptr;
    // The entry is looked up again, because it may have changed or gone while the question was
    // open.
    const auto entry = host ? host->currentEntry() : nullptr;
    if (!entry)
        return;
    // If the host adds nothing, neither the display nor the stored length changes.
    if (!host->addStillFrameAtCurrentTime(duration))
        return;
    if (const auto drawingTool = tool()) {
        drawingTool->refreshBackground();
        drawingTool->updateSelection(true);
    }
    m_drawingView->drawingsEdited();
    m_drawingView->update();
    // Accepting the offered length stores nothing, so 5 seconds taken from the default stay a
    // default and do not become a preference.
    if (!(duration == offered))
        Preferences::set(QString::fromLatin1(Keys::DrawingToolStillFrameDuration), duration);
}

// Reads the box and not the preference; cleanOnPlayToggled writes each change of the box to the
// preference.
bool DrawingToolMainToolbar::cleanOnPlayChecked() const
{
    return m_cleanOnPlay && m_cleanOnPlay->isChecked();
}

void DrawingToolMainToolbar::cleanOnPlayToggled(bool on)
{
    Preferences::set(QString::fromLatin1(Keys::DrawingToolCleanOnPlay), on);
}
