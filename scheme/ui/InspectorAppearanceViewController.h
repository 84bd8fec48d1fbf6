#pragma once

#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <functional>
#include <memory>

class ColorWell;
class HighlightButton;
class HighlightVariableColor;
class HighlightschemeColorVariableWindowController;
class ImageViewWithFinder;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// Inspector 1 of the scheme editor: how the selected buttons look (what is drawn on them, lock, size, place,
// rotation, image with its flips, stacking order, name size, decoration and alignment, and the three colours or
// a colour variable for the background). One button shows its values; several show what they share and a mixed
// state or "Multiple values" where they differ; none disables everything. Each committed change is one undo step
// of the board's multi-button setters; typing in a number field or dragging the rotation slider changes the
// buttons live and lands as one step when the edit ends. It keeps no board state: each call reads its
// document's board.
class InspectorAppearanceViewController : public QorlViewController {
    Q_OBJECT
public:
    // Rotation is stored in radians; the slider moves in thousandths of one.
    static constexpr int rotationSliderScale = 1000;

    explicit InspectorAppearanceViewController(HighlightschemeDocument* document, QWidget* parent = nullptr);
    ~InspectorAppearanceViewController() override;

    HighlightschemeDocument* schemeDocument() const { return m_document.data(); }
    std::shared_ptr<HighlightButton> selectedButton() const;
    // No selection, then the one button or the several.
    void update();
    void showNoSelection();
    void showSingleSelection(const HighlightButton& button);
    void showMultipleSelection(const Highlightscheme::ButtonList& buttons);
    // Rebuilds the variable entries and selects the given variable's, or the first entry without one.
    void reloadColourVariableMenu(const std::shared_ptr<HighlightVariableColor>& variable);

    QCheckBox* outletDisplayName() const { return m_outletDisplayName; }
    QCheckBox* outletDisplayBorder() const { return m_outletDisplayBorder; }
    QCheckBox* outletDisplayHotkey() const { return m_outletDisplayHotkey; }
    QCheckBox* outletLockPosition() const { return m_outletLockPosition; }
    QLineEdit* outletWidth() const { return m_outletWidth; }
    QLineEdit* outletHeight() const { return m_outletHeight; }
    QLineEdit* outletX() const { return m_outletX; }
    QLineEdit* outletY() const { return m_outletY; }
    QLineEdit* outletFontSize() const { return m_outletFontSize; }
    QSlider* outletRotation() const { return m_outletRotation; }
    ImageViewWithFinder* outletImage() const { return m_outletImage; }
    QPushButton* outletRemoveImage() const { return m_outletRemoveImage; }
    QButtonGroup* outletMirrorImage() const { return m_outletMirrorImage; }
    QButtonGroup* outletOrderButtons() const { return m_outletOrderButtons; }
    QButtonGroup* outletTextDecoration() const { return m_outletTextDecoration; }
    QComboBox* outletAlignment() const { return m_outletAlignment; }
    ColorWell* outletBackgroundColor() const { return m_outletBackgroundColor; }
    QComboBox* outletColorBackgroundVariable() const { return m_outletColorBackgroundVariable; }
    ColorWell* outletBorderColor() const { return m_outletBorderColor; }
    ColorWell* outletTextColor() const { return m_outletTextColor; }
    const QString& multipleLocalizedString() const { return m_multipleLocalizedString; }
    // The sheet that makes a new colour variable, while it is open.
    HighlightschemeColorVariableWindowController* colorVariableWindowController() const
    {
        return m_colorVariableWindowController;
    }

    // The actions of the controls, as a click or a choice runs them.
    void displayNameClicked();
    void displayBorderClicked();
    void displayHotkeyClicked();
    void lockPositionClicked();
    void textDecorationClicked(int segment);
    void alignmentChosen(int index);
    void backgroundColorChosen(const QColor& color);
    void borderColorChosen(const QColor& color);
    void textColorChosen(const QColor& color);
    // The well's picture (none when empty) becomes the selected buttons' image.
    void imageChosen();
    // Reads the file as a picture and, when it is one, gives it to the selected buttons; otherwise says why and
    // changes nothing.
    void chooseImageFile(const QString& path);
    void mirrorImage(int segment);
    void orderButtons(int segment);
    void rotationPressed();
    void rotationDragged(int value);
    void rotationReleased();
    void setRegularColourBackground();
    void setColourBackgroundVariable(const std::shared_ptr<HighlightVariableColor>& variable);
    void createNewColourBackgroundVariable();
    // Shows the colour-variable sheet; the completion gets the new variable, or none.
    void askNewColourVariable(std::function<void(std::shared_ptr<HighlightVariableColor>)> completion);

protected:
    void viewDidLoad() override;

private:
    enum class NumberField { width = 1, height = 2, x = 3, y = 4, fontSize = 5 };
    // Item data of the colour-variable pop-up's fixed entries, which no variable's index uses; the variables
    // follow them after a separator.
    static constexpr int regularColourEntry = -2;
    static constexpr int newColourVariableEntry = -3;
    static constexpr int fixedColourEntries = 2;

    std::shared_ptr<Highlightscheme> scheme() const;
    Highlightscheme::ButtonList selectedButtons() const;
    void commitBool(QCheckBox* box, HighlightButtonSetValueForType key);
    void commitColor(HighlightButtonSetValueForType key, const QColor& color);
    void imageFileChosen();
    void numberEdited(NumberField field);
    void numberEditingFinished(NumberField field);
    QLineEdit* fieldOf(NumberField field) const;
    void showBackgroundVariable(const std::shared_ptr<HighlightVariableColor>& variable);
    void colourVariableChosen(int index);
    void removeMultipleAlignment();

    QPointer<HighlightschemeDocument> m_document;
    QCheckBox* m_outletDisplayName = nullptr;
    QCheckBox* m_outletDisplayBorder = nullptr;
    QCheckBox* m_outletDisplayHotkey = nullptr;
    QCheckBox* m_outletLockPosition = nullptr;
    QLabel* m_labelWidth = nullptr;
    QLineEdit* m_outletWidth = nullptr;
    QLabel* m_labelHeight = nullptr;
    QLineEdit* m_outletHeight = nullptr;
    QLabel* m_labelXPosition = nullptr;
    QLineEdit* m_outletX = nullptr;
    QLabel* m_labelYPosition = nullptr;
    QLineEdit* m_outletY = nullptr;
    QLabel* m_labelRotation = nullptr;
    QSlider* m_outletRotation = nullptr;
    QLabel* m_labelImage = nullptr;
    ImageViewWithFinder* m_outletImage = nullptr;
    QPushButton* m_outletRemoveImage = nullptr;
    QWidget* m_mirrorSegments = nullptr;
    QButtonGroup* m_outletMirrorImage = nullptr;
    QLabel* m_labelOrder = nullptr;
    QWidget* m_orderSegments = nullptr;
    QButtonGroup* m_outletOrderButtons = nullptr;
    QLabel* m_labelFontSize = nullptr;
    QLineEdit* m_outletFontSize = nullptr;
    QWidget* m_decorationSegments = nullptr;
    QButtonGroup* m_outletTextDecoration = nullptr;
    QLabel* m_labelAlignment = nullptr;
    QComboBox* m_outletAlignment = nullptr;
    QLabel* m_labelBackgroundColor = nullptr;
    ColorWell* m_outletBackgroundColor = nullptr;
    QComboBox* m_outletColorBackgroundVariable = nullptr;
    QLabel* m_labelBorderColor = nullptr;
    ColorWell* m_outletBorderColor = nullptr;
    QLabel* m_labelTextColor = nullptr;
    ColorWell* m_outletTextColor = nullptr;
    QString m_multipleLocalizedString;
    HighlightschemeColorVariableWindowController* m_colorVariableWindowController = nullptr;
    // The field being typed in and the buttons its live value goes to.
    std::optional<NumberField> m_editingField;
    Highlightscheme::ButtonList m_editButtons;
    Highlightscheme::ButtonList m_rotationButtons;
    // Set while the controls are filled from the buttons: their change signals are not edits.
    bool m_updating = false;
};
