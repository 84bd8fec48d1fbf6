#pragma once

#include <QColor>
#include <QSlider>
#include <QWidget>

#include <functional>
#include <optional>

class ColorWheel;
class QListView;
class QStandardItemModel;
class QToolButton;

// The darkness slider: its groove shows the colour's hue and saturation from full brightness (left) to black
// (right); without a colour only the knob is drawn.
class ColorPickerDarknessSlider : public QSlider {
    Q_OBJECT
public:
    explicit ColorPickerDarknessSlider(QWidget* parent = nullptr);

    const std::optional<QColor>& color() const { return m_color; }
    void setColor(const std::optional<QColor>& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_color;
};

// The colour chooser of the drawing options: the hue-saturation wheel, darkness (brightness = 1 − darkness) and
// opacity sliders, a well that shows the colour and the saved swatches. Every change made here yields one colour,
// shown in all parts and handed to the owner's callback. Swatches are stored in the settings; a stored list that
// cannot be read counts as empty and is written anew on the next change. Main thread only.
class ColorPickerView : public QWidget {
    Q_OBJECT
public:
    explicit ColorPickerView(QWidget* parent = nullptr);

    // Makes the colour the current one. The flags keep the part the colour came from as it is (the wheel and its
    // marker, the darkness slider); `silent` keeps the callback from running. An invalid colour changes nothing.
    void setColor(const QColor& color, bool fromWheel = false, bool silent = false, bool fromDarkness = false);
    // Installs the owner's callback and shows the colour, when given, without running any callback. The shared
    // colour panel's earlier user is let go.
    void configure(const std::optional<QColor>& color, std::function<void(const QColor&)> callback);

    // The current colour (sRGB) built from the stored hue, saturation, brightness and alpha.
    QColor currentColor() const;
    double colorHue() const { return m_hue; }
    double colorSaturation() const { return m_saturation; }
    double colorBrightness() const { return m_brightness; }
    double colorAlpha() const { return m_alpha; }

    ColorWheel* colorWheel() const { return m_colorWheel; }
    ColorPickerDarknessSlider* darknessSlider() const { return m_darkness; }
    QSlider* opacitySlider() const { return m_opacity; }
    QWidget* colorWell() const { return m_well; }
    QListView* swatchList() const { return m_swatchList; }
    QToolButton* saveSwatchButton() const { return m_saveSwatch; }

    // The saved colours; an unreadable stored list gives none.
    static std::vector<QColor> storedSwatches();
    const std::vector<QColor>& swatches() const { return m_swatches; }
    // Saves the current colour (opaque) as the first swatch; the oldest go beyond the limit.
    void saveSwatch();
    // The colour of swatch `index` becomes the current one; the list keeps no selection.
    void chooseSwatch(int index);

    static constexpr int maximumSwatches = 24;
    // Slider positions per unit: both sliders run over 0…1.
    static constexpr int sliderSteps = 1000;

private:
    void darknessChanged(int position);
    void opacityChanged(int position);
    void wheelPicked(const QColor& color);
    // Shows the four stored values everywhere and, unless silent, hands the colour on.
    void showCurrent(bool fromWheel, bool silent, bool fromDarkness);
    void updateWheelImage();
    void reloadSwatchItems();
    double sliderValue(const QSlider& slider) const;
    void setSliderValue(QSlider& slider, double value);

    ColorWheel* m_colorWheel = nullptr;
    ColorPickerDarknessSlider* m_darkness = nullptr;
    QSlider* m_opacity = nullptr;
    QWidget* m_well = nullptr;
    QListView* m_swatchList = nullptr;
    QStandardItemModel* m_swatchModel = nullptr;
    QToolButton* m_saveSwatch = nullptr;
    double m_hue = 0;
    double m_saturation = 0;
    double m_brightness = 0;
    double m_alpha = 0;
    std::vector<QColor> m_swatches;
    std::function<void(const QColor&)> m_callback;
    // Set while the sliders are moved in code, so their signals are not taken for the user's.
    bool m_updating = false;
};
