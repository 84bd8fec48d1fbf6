#pragma once

#include "drawing/DrawingObjectSortingOrder.h"
#include "drawing/DrawingObjectType.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

class DrawingObject;
class DrawingTool;
class DrawingToolSubToolbar;
struct DrawingToolKind;
class DrawingView;
class QCheckBox;
class QToolButton;

// The bar of drawing tools above a sub-video window's drawing overlay: a button per tool (DrawingToolKind; pressing
// the active one returns to the cursor), the still-frame, under, above and remove actions and the clean-on-play
// box. It keeps the active tool kind, shows that tool's stored colour in the colour panel and stores a picked
// colour as the tool's default. Main thread only.
class DrawingToolMainToolbar : public QWidget {
    Q_OBJECT
public:
    explicit DrawingToolMainToolbar(QWidget* parent = nullptr);

    DrawingObjectType selectedType() const { return m_selectedType; }
    void setDrawingView(DrawingView* view);
    DrawingView* drawingView() const { return m_drawingView; }
    // The options strip that shows the active tool's bar and holds the colour picker; it shares the drawing view.
    void setSubToolbar(DrawingToolSubToolbar* subToolbar);
    DrawingToolSubToolbar* subToolbar() const;

    // The tool buttons in the toolbar's order (DrawingToolKind::all), the cursor first.
    std::vector<QToolButton*> toolButtons() const;
    QToolButton* buttonForType(DrawingObjectType type) const;
    QToolButton* stillFrameButton() const { return m_stillFrame; }
    QToolButton* moveUnderButton() const { return m_moveUnder; }
    QToolButton* moveAboveButton() const { return m_moveAbove; }
    QToolButton* removeButton() const { return m_remove; }
    QCheckBox* cleanOnPlayBox() const { return m_cleanOnPlay; }

    // A tool button's handler, after the press toggled it: on makes its tool the only one active (deselecting the
    // first selected drawing when asked), off returns to the cursor.
    void selectToolButton(QToolButton* button, DrawingObjectType type, bool deselectObjects);
    // The drawing's tool becomes active; the selection stays.
    void selectTool(const DrawingObject& object);
    // Only `type`'s button on; the first selected drawing is deselected.
    void updateButtons(DrawingObjectType type);
    // The active tool's stored colour and alpha into the colour picker, without feeding its callback.
    void showToolColor();
    // Stores the colour (opaque) and alpha as the active tool's defaults.
    void storeToolColor(const QColor& color, double alpha);
    // The selected drawing (all of them after a question, when none is selected) under or above the player mask.
    void moveDrawings(DrawingObjectSortingOrder order);
    // Asks how long to hold the current frame, then holds the clip there with that picture (the drawings shown
    // hold with it); refused on images and title slides.
    void stillFrame();
    // The answer of the length question: the hold is added and a new length becomes the default.
    void addStillFrame(double duration, double offered);
    // The selected drawing deletes itself; without one, all visible drawings go after a question.
    void remove();
    bool cleanOnPlayChecked() const;

private:
    void addToolButton(const DrawingToolKind& kind);
    std::shared_ptr<DrawingTool> tool() const;
    void deselectFirstSelected();
    void cleanOnPlayToggled(bool on);

    DrawingObjectType m_selectedType = DrawingObjectType::none;
    QPointer<DrawingView> m_drawingView;
    QPointer<DrawingToolSubToolbar> m_subToolbar;
    // The tool buttons by kind, in the toolbar's order (DrawingToolKind).
    std::vector<std::pair<DrawingObjectType, QToolButton*>> m_tools;
    QToolButton* m_stillFrame = nullptr;
    QToolButton* m_moveUnder = nullptr;
    QToolButton* m_moveAbove = nullptr;
    QToolButton* m_remove = nullptr;
    QCheckBox* m_cleanOnPlay = nullptr;
};
