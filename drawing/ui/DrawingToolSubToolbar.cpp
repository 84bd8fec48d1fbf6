/*
 * Builds the controls the option bars share and the strip that pages between those bars. The strip
 * makes a page per tool kind and names it after the kind; showTool finds the page by that name,
 * brings it to the front and hands the view's first selected drawing to its bar, which fills its
 * controls from the drawing or from the stored defaults. Edits travel the other way: a bar's
 * change sequence ends in finishChange, which tells the drawing view what to refresh. The view is
 * set from outside and can go away, so it is tested before use. A notification about the shown
 * drawing brings its formatting back into the bar and the picker.
 */
#include "drawing/ui/DrawingToolSubToolbar.h"

#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectShape.h"
#include "drawing/ui/ColorPickerView.h"
#include "drawing/ui/DrawingToolKind.h"
#include "drawing/ui/DrawingView.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"

#include "widgets/FlowLayout.h"
#include "widgets/FontFamilyPopUp.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>

#include <algorithm>
#include <cmath>

// --- the bars' base

DrawingToolSubToolbarView::DrawingToolSubToolbarView(DrawingObjectType kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    // The name is a lookup key: showTool compares it with kindName of the wanted tool, so a bar
    // renamed later would no longer be found.
    setObjectName(DrawingToolSubToolbar::kindName(kind));
    auto* layout = new FlowLayout(this, 8, 4);
    layout->setContentsMargins(0, 0, 0, 0);
}

QCheckBox* DrawingToolSubToolbarView::addCheckBox(const QString& name, const QString& label)
{
    auto* box = new QCheckBox(label, this);
    box->setObjectName(name);
    layout()->addWidget(box);
    return box;
}

SegmentedControl* DrawingToolSubToolbarView::addSegments(const QString& name, const QStringList& labels, bool selectAny)
{
    auto* control = new SegmentedControl(
        labels, selectAny ? SegmentedControl::Tracking::selectAny : SegmentedControl::Tracking::selectOne, this);
    control->setObjectName(name);
    layout()->addWidget(control);
    return control;
}

QSlider* DrawingToolSubToolbarView::addSlider(const QString& name, const QString& label, double minimum, double maximum)
{
    // The label and its slider stay on one row.
    auto* pair = new QWidget(this);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, pair));
    auto* slider = new QSlider(Qt::Horizontal, pair);
    slider->setObjectName(name);
    // QSlider holds integers, so values are scaled by 100 and rounded. A plain cast would cut 0.29
    // * 100, which is just under 29 in binary, down to 28.
    slider->setRange(static_cast<int>(std::lround(minimum * 100)), static_cast<int>(std::lround(maximum * 100)));
    slider->setFixedWidth(100);
    row->addWidget(slider);
    layout()->addWidget(pair);
    return slider;
}

DrawingObjectLineArrowType DrawingToolSubToolbarView::arrowTypeShown(const SegmentedControl& control)
{
    // Segment 0 is the start and segment 1 the end, the same order showArrowType uses; both
    // functions must change together.
    const bool start = control.isSelected(0);
    const bool end = control.isSelected(1);
    return start && end ? DrawingObjectLineArrowType::both
        : start         ? DrawingObjectLineArrowType::start
        : end           ? DrawingObjectLineArrowType::end
                        : DrawingObjectLineArrowType::none;
}

void DrawingToolSubToolbarView::showArrowType(SegmentedControl& control, DrawingObjectLineArrowType type)
{
    using A = DrawingObjectLineArrowType;
    control.setSelected(0, type == A::start || type == A::both);
    control.setSelected(1, type == A::end || type == A::both);
}

void DrawingToolSubToolbarView::setShapeFlag(DrawingObjectShape& shape, bool DrawingObjectShape::*flag, bool on)
{
    // Compared before the assignment, as afterwards the old value is gone. Setting the flag to
    // what it already was leaves the layers alone.
    const bool changed = shape.*flag != on;
    shape.*flag = on;
    if (changed) {
        shape.resetLayers();
        shape.updateLayers(true);
    }
}

void DrawingToolSubToolbarView::addTrackButton()
{
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("track"));
    button->setText(localized("Track", "drawing options button"));
    button->setToolTip(localized("Let the spotlights follow their players to the end of the highlight",
        "drawing options tool tip"));
    layout()->addWidget(button);
    // The view is read at the click, not captured here, so the button follows a later
    // setDrawingView and does nothing once the view is gone.
    connect(button, &QToolButton::clicked, this, [this] {
        if (m_drawingView)
            m_drawingView->startTracking();
    });
}

FontFamilyPopUp* DrawingToolSubToolbarView::addFontList(const QString& name)
{
    auto* list = new FontFamilyPopUp(this);
    list->setObjectName(name);
    // Each family is listed in its own face, where it has one at 12 points.
    for (int index = 0; index < list->count(); ++index) {
        const QString family = list->itemText(index);
        // A scalable face can be drawn at any size, a bitmap one only at its listed sizes; a
        // family with neither keeps the list's own font.
        if (QFontDatabase::isScalable(family) || QFontDatabase::pointSizes(family).contains(12))
            list->setItemData(index, QFont(family, 12), Qt::FontRole);
    }
    // Wide enough for a lacking font's title with the font that draws it.
    list->setMaximumWidth(280);
    layout()->addWidget(list);
    return list;
}

double DrawingToolSubToolbarView::sliderValue(const QSlider& slider)
{
    return slider.value() / 100.0;
}

void DrawingToolSubToolbarView::setSliderValue(QSlider& slider, double value)
{
    // Filling a control from a drawing must not look like the user moving it, or the value would
    // run through the change sequence again. The blocker restores the earlier signal state on
    // return.
    const QSignalBlocker quiet(slider);
    // A value that is not finite cannot be rounded to an integer and shows as the minimum. QSlider
    // itself bounds a finite one: 3.0 on a slider up to 2.0 becomes 300 and is held at 200.
    slider.setValue(std::isfinite(value) ? static_cast<int>(std::lround(value * 100)) : slider.minimum());
}

void DrawingToolSubToolbarView::setChecked(QCheckBox& box, bool on)
{
    const QSignalBlocker quiet(box);
    box.setChecked(on);
}

void DrawingToolSubToolbarView::selectFont(FontFamilyPopUp& list, const QString& family)
{
    const QSignalBlocker quiet(list);
    list.showFamily(family, DrawingObject::drawingFont(family, 12));
}

void DrawingToolSubToolbarView::redraw(DrawingObject& object, bool changed, bool reset)
{
    if (!changed)
        return;
    // The reset has to come before the update, which then builds the layers anew.
    if (reset)
        object.resetLayers();
    object.updateLayers(true);
}

void DrawingToolSubToolbarView::setSelectedDrawingObject(const std::shared_ptr<DrawingObject>& object)
{
    // Held weakly, so a bar doesn't keep a deleted drawing alive; selectedDrawingObject then gives
    // null.
    m_selected = object;
    if (object)
        updateFromObject();
    else
        updateFromDefaults();
}

void DrawingToolSubToolbarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reads the controls afresh each time the bar appears, since the drawing or the defaults may
    // have changed while it was hidden. If the drawing has gone in the meantime, the defaults are
    // shown.
    setSelectedDrawingObject(selectedDrawingObject());
}

std::shared_ptr<DrawingTool> DrawingToolSubToolbarView::tool() const
{
    return m_drawingView ? m_drawingView->drawingTool() : nullptr;
}

void DrawingToolSubToolbarView::finishChange(bool edited, Rerender rerender)
{
    if (!m_drawingView)
        return;
    // With whenEdited and no drawing edited, as when only a default was stored, the picture isn't
    // rendered again; always renders in both cases.
    if (rerender == Rerender::always || (rerender == Rerender::whenEdited && edited))
        m_drawingView->frameRerender();
    // Runs even when nothing was edited, and after the re-render.
    m_drawingView->presentationRefresh();
    if (edited) {
        m_drawingView->drawingsEdited();
        m_drawingView->update();
    }
}

// --- the container

namespace {

// The pages of the strip, one shown at a time in the room the largest takes at the width given, as a tab view
// keeps its size whichever tab is in front.
class DrawingToolPages : public QWidget {
public:
    using QWidget::QWidget;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        int height = 0;
        // A page with neither layout nor content has a size hint of -1, which the start value of 0
        // outweighs. Pages needing 24 and 50 at this width give 50.
        for (const QWidget* page : pages())
            height = std::max(height, page->hasHeightForWidth() ? page->heightForWidth(width) : page->sizeHint().height());
        return height;
    }
    QSize sizeHint() const override
    {
        QSize size;
        for (const QWidget* page : pages())
            size = size.expandedTo(page->sizeHint());
        // The height is taken at the widest page's width, not from the separate hints, because
        // wrapping rows make height depend on width.
        return QSize(size.width(), heightForWidth(size.width()));
    }
    QSize minimumSizeHint() const override
    {
        QSize size;
        for (const QWidget* page : pages())
            size = size.expandedTo(page->minimumSizeHint());
        return size;
    }

private:
    // Direct children only: the controls inside a bar are widgets too and would otherwise be
    // measured as pages.
    QList<QWidget*> pages() const { return findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }
};

} // namespace

DrawingToolSubToolbar::DrawingToolSubToolbar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DrawingToolSubToolbar"));
    // Rows wrap where the window is narrower than the options.
    auto* layout = new FlowLayout(this, 10, 4);
    layout->setContentsMargins(6, 2, 6, 2);

    // One page shown at a time, in the room of the largest: the strip keeps its height whichever tool is chosen,
    // so the picture below it stays where it is.
    m_tabView = new DrawingToolPages(this);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    m_pageStack = new QStackedLayout(m_tabView);
    m_pageStack->setContentsMargins(0, 0, 0, 0);
    // The pages follow the order of DrawingToolKind::all, so page 0, shown at the end of
    // construction, belongs to its first tool.
    for (const DrawingToolKind& kind : DrawingToolKind::all()) {
        if (!kind.optionBar) {
            auto* empty = new QWidget(m_tabView);
            // Named like a bar so that showTool can switch to it; shownBar then gives null,
            // because this is a plain widget.
            empty->setObjectName(kindName(kind.type));
            addPage(empty);
            continue;
        }
        DrawingToolSubToolbarView* bar = kind.optionBar(m_tabView);
        m_bars.push_back(bar);
        addPage(bar);
    }
    layout->addWidget(m_tabView);

    auto* width = new QWidget(this);
    auto* widthRow = new QHBoxLayout(width);
    widthRow->setContentsMargins(0, 0, 0, 0);
    widthRow->addWidget(new QLabel(localized("Width", "drawing options label"), width));
    m_lineWidth = new QComboBox(width);
    m_lineWidth->setObjectName(QStringLiteral("lineWidth"));
    m_lineWidth->setToolTip(localized("Line width", "drawing options tool tip"));
    for (int step = 1; step <= lineWidthSteps; ++step)
        m_lineWidth->addItem(QString::number(step));
    widthRow->addWidget(m_lineWidth);
    layout->addWidget(width);
    // The activated signal comes only from a choice by the user, so the setCurrentIndex in
    // showTool doesn't write the width back to the drawing. The index is passed as it is: step 3
    // arrives as 2.
    connect(m_lineWidth, &QComboBox::activated, this, [this](int index) {
        if (m_drawingView)
            m_drawingView->lineWidthChanged(index);
    });

    m_colorPickerView = new ColorPickerView(this);
    layout->addWidget(m_colorPickerView);
    showPage(0);

    // The text editor's formatting shows in the text bar and the picker.
    QPointer<DrawingToolSubToolbar> self(this);
    m_observer = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::drawingToolSubToolbarUpdateToolbar), nullptr,
        [self](const Notification& notification) {
            if (self)
                self->formattingChanged(notification.object);
        });
}

DrawingToolSubToolbar::~DrawingToolSubToolbar()
{
    // The notification center is shared and outlives the strip, so the registration has to be
    // taken back here.
    NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void DrawingToolSubToolbar::addPage(QWidget* page)
{
    m_pageStack->addWidget(page);
    m_pages.push_back(page);
}

void DrawingToolSubToolbar::showPage(size_t index)
{
    if (index >= m_pages.size())
        return;
    m_current = index;
    m_pageStack->setCurrentWidget(m_pages[index]);
}

QWidget* DrawingToolSubToolbar::currentPage() const
{
    return m_current < m_pages.size() ? m_pages[m_current] : nullptr;
}

void DrawingToolSubToolbar::setDrawingView(DrawingView* view)
{
    // The strip and its bars hold separate pointers to the view; both are set here so that they
    // agree.
    m_drawingView = view;
    for (DrawingToolSubToolbarView* bar : m_bars)
        bar->setDrawingView(view);
}

QString DrawingToolSubToolbar::kindName(DrawingObjectType kind)
{
    const DrawingKind* described = DrawingKind::find(kind);
    // Kinds without a DrawingKind entry share the name "None", and showTool takes the first page
    // that carries it.
    return described ? QString::fromLatin1(described->name) : QStringLiteral("None");
}

DrawingToolSubToolbarView* DrawingToolSubToolbar::bar(DrawingObjectType kind) const
{
    for (DrawingToolSubToolbarView* bar : m_bars) {
        if (bar->kind() == kind)
            return bar;
    }
    return nullptr;
}

DrawingToolSubToolbarView* DrawingToolSubToolbar::shownBar() const
{
    // Null both when no page is current and when the current page is an empty one.
    return qobject_cast<DrawingToolSubToolbarView*>(currentPage());
}

void DrawingToolSubToolbar::showTool(DrawingObjectType kind)
{
    const QString name = kindName(kind);
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i]->objectName() == name) {
            showPage(i);
            break;
        }
    }
    // Read after the switch. Without a matching page this is still the earlier bar, which is given
    // the selection below all the same.
    DrawingToolSubToolbarView* shown = shownBar();
    if (!shown)
        return;
    const auto selected = m_drawingView ? m_drawingView->firstSelectedObject() : nullptr;
    shown->setSelectedDrawingObject(selected);
    if (const auto* shape = dynamic_cast<const DrawingObjectShape*>(selected.get())) {
        // One step is 0.0005 of line width. A width of 0.0015 gives 3 steps, and the small
        // addition below keeps a quotient just under 3 from being cut to 2.
        const double steps = shape->lineWidth() / 0.0005;
        // Below one step no item is selected.
        const long long n = std::isfinite(steps) ? static_cast<long long>(std::trunc(steps + 1e-9)) : 0;
        // Items count from 0, so 3 steps select index 2. More steps than the list offers, such as
        // 42 of 40, also clear the selection. With no shape selected the list keeps what it
        // showed.
        m_lineWidth->setCurrentIndex(n >= 1 && n <= lineWidthSteps ? static_cast<int>(n - 1) : -1);
    }
}

void DrawingToolSubToolbar::formattingChanged(const void* object)
{
    DrawingToolSubToolbarView* shown = shownBar();
    const auto selected = shown ? shown->selectedDrawingObject() : nullptr;
    // Only drawings post this notification; the same drawing is any state of it (same identity).
    const auto* changed = static_cast<const DrawingObject*>(object);
    // The notification goes out for other drawings too; only the one this bar shows may change its
    // controls.
    if (!selected || !changed || !(*changed == *selected))
        return;
    shown->updateFromObject();
    QColor color = selected->color;
    // Opacity is stored apart from the colour and merged for the picker. It is held to 0 to 1, so
    // 1.3 becomes 1, and a value that is not finite counts as opaque.
    color.setAlphaF(static_cast<float>(std::isfinite(selected->alpha) ? std::clamp(selected->alpha, 0.0, 1.0) : 1.0));
    m_colorPickerView->setColor(color);
}
