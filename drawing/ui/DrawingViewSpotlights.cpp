// The overlay's spotlights (placing them, joining them with connectors, their flags and middle texts) and the
// editing of text drawings in their window.
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolTextEditorViewController.h"
#include "drawing/ui/DrawingToolTextEditorWindowController.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "drawing/ui/SpotlightFlagDialog.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <algorithm>

namespace {

// Only a value stored as a real bool can switch the flag on; a missing entry, the number 1 or the
// text "true" all read as false.
bool storedFlagDefault()
{
    const QVariant stored = Preferences::get(
        QString::fromLatin1(PreferenceIdentifier::DrawingTool::SpotLight::DrawingToolSpotlightFlagV2), {});
    return stored.metaType().id() == QMetaType::Bool && stored.toBool();
}

// Alpha is held beside the colour and may be out of range: 1.4 becomes 1, -0.2 becomes 0, and NaN
// or infinity becomes fully opaque. The finite test has to come before the clamp, because clamping
// NaN gives NaN back.
QColor spotlightColorAtAlpha(const DrawingObject& object)
{
    QColor color = object.color;
    color.setAlphaF(std::clamp(std::isfinite(object.alpha) ? object.alpha : 1.0, 0.0, 1.0));
    return color;
}

} // namespace

// Takes the player's box in canvas fractions and scales it to canvas units. The new spotlight is
// added and selected first, then either joins a connector chain or becomes the current tool's
// drawing, depending on the type selected in the toolbar.
void DrawingView::createSpotlight(const QRectF& found)
{
    const double width = m_drawingTool->canvasWidth();
    const double height = m_drawingTool->canvasHeight();
    const QRectF player(found.x() * width, found.y() * height, found.width() * width, found.height() * height);
    // 2.4 player widths wide, centred on the player, its lower edge a third of a width below the player's feet.
    const double w = player.width();
    // Only the player's width sets the size. A player 30 wide at x 100, y 200 gives a box at x 79,
    // y 190, 72 wide and about 23 high.
    const QRectF box(player.center().x() - 1.2 * w, player.top() - w / 3, 2.4 * w, w / 1.3);

    const auto spotlight = DrawingObjectSpotlight::make();
    spotlight->setDrawingTool(m_drawingTool);
    spotlight->setRectBounds(box);
    spotlight->applyToolDefaults();
    spotlight->finishInitialization();
    m_drawingTool->add(spotlight, false);
    spotlight->isSelected = true;
    m_drawingTool->updateSelection(false);
    const bool connecting
        = m_drawingToolMainToolbar && DrawingKind::is(m_drawingToolMainToolbar->selectedType(), DrawingKind::connector);
    // While connecting, the toolbar is not switched to the spotlight and no flag dialog opens, so
    // the next click can carry on the chain.
    if (connecting) {
        connectSpotlight(spotlight);
    } else {
        if (m_drawingToolMainToolbar)
            m_drawingToolMainToolbar->selectTool(*spotlight);
        if (storedFlagDefault())
            editSpotlightFlag(spotlight);
    }
    applyAutoOrder(*spotlight, spotlight->rect());
    syncToolColor(spotlightColorAtAlpha(*spotlight));
    syncConnectorSortingOrder();
    m_gestureEdited = true;
    presentationRefresh();
}

// Builds a chain one spotlight at a time, with m_selectedSpotlight as the pending start. Placing A
// only remembers it, B then makes the connector A-B and becomes the new start, and C makes B-C.
// Choosing the start again shows a warning and leaves the chain as it was.
void DrawingView::connectSpotlight(const std::shared_ptr<DrawingObjectSpotlight>& spotlight)
{
    if (!m_selectedSpotlight) {
        m_selectedSpotlight = spotlight;
        return;
    }
    if (DrawingObject::isSameObject(m_selectedSpotlight.get(), spotlight.get())) {
        Functions::showMessage(localized("Please select a different spotlight to connect.",
                                   "Connect spotlight message when connecting to the same spotlight"),
            AlertStyle::warning, window());
        return;
    }
    // Both ends are deselected before the connector is added, so that neither stays selected
    // beside it. An end may have no drawing tool, hence the check.
    for (DrawingObject* end :
        { static_cast<DrawingObject*>(m_selectedSpotlight.get()), static_cast<DrawingObject*>(spotlight.get()) }) {
        end->isSelected = false;
        if (const auto tool = end->drawingTool())
            tool->updateSelection(false);
    }
    const auto connector = DrawingObjectSpotlightConnector::make(m_drawingTool, m_selectedSpotlight, spotlight);
    m_drawingTool->add(connector, false);
    connector->isSelected = true;
    m_drawingTool->updateSelection(false);
    // The old start's temporary point must be cleared before m_selectedSpotlight moves on, since
    // cancelConnection reaches only the current start.
    m_selectedSpotlight->tmpPoint.reset();
    m_selectedSpotlight->updateLayers(true);
    // The chain goes on from the spotlight just joined.
    m_selectedSpotlight = spotlight;
    if (m_drawingToolMainToolbar)
        m_drawingToolMainToolbar->selectTool(*connector);
    syncConnectorSortingOrder();
    m_gestureEdited = true;
    presentationRefresh();
    update();
}

// Ends a pending chain without removing anything: the spotlights and connectors already placed
// stay, and only the start's temporary point goes. Does nothing when no chain is pending.
void DrawingView::cancelConnection()
{
    if (!m_selectedSpotlight)
        return;
    m_selectedSpotlight->tmpPoint.reset();
    m_selectedSpotlight->updateLayers(true);
    m_selectedSpotlight.reset();
    update();
}

void DrawingView::editSpotlightFlag(const std::shared_ptr<DrawingObjectSpotlight>& spotlight)
{
    QPointer<DrawingView> self(this);
    // The dialog's callback holds the spotlight weakly, so an open dialog does not keep a deleted
    // drawing alive; if the spotlight or the view has gone, the answer is dropped.
    std::weak_ptr<DrawingObjectSpotlight> weak = spotlight;
    SpotlightFlagDialog::open(spotlight->flagInfo(), window(), [self, weak](std::optional<QStringList> lines) {
        const auto shown = weak.lock();
        if (!self || !shown)
            return;
        const auto tool = self->drawingTool();
        const auto editable = tool->editableObject<DrawingObjectSpotlight>(shown);
        if (!editable)
            return;
        // The setters rebuild and redraw only what changed.
        editable->setFlagInfo(lines);
        editable->setFlag(lines.has_value());
        // The answer also becomes the default that storedFlagDefault reads for the next spotlight.
        // No value turns the flag off, while an empty list still counts as a value and turns it
        // on.
        Preferences::set(QString::fromLatin1(PreferenceIdentifier::DrawingTool::SpotLight::DrawingToolSpotlightFlagV2),
            lines.has_value());
        self->drawingsEdited();
        self->presentationRefresh();
        self->update();
    });
}

// No value means the prompt was cancelled, whereas an empty string is a real answer and clears the
// text. Unchanged text is not reported as an edit, though the view is still refreshed.
void DrawingView::applySpotlightText(
    const std::optional<QString>& text, const std::shared_ptr<DrawingObjectSpotlight>& spotlight)
{
    // A cancelled prompt keeps the text: clearing it would lose what the analyst wrote.
    if (text && *text != spotlight->text()) {
        spotlight->setText(*text);
        drawingsEdited();
    }
    presentationRefresh();
    update();
}

// A spotlight with a flag is edited in the flag dialog, any other through a plain text prompt. The
// prompt's callback shares ownership of the spotlight, so the drawing exists until the answer
// arrives, while the view is still checked.
void DrawingView::editSpotlight(const std::shared_ptr<DrawingObjectSpotlight>& spotlight)
{
    if (spotlight->flag()) {
        editSpotlightFlag(spotlight);
        return;
    }
    QPointer<DrawingView> self(this);
    Functions::askTextOkCancel(localized("Set the text for the drawing object.", "drawing view message"),
        spotlight->text(), false, window(), [self, spotlight](std::optional<QString> text) {
            if (self)
                self->applySpotlightText(text, spotlight);
        });
}

// The editor is made on first use and then reused, so its changed callback is installed once and
// serves whichever text is being edited.
DrawingToolTextEditorWindowController* DrawingView::textEditor()
{
    if (!m_textEditor) {
        m_textEditor = new DrawingToolTextEditorWindowController(window());
        QPointer<DrawingView> self(this);
        m_textEditor->contentViewController()->changed = [self] {
            if (!self)
                return;
            self->drawingsEdited();
            self->presentationRefresh();
            self->update();
        };
    }
    return m_textEditor;
}

// Reads m_textEditor directly rather than through textEditor(), so that asking does not create the
// window.
bool DrawingView::textEditorIsVisible() const
{
    return m_textEditor && m_textEditor->isVisible();
}

void DrawingView::editText(const std::shared_ptr<DrawingObjectText>& text)
{
    textEditor()->edit(text);
}
