#pragma once

#include "platform/NotificationCenter.h"
#include "services/PlaylistTitleSlideConfiguration.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <array>
#include <cstddef>

class ColorWell;
class FontFamilyPopUp;
class ImageViewWithFinder;
class QComboBox;
class QStackedWidget;
class QToolButton;
class TitleSlidesMainView;

// The right-hand pane of the title-slide window: the style of the layout the canvas shows. Five buttons pick the
// element worked on and its page of controls; every edit goes straight into the style (which the preset's layouts
// share), redraws the canvas and is written to the preset store, whose save follows the last edit of a burst.
// There is no undo. Main thread only.
class TitleSlidesInspectorViewController : public QorlViewController {
    Q_OBJECT
public:
    // The element kinds by position, as the canvas and the buttons name them.
    enum Element { title = 0, subtitle = 1, text = 2, logo = 3, margins = 4, image = 5 };

    explicit TitleSlidesInspectorViewController(QWidget* parent = nullptr);
    ~TitleSlidesInspectorViewController() override;

    // The canvas of the pane before this one, when the window has it.
    TitleSlidesMainView* mainView() const;
    // Sets every control from the style of the canvas's layout; nothing without one.
    void load();
    // Tints the element's button (none for the image), outlines the margins for Margins only, loads and redraws.
    void selectElement(int element);
    // A button's action: its page, then selectElement.
    void toggleElement(int element);

    QStackedWidget* tabView() const { return m_tabView; }
    QToolButton* elementButton(int element) const;
    FontFamilyPopUp* fontFamily() const { return m_fontFamily; }
    ColorWell* backgroundColor() const { return m_backgroundColor; }
    ColorWell* headerColor() const { return m_headerColor; }
    ColorWell* header2Color() const { return m_header2Color; }
    ColorWell* textColor() const { return m_textColor; }
    ImageViewWithFinder* backgroundImage() const { return m_backgroundImage; }
    ImageViewWithFinder* imageLogo() const { return m_imageLogo; }
    QComboBox* marginTop() const { return m_marginTop; }
    QComboBox* marginLeft() const { return m_marginLeft; }
    QComboBox* marginRight() const { return m_marginRight; }
    QComboBox* marginBottom() const { return m_marginBottom; }
    QComboBox* textFontSize() const { return m_textFontSize; }
    QComboBox* logoPosition() const { return m_logoPosition; }

    // The edit actions, reading the sending control.
    void fontFamilyChosen();
    void colorChosen(ColorWell* well);
    void pictureChosen(ImageViewWithFinder* view);
    void marginChosen(QComboBox* popUp);
    void textFontSizeChosen();
    void logoPositionChosen();

    // A margin pop-up's value: its selected title without "%" read as a number (7 when nothing is selected).
    static float marginValue(const QComboBox& popUp);

private:
    // Redraws the canvas and writes the edited style to the store.
    void editDone();
    // The value of the pop-up's tag (1 the first) into `field`; a tag outside the table changes and saves nothing.
    template <std::size_t count>
    void taggedChosen(const QComboBox& popUp, const std::array<const char*, count>& values,
        QString PlaylistTitleSlideConfiguration::*field);
    void buildControls();

    QStackedWidget* m_tabView = nullptr;
    std::array<QToolButton*, 5> m_buttons {};
    FontFamilyPopUp* m_fontFamily = nullptr;
    ColorWell* m_backgroundColor = nullptr;
    ColorWell* m_headerColor = nullptr;
    ColorWell* m_header2Color = nullptr;
    ColorWell* m_textColor = nullptr;
    ImageViewWithFinder* m_backgroundImage = nullptr;
    ImageViewWithFinder* m_imageLogo = nullptr;
    QComboBox* m_marginTop = nullptr;
    QComboBox* m_marginLeft = nullptr;
    QComboBox* m_marginRight = nullptr;
    QComboBox* m_marginBottom = nullptr;
    QComboBox* m_textFontSize = nullptr;
    QComboBox* m_logoPosition = nullptr;
    // Set while load fills the controls: their change signals are not edits.
    bool m_loading = false;
    ObserverToken m_pictureObserver;
};
