/*
 * Keeps one colour as separate hue, saturation, brightness and alpha values and shows it in a
 * wheel, two sliders, a well and a swatch list. Input from the parts arrives in small handlers
 * that lead to showCurrent, directly or through setColor; it refreshes the parts and then calls
 * the owner's callback. Moving a slider in code also raises its signal, so m_updating marks such
 * moves and the slider handlers ignore them. Swatches are read from the preferences on
 * construction and written back as a whole list on saving.
 */
#include "drawing/ui/ColorPickerView.h"

#include "drawing/QorlColorPanel.h"
#include "platform/Localized.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/ColorWheel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

QString swatchKey()
{
    return QString::fromLatin1(PreferenceIdentifier::DrawingTool::DrawingToolColorSwatches);
}

// NaN and infinities become 0, because std::clamp would let NaN through. Finite values are
// limited: 1.7 gives 1 and -0.2 gives 0.
double unit(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// The inputs are limited first because fromHsvF returns an invalid colour for values out of range.
// The result is converted to RGB since QColor's == also compares the colour model, so an HSV
// colour would differ from the same colour held as RGB.
QColor hsv(double hue, double saturation, double brightness, double alpha)
{
    return QColor::fromHsvF(static_cast<float>(unit(hue)), static_cast<float>(unit(saturation)),
        static_cast<float>(unit(brightness)), static_cast<float>(unit(alpha)))
        .toRgb();
}

} // namespace

// --- the darkness slider

ColorPickerDarknessSlider::ColorPickerDarknessSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
}

void ColorPickerDarknessSlider::setColor(const std::optional<QColor>& color)
{
    m_color = color;
    update();
}

void ColorPickerDarknessSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    if (m_color && m_color->isValid()) {
        const QColor shown = m_color->toHsv();
        // Qt reports hue -1 for greys. Using 0 instead does not tint the bar, since a grey's
        // saturation is 0.
        const float hue = std::max(shown.hsvHueF(), 0.0f);
        QLinearGradient bar(groove.topLeft(), groove.topRight());
        bar.setColorAt(0, QColor::fromHsvF(hue, shown.hsvSaturationF(), 1, 1));
        // The colour's own brightness is left out, so a dark and a bright red of equal saturation
        // draw the same bar.
        bar.setColorAt(1, QColor::fromHsvF(hue, shown.hsvSaturationF(), 0, 1));
        painter.fillRect(groove.adjusted(0, 2, 0, -2), bar);
    }
    // Asking the style for the handle alone keeps its own groove from being painted over the
    // gradient.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

// --- the picker

ColorPickerView::ColorPickerView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorPickerView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(6);
    m_colorWheel = new ColorWheel(this);
    m_colorWheel->setFixedSize(96, 96);
    layout->addWidget(m_colorWheel);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    layout->addLayout(column);
    const auto addSlider = [&](QSlider* slider, const QString& name, const QString& label) {
        slider->setObjectName(name);
        slider->setRange(0, sliderSteps);
        slider->setToolTip(label);
        slider->setFixedWidth(150);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, this));
        row->addWidget(slider);
        column->addLayout(row);
    };
    m_darkness = new ColorPickerDarknessSlider(this);
    addSlider(m_darkness, QStringLiteral("darkness"), localized("Darkness", "colour picker slider"));
    m_opacity = new QSlider(Qt::Horizontal, this);
    addSlider(m_opacity, QStringLiteral("opacity"), localized("Opacity", "colour picker slider"));

    auto* wellRow = new QHBoxLayout;
    m_well = new QWidget(this);
    m_well->setObjectName(QStringLiteral("colorWell"));
    m_well->setFixedSize(40, 20);
    m_well->setAutoFillBackground(true);
    wellRow->addWidget(m_well);
    m_saveSwatch = new QToolButton(this);
    m_saveSwatch->setObjectName(QStringLiteral("saveSwatch"));
    m_saveSwatch->setText(QStringLiteral("+"));
    m_saveSwatch->setToolTip(localized("Save the colour as a swatch", "colour picker button"));
    wellRow->addWidget(m_saveSwatch);
    wellRow->addStretch(1);
    column->addLayout(wellRow);

    m_swatchList = new QListView(this);
    m_swatchList->setObjectName(QStringLiteral("colorSwatches"));
    m_swatchList->setViewMode(QListView::IconMode);
    m_swatchList->setFlow(QListView::LeftToRight);
    m_swatchList->setWrapping(true);
    m_swatchList->setMovement(QListView::Static);
    m_swatchList->setIconSize(QSize(14, 14));
    m_swatchList->setGridSize(QSize(18, 18));
    m_swatchList->setSpacing(0);
    m_swatchList->setFixedSize(220, 40);
    m_swatchList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_swatchModel = new QStandardItemModel(this);
    m_swatchList->setModel(m_swatchModel);
    layout->addWidget(m_swatchList);
    layout->addStretch(1);

    // The signals are connected after the ranges are set, so building the sliders does not reach
    // the handlers.
    connect(m_colorWheel, &ColorWheel::colorPicked, this, [this](const QColor& color) { wheelPicked(color); });
    connect(m_darkness, &QSlider::valueChanged, this, [this](int position) { darknessChanged(position); });
    connect(m_opacity, &QSlider::valueChanged, this, [this](int position) { opacityChanged(position); });
    connect(m_saveSwatch, &QToolButton::clicked, this, [this] { saveSwatch(); });
    connect(m_swatchList, &QListView::clicked, this, [this](const QModelIndex& index) { chooseSwatch(index.row()); });

    m_swatches = storedSwatches();
    reloadSwatchItems();
    updateWheelImage();
    // No callback yet: this only fills the parts.
    setColor(QColor::fromRgbF(1, 1, 1, 1));
}

QColor ColorPickerView::currentColor() const
{
    return hsv(m_hue, m_saturation, m_brightness, m_alpha);
}

// Turns a position into a fraction: 250 of 1000 steps gives 0.25.
double ColorPickerView::sliderValue(const QSlider& slider) const
{
    return static_cast<double>(slider.value()) / sliderSteps;
}

// setValue raises valueChanged before it returns, so the flag has to be set around the call. The
// former flag value is restored rather than false, so a nested call does not lift the guard of an
// outer one. A value of 0.3337 is rounded to position 334.
void ColorPickerView::setSliderValue(QSlider& slider, double value)
{
    const bool wasUpdating = std::exchange(m_updating, true);
    slider.setValue(static_cast<int>(std::lround(unit(value) * sliderSteps)));
    m_updating = wasUpdating;
}

void ColorPickerView::setColor(const QColor& color, bool fromWheel, bool silent, bool fromDarkness)
{
    if (!color.isValid())
        return;
    const QColor converted = color.toHsv();
    const double brightness = converted.valueF();
    // Black and greys carry no hue (and black no saturation): the wheel keeps its place for them.
    if (brightness > 0) {
        // With hue 0.6 stored, a mid grey sets the saturation to 0 but leaves the hue at 0.6,
        // while black leaves both as they were. Brightness and alpha below are taken over in
        // either case.
        if (converted.hsvHueF() >= 0)
            m_hue = converted.hsvHueF();
        m_saturation = converted.hsvSaturationF();
    }
    m_brightness = brightness;
    m_alpha = converted.alphaF();
    showCurrent(fromWheel, silent, fromDarkness);
}

void ColorPickerView::showCurrent(bool fromWheel, bool silent, bool fromDarkness)
{
    const QColor shown = currentColor();
    QPalette palette = m_well->palette();
    palette.setColor(QPalette::Window, shown);
    m_well->setPalette(palette);
    m_darkness->setColor(hsv(m_hue, m_saturation, m_brightness, 1));
    // The darkness slider must be moved before updateWheelImage, which reads the brightness from
    // that slider and not from m_brightness. When the change came from the slider, it already
    // stands at the right place.
    if (!fromDarkness)
        setSliderValue(*m_darkness, 1 - m_brightness);
    setSliderValue(*m_opacity, m_alpha);
    updateWheelImage();
    if (!fromWheel) {
        // The wheel gets the colour at full brightness, as the darkness reaches it separately
        // through setValue.
        m_colorWheel->setColor(hsv(m_hue, m_saturation, 1, 1));
        m_colorWheel->updatePositionFromColor();
    }
    // The callback comes last, so an owner that reads the picker from within it finds the parts
    // and the stored values already updated.
    if (!silent && m_callback)
        m_callback(shown);
}

void ColorPickerView::configure(const std::optional<QColor>& color, std::function<void(const QColor&)> callback)
{
    // The callback is empty while the parts are changed, so a signal they send cannot reach the
    // former owner or the new one. The new callback is installed at the very end.
    m_callback = {};
    QorlColorPanel& panel = QorlColorPanel::shared();
    panel.setTarget(nullptr);
    panel.setCallback({});
    panel.setShowsAlpha(true);
    if (color && color->isValid()) {
        const QColor shown = color->toRgb();
        panel.showColor(shown);
        QPalette palette = m_well->palette();
        palette.setColor(QPalette::Window, shown);
        m_well->setPalette(palette);
        m_colorWheel->setColor(shown);
        m_colorWheel->updatePositionFromColor();
        m_darkness->setColor(shown);
    }
    m_callback = std::move(callback);
}

// The wheel takes brightness, the slider holds darkness: position 250 gives a wheel value of 0.75.
void ColorPickerView::updateWheelImage()
{
    m_colorWheel->setValue(1 - sliderValue(*m_darkness));
}

// The opacity slider supplies the alpha, replacing whatever the wheel's colour carries. Brightness
// comes from the picked colour, and the darkness slider is moved to match it.
void ColorPickerView::wheelPicked(const QColor& color)
{
    QColor picked = color;
    picked.setAlphaF(static_cast<float>(sliderValue(*m_opacity)));
    setColor(picked, true, false, false);
}

void ColorPickerView::darknessChanged(int position)
{
    if (m_updating)
        return;
    updateWheelImage();
    // Position 300 gives brightness 0.7. At position 1000 the colour is black, but setColor then
    // keeps the stored hue and saturation, so sliding back brings the tint back.
    const double brightness = 1 - static_cast<double>(position) / sliderSteps;
    setColor(hsv(m_hue, m_saturation, brightness, sliderValue(*m_opacity)), true, false, true);
}

void ColorPickerView::opacityChanged(int position)
{
    if (m_updating)
        return;
    // Only the alpha changes, so the other three values skip the conversion through QColor that
    // setColor would do. Setting the opacity slider again gives the same position and raises no
    // signal.
    m_alpha = static_cast<double>(position) / sliderSteps;
    showCurrent(false, false, false);
}

// --- swatches

std::vector<QColor> ColorPickerView::storedSwatches()
{
    const QVariant stored = Preferences::get(swatchKey(), QVariant());
    if (stored.typeId() != QMetaType::QVariantList)
        return {};
    std::vector<QColor> colors;
    for (const QVariant& entry : stored.toList()) {
        // One entry of another type, or one invalid colour, discards the whole list and not just
        // that entry.
        if (entry.typeId() != QMetaType::QColor || !entry.value<QColor>().isValid())
            return {};
        colors.push_back(entry.value<QColor>());
    }
    return colors;
}

void ColorPickerView::saveSwatch()
{
    QColor color = currentColor();
    color.setAlphaF(1);
    // Removing an equal colour first moves a known swatch to the front instead of listing it
    // twice. With 24 swatches saved, saving one of them again leaves 23 and then 24, so none is
    // lost; a new colour makes 25 and the last one is dropped.
    std::erase(m_swatches, color);
    m_swatches.insert(m_swatches.begin(), color);
    if (m_swatches.size() > static_cast<std::size_t>(maximumSwatches))
        m_swatches.resize(maximumSwatches);
    QVariantList stored;
    for (const QColor& swatch : m_swatches)
        stored.append(swatch);
    Preferences::set(swatchKey(), stored);
    reloadSwatchItems();
}

void ColorPickerView::chooseSwatch(int index)
{
    // Rows match the indices of m_swatches because reloadSwatchItems adds them in that order. An
    // index out of range, such as -1 from an invalid model index, changes no colour but still
    // clears the selection.
    if (index >= 0 && index < static_cast<int>(m_swatches.size()))
        setColor(m_swatches[static_cast<std::size_t>(index)].toRgb());
    m_swatchList->clearSelection();
    // The keys go back to the drawings, not the list.
    m_swatchList->clearFocus();
}

void ColorPickerView::reloadSwatchItems()
{
    // The model owns its items, so clear deletes the old ones and appendRow hands over each new
    // one. This must run after every change of m_swatches, or clicks would pick the wrong colour.
    m_swatchModel->clear();
    for (const QColor& swatch : m_swatches) {
        QPixmap chip(14, 14);
        chip.fill(swatch);
        auto* item = new QStandardItem(QIcon(chip), QString());
        item->setToolTip(swatch.name(QColor::HexRgb).toUpper());
        item->setEditable(false);
        m_swatchModel->appendRow(item);
    }
}
