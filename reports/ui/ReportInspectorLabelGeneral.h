#pragma once

#include "reports/ui/ReportInspector.h"

class ColorWell;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSlider;
class ReportItemLabel;
class SegmentedControl;
class VariableTextField;

// The inspector of labels and shapes (and, as labels, of images): text, font size, decorations, colours, the
// switches that let the block result replace text and colours, shape and draw style, alignment, value format
// and rotation. The rotation slider previews while it is dragged and commits one undo step on release.
class ReportInspectorLabelGeneral : public ReportInspector {
    Q_OBJECT
public:
    // Tenths of a degree per slider step.
    static constexpr int rotationStepsPerDegree = 10;

    explicit ReportInspectorLabelGeneral(QWidget* parent = nullptr);

    VariableTextField* text() const { return m_text; }
    QLineEdit* fontSize() const { return m_fontSize; }
    SegmentedControl* textDecoration() const { return m_textDecoration; }
    ColorWell* textColor() const { return m_textColor; }
    ColorWell* backgroundColor() const { return m_backgroundColor; }
    QComboBox* shape() const { return m_shape; }
    QCheckBox* overwriteText() const { return m_overwriteText; }
    QCheckBox* overwriteTextColor() const { return m_overwriteTextColor; }
    QCheckBox* overwriteBackground() const { return m_overwriteBackground; }
    QComboBox* drawStyle() const { return m_drawStyle; }
    QComboBox* alignment() const { return m_alignment; }
    QComboBox* valueFormat() const { return m_valueFormat; }
    QSlider* rotation() const { return m_rotation; }

    std::shared_ptr<ReportItemLabel> selectedLabel() const;

    // The slider's gesture: press remembers each label's rotation, a drag turns them live, a release (or a step
    // made without dragging) commits.
    void rotationPressed();
    void rotationDragged(int value);
    void rotationCommitted(int value);

protected:
    bool inspects(const ReportItem& item) const override;
    void resetControls() override;
    void fillFromItem(const std::shared_ptr<ReportItem>& item) override;
    void fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items) override;
    // The form the image inspector extends with its own rows.
    QFormLayout* form() const { return m_form; }
    virtual void updateEnabledControls();
    // Before the background result switch is set on the items.
    virtual void willSetBackgroundResult(const std::vector<std::shared_ptr<ReportItem>>& items) { (void)items; }

private:
    void buildControls();
    void connectActions();
    void textDecorationClicked(int segment);
    void shapeChosen();

    QFormLayout* m_form = nullptr;
    VariableTextField* m_text = nullptr;
    QLineEdit* m_fontSize = nullptr;
    SegmentedControl* m_textDecoration = nullptr;
    ColorWell* m_textColor = nullptr;
    ColorWell* m_backgroundColor = nullptr;
    QComboBox* m_shape = nullptr;
    QCheckBox* m_overwriteText = nullptr;
    QCheckBox* m_overwriteTextColor = nullptr;
    QCheckBox* m_overwriteBackground = nullptr;
    QComboBox* m_drawStyle = nullptr;
    QComboBox* m_alignment = nullptr;
    QComboBox* m_valueFormat = nullptr;
    QSlider* m_rotation = nullptr;
};
