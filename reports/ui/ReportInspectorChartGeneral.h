/*
 * Declares the inspector panel for chart items on top of the ReportInspector hooks: inspects()
 * tests an item, and the reset and fill overrides load the controls for one item or for several.
 * The controls are handed out through const getters as plain Qt pointers. Yes/no and numeric
 * options are kept in tables of small records, each tying a widget to a set-value kind and to a
 * member of ReportItemChart::Options, so that one record can serve both showing and editing an
 * option.
 */
#pragma once

#include "reports/ReportItemChart.h"
#include "reports/SetValueForReportItemType.h"
#include "reports/ui/ReportInspector.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QSlider;

// The inspector of charts: type, value format, result order, legend and value labels with their font sizes, the
// bar options (enabled for bar charts only) and the pie options (for pies only).
class ReportInspectorChartGeneral : public ReportInspector {
    Q_OBJECT
public:
    explicit ReportInspectorChartGeneral(QWidget* parent = nullptr);

    QComboBox* chartType() const { return m_chartType; }
    QComboBox* valueFormat() const { return m_valueFormat; }
    QComboBox* resultOrder() const { return m_resultOrder; }
    QCheckBox* showLegend() const { return m_showLegend; }
    QLineEdit* legendFontSize() const { return m_legendFontSize; }
    QCheckBox* showValueLabels() const { return m_showValueLabels; }
    QLineEdit* labelFontSize() const { return m_labelFontSize; }
    QCheckBox* barAlwaysStartAt0() const { return m_barAlwaysStartAt0; }
    QCheckBox* showTitles() const { return m_showTitles; }
    QLineEdit* barTitlesFontSize() const { return m_barTitlesFontSize; }
    QCheckBox* barShowAxis() const { return m_barShowAxis; }
    QCheckBox* barShowGrid() const { return m_barShowGrid; }
    QCheckBox* barInverted() const { return m_barInverted; }
    QCheckBox* barStacked() const { return m_barStacked; }
    QSlider* pieStartAngle() const { return m_pieStartAngle; }
    QSlider* pieMaxAngle() const { return m_pieMaxAngle; }
    QSlider* pieHoleRadius() const { return m_pieHoleRadius; }

    std::shared_ptr<ReportItemChart> selectedChart() const;

protected:
    bool inspects(const ReportItem& item) const override;
    void resetControls() override;
    void fillFromItem(const std::shared_ptr<ReportItem>& item) override;
    void fillFromItems(const std::vector<std::shared_ptr<ReportItem>>& items) override;

private:
    void buildControls();
    void connectActions();
    void updateEnabledControls();
    // The controls of the chart's options with the property each edits.
    struct FlagControl {
        QCheckBox* box;
        ReportItemChartSetValueForType kind;
        // A pointer to a member, not to a value: it needs an Options object to read from, as in
        // options.*field, so one record works for whichever chart is selected.
        bool ReportItemChart::Options::*field;
    };
    // The control is a plain QWidget because both line edits and sliders edit double options; code
    // that needs the entered value must first find out which of the two it has.
    struct NumberControl {
        QWidget* control;
        ReportItemChartSetValueForType kind;
        double ReportItemChart::Options::*field;
    };
    QCheckBox* addFlag(const QString& title, const char* name, ReportItemChartSetValueForType kind,
        bool ReportItemChart::Options::*field);
    QLineEdit* addFontSize(const QString& title, const char* name, ReportItemChartSetValueForType kind,
        double ReportItemChart::Options::*field);
    // QSlider counts in whole steps while the option behind field is a double, so the value
    // changes type on its way in and out.
    QSlider* addSlider(const QString& title, const char* name, int maximum, ReportItemChartSetValueForType kind,
        double ReportItemChart::Options::*field);

    QFormLayout* m_form = nullptr;
    // The records hold bare pointers and own nothing: a widget must outlive its entry.
    std::vector<FlagControl> m_flags;
    std::vector<NumberControl> m_numbers;

    QComboBox* m_chartType = nullptr;
    QComboBox* m_valueFormat = nullptr;
    QComboBox* m_resultOrder = nullptr;
    QCheckBox* m_showLegend = nullptr;
    QLineEdit* m_legendFontSize = nullptr;
    QCheckBox* m_showValueLabels = nullptr;
    QLineEdit* m_labelFontSize = nullptr;
    QCheckBox* m_barAlwaysStartAt0 = nullptr;
    QCheckBox* m_showTitles = nullptr;
    QLineEdit* m_barTitlesFontSize = nullptr;
    QCheckBox* m_barShowAxis = nullptr;
    QCheckBox* m_barShowGrid = nullptr;
    QCheckBox* m_barInverted = nullptr;
    QCheckBox* m_barStacked = nullptr;
    QSlider* m_pieStartAngle = nullptr;
    QSlider* m_pieMaxAngle = nullptr;
    QSlider* m_pieHoleRadius = nullptr;
};
