#pragma once

#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectLineArrowType.h"
#include "drawing/DrawingObjectShape.h"
#include "drawing/DrawingObjectType.h"
#include "drawing/DrawingTool.h"
#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class ColorPickerView;
class DrawingObject;
class DrawingView;
class FontFamilyPopUp;
class QCheckBox;
class QComboBox;
class QSlider;
class QStackedLayout;
class SegmentedControl;

// The base of the option bars, one per drawing kind: a bar shows the selected drawing of its kind, or the tool's
// stored defaults when there is none, and every control runs one sequence: edit the drawing at the current time
// (which can add a keyframe there), store the value as the tool's default, re-render the picture for the kinds
// painted into it, refresh the second screen. Main thread only.
class DrawingToolSubToolbarView : public QWidget {
    Q_OBJECT
public:
    DrawingToolSubToolbarView(DrawingObjectType kind, QWidget* parent = nullptr);

    DrawingObjectType kind() const { return m_kind; }
    std::shared_ptr<DrawingObject> selectedDrawingObject() const { return m_selected.lock(); }
    // Every assignment shows the object, or the defaults without one.
    void setSelectedDrawingObject(const std::shared_ptr<DrawingObject>& object);
    DrawingView* drawingView() const { return m_drawingView; }
    void setDrawingView(DrawingView* view) { m_drawingView = view; }

    // The controls from the selected object (when it is of the bar's kind) or from the stored defaults.
    virtual void updateFromObject() { }
    virtual void updateFromDefaults() { }

protected:
    void showEvent(QShowEvent* event) override;

    // When the picture shows the change: not at all, only after an edit, or whenever the view has a picture.
    enum class Rerender { never, whenEdited, always };
    // The one change sequence. `edit` changes the editable state of the selected drawing (when there is one of
    // type Kind) and tells whether it redraws; `store` writes the default, whether or not a drawing was edited.
    template <class Kind>
    void change(const std::function<void(Kind&)>& edit, const std::function<void()>& store,
        Rerender rerender = Rerender::never)
    {
        bool edited = false;
        if (const auto selected = selectedOfKind<Kind>()) {
            if (const auto editable = editableObject<Kind>(selected)) {
                edit(*editable);
                m_selected = editable;
                edited = true;
            }
        }
        if (store)
            store();
        finishChange(edited, rerender);
    }
    // The selection when it is of the bar's kind.
    template <class Kind> std::shared_ptr<Kind> selectedOfKind() const
    {
        const auto selected = selectedDrawingObject();
        return selected && selected->type() == m_kind ? std::dynamic_pointer_cast<Kind>(selected) : nullptr;
    }
    // The state to change for an object of the bar's kind: its keyframe at the current time; none outside a
    // drawing view.
    template <class Kind> std::shared_ptr<Kind> editableObject(const std::shared_ptr<Kind>& object) const
    {
        const auto tool = this->tool();
        if (!object || !tool)
            return nullptr;
        return tool->template editableObject<Kind>(object);
    }
    std::shared_ptr<DrawingTool> tool() const;

    // Controls added to the bar's row, named for lookups.
    QCheckBox* addCheckBox(const QString& name, const QString& label);
    SegmentedControl* addSegments(const QString& name, const QStringList& labels, bool selectAny = false);
    // Runs over [minimum, maximum] in hundredths.
    QSlider* addSlider(const QString& name, const QString& label, double minimum, double maximum);
    // The "Track" button of the spotlight bars: the drawing view's spotlights follow their players.
    void addTrackButton();
    // Every font family of the system, each in its own face; a stored family that is missing is listed first,
    // titled with the font that draws it, as the text editor lists them.
    FontFamilyPopUp* addFontList(const QString& name);
    static double sliderValue(const QSlider& slider);
    // These three leave the controls' signals quiet.
    static void setSliderValue(QSlider& slider, double value);
    static void setChecked(QCheckBox& box, bool on);
    static void selectFont(FontFamilyPopUp& list, const QString& family);
    // After a change: the layers rebuilt (reset first when asked) when the value changed.
    static void redraw(DrawingObject& object, bool changed, bool reset);
    // The two arrow segments (start, end), either, both or none on, as an arrow type and back.
    static DrawingObjectLineArrowType arrowTypeShown(const SegmentedControl& control);
    static void showArrowType(SegmentedControl& control, DrawingObjectLineArrowType type);
    // A shape's flag set, its layers rebuilt when it changed.
    static void setShapeFlag(DrawingObjectShape& shape, bool DrawingObjectShape::*flag, bool on);

private:
    void finishChange(bool edited, Rerender rerender);

    DrawingObjectType m_kind;
    std::weak_ptr<DrawingObject> m_selected;
    QPointer<DrawingView> m_drawingView;
};

// The options strip under the drawing toolbar: the bar of the active tool (one page per tool of DrawingToolKind,
// one shown; the pages of tools without a bar show nothing), the line width of the selected shape and the colour
// picker.
class DrawingToolSubToolbar : public QWidget {
    Q_OBJECT
public:
    explicit DrawingToolSubToolbar(QWidget* parent = nullptr);
    ~DrawingToolSubToolbar() override;

    ColorPickerView* colorPickerView() const { return m_colorPickerView; }
    QWidget* tabView() const { return m_tabView; }
    QWidget* currentPage() const;
    QComboBox* lineWidth() const { return m_lineWidth; }
    DrawingView* drawingView() const { return m_drawingView; }
    void setDrawingView(DrawingView* view);

    // The page of the kind comes to the front (an unknown kind keeps the page shown) and shows the first
    // selected drawing or the defaults; a selected shape's width selects its step in the width list.
    void showTool(DrawingObjectType kind);
    // The bar of a kind; none for the tools without one (the cursor, freehand).
    DrawingToolSubToolbarView* bar(DrawingObjectType kind) const;
    DrawingToolSubToolbarView* shownBar() const;

    // The page names, by kind: the kind's name (DrawingKind), "None" for the cursor.
    static QString kindName(DrawingObjectType kind);
    // Steps offered by the width list: item i is step i + 1.
    static constexpr int lineWidthSteps = 40;

private:
    void addPage(QWidget* page);
    void showPage(size_t index);
    void formattingChanged(const void* object);

    QPointer<DrawingView> m_drawingView;
    QWidget* m_tabView = nullptr;
    QStackedLayout* m_pageStack = nullptr;
    std::vector<QWidget*> m_pages;
    size_t m_current = 0;
    QComboBox* m_lineWidth = nullptr;
    ColorPickerView* m_colorPickerView = nullptr;
    std::vector<DrawingToolSubToolbarView*> m_bars;
    ObserverToken m_observer;
};
