#pragma once

#include "platform/NotificationCenter.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ui/ReportBlockControls.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class QPainter;
class Report;
class ReportColorWell;
class ReportItem;
class ReportSlider;
class ReportTimeline;

// The block canvas: the graph of the selected report item's blocks, y down, meant to sit in a scroll area. Blocks
// are drawn in list order (the last on top) with their connections above them; the selected block carries the
// editing controls of its parameters, the others show them as text. The mouse selects, moves, copies and connects
// blocks, Delete removes the selected connection or blocks; every change is an undoable edit of the item.
class ReportProgrammingView : public QWidget, public ReportComboBoxDataSource {
    Q_OBJECT
public:
    using Block = std::shared_ptr<ReportItemVPBlock>;

    // Snapping distance of a connection's loose end, left and right of a block.
    static constexpr double snapMargin = 5;

    explicit ReportProgrammingView(QWidget* parent = nullptr);
    ~ReportProgrammingView() override;

    const std::shared_ptr<ReportItem>& selectedItem() const { return m_selectedItem; }
    // Commits and hides the controls, fills the name lists from the item's report, fits and redraws.
    void setSelectedItem(std::shared_ptr<ReportItem> item);

    // --- drawing
    // Draws the graph where it meets `dirty`; rebuilds `lines()` and places the controls of the selected block.
    void drawGraph(QPainter& painter, const QRectF& dirty);
    // The glow of a block: white or dark grey when selected, red when it cannot take part in a result, else none.
    std::optional<QColor> glowColor(const ReportItemVPBlock& block) const;
    // The text rows of a block that is not selected, with their offsets from its top, and the title's offset.
    struct TextRow {
        QString text;
        double offset;
    };
    std::vector<TextRow> textRows(const ReportItemVPBlock& block) const;
    double titleOffset(const ReportItemVPBlock& block) const;
    const std::vector<ReportItemVPBlockLine>& lines() const { return m_lines; }
    const std::vector<Block>& hiddenItems() const { return m_hiddenItems; }
    const std::optional<ReportItemVPBlockLine>& selectedLine() const { return m_selectedLine; }

    // --- name lists of the combo box
    void reloadComboBoxItems(const ReportTimeline* timeline, const Report& report);
    const QStringList& highlightComboBoxItems() const { return m_highlightComboBoxItems; }
    const QStringList& eventComboBoxItems() const { return m_eventComboBoxItems; }
    const QStringList& timedEventComboBoxItems() const { return m_timedEventComboBoxItems; }
    int numberOfItems(ReportComboBoxType type) const override;
    std::optional<QString> objectValue(ReportComboBoxType type, int index) const override;
    int indexOfItem(ReportComboBoxType type, const QString& value) const override;

    // --- editing
    // Lays the blocks out by the longest path from the Timeline block, one position step per block.
    void layoutBlocks();
    // Grows the canvas to the visible area and to hold every block with a margin of 10; never shrinks it.
    void fitToBlocks();
    // Commits every control's pending value, then unbinds and hides them.
    void hideParameterControls();
    // A new block of the kind: into the selected connection when both ends allow it, else at the first free spot.
    void addBlock(VPType type);
    void dimUnconnectableBlocks();

    // The controls, for the designer and the tests.
    ReportComboBox* highlightComboBox() const { return m_highlightComboBox; }
    ReportColorWell* colorField() const { return m_colorField; }
    ReportPopUpButton* reportFilterLabelPopUpButton() const { return m_reportFilterLabelPopUpButton; }
    ReportPopUpButton* reportFilterPopUpButton() const { return m_reportFilterPopUpButton; }
    ReportPopUpButton* reportLabelPopUpButton() const { return m_reportLabelPopUpButton; }
    ReportPopUpButton* conditionalFilterPopUpButton() const { return m_conditionalFilterPopUpButton; }
    ReportPopUpButton* percentageFilterPopUpButton() const { return m_percentageFilterPopUpButton; }
    ReportSlider* alphaSlider() const { return m_alphaSlider; }
    ReportCGFloatField* alphaField() const { return m_alphaField; }
    ReportPopUpButton* reportConditionalTypePopUpButton() const { return m_reportConditionalTypePopUpButton; }
    ReportPopUpButton* limitTypePopUpButton() const { return m_limitTypePopUpButton; }
    ReportNumberField* numberField1() const { return m_numberField1; }
    ReportNumberField* numberField2() const { return m_numberField2; }
    ReportNumberField* numberField() const { return m_numberField; }
    ReportPopUpButton* rangeTypePopUpButton() const { return m_rangeTypePopUpButton; }
    ReportPopUpButton* combineTypePopUpButton() const { return m_combineTypePopUpButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The blocks a Timeline block feeds, and those that feed an end point, through any number of links.
    struct Reach {
        std::unordered_set<const ReportItemVPBlock*> belowTimeline;
        std::unordered_set<const ReportItemVPBlock*> aboveEndPoint;
    };
    static Reach reachOf(const std::vector<Block>& blocks);
    void createControls();
    // Unbinds the controls; with `commit` each first writes its pending value.
    void unbindParameterControls(bool commit);
    void drawBlock(QPainter& painter, const Block& block);
    void drawConnection(QPainter& painter, const ReportItemVPBlockLine& line, bool selected) const;
    void drawBlockText(QPainter& painter, const ReportItemVPBlock& block, const QString& text, double offset) const;
    void drawLimitCaptions(QPainter& painter, const ReportItemVPBlock& block) const;
    static QColor storedColor(const ReportItemVPBlock& block);
    // Binds and shows the controls of the selected block's rows (ReportProgrammingViewRows.cpp).
    void placeControls(const Block& block);
    void placeNameBox(const Block& block, ReportComboBoxType type, const QString& key, QPointF origin);
    void placePopUp(ReportPopUpButton* popUp, const Block& block, const QString& title, QPointF origin);
    void placeNumber(ReportNumberField* field, const Block& block, const QString& key, double value, QPointF origin);
    void placeOpacity(const Block& block);
    void placeColor(const Block& block);
    bool isChartEndPoint(const ReportItemVPBlock& block) const;
    void connectBlocks(const Block& upstream, const Block& downstream);
    // The block under the point, widened by the snapping margin, that a connection under way may reach.
    Block snapTarget(QPointF location) const;

    ReportComboBox* m_highlightComboBox = nullptr;
    ReportColorWell* m_colorField = nullptr;
    ReportPopUpButton* m_reportFilterLabelPopUpButton = nullptr;
    ReportPopUpButton* m_reportFilterPopUpButton = nullptr;
    ReportPopUpButton* m_reportLabelPopUpButton = nullptr;
    ReportPopUpButton* m_conditionalFilterPopUpButton = nullptr;
    ReportPopUpButton* m_percentageFilterPopUpButton = nullptr;
    ReportSlider* m_alphaSlider = nullptr;
    ReportCGFloatField* m_alphaField = nullptr;
    ReportPopUpButton* m_reportConditionalTypePopUpButton = nullptr;
    ReportPopUpButton* m_limitTypePopUpButton = nullptr;
    ReportNumberField* m_numberField1 = nullptr;
    ReportNumberField* m_numberField2 = nullptr;
    ReportNumberField* m_numberField = nullptr;
    ReportPopUpButton* m_rangeTypePopUpButton = nullptr;
    ReportPopUpButton* m_combineTypePopUpButton = nullptr;

    QStringList m_highlightComboBoxItems;
    QStringList m_eventComboBoxItems;
    QStringList m_timedEventComboBoxItems;

    std::shared_ptr<ReportItem> m_selectedItem;
    std::vector<ReportItemVPBlockLine> m_lines;
    std::optional<ReportItemVPBlockLine> m_selectedLine;
    std::optional<QPointF> m_mouseDragStartPoint;
    std::optional<QPointF> m_mouseMoveStartPoint;
    std::optional<QPointF> m_drawLineEndPoint;
    Block m_drawLineTo;
    Block m_drawLineFrom;
    std::vector<Block> m_hiddenItems;
    Block m_copyBlock;
    Block m_moveBlock;
    // Held while a drawing asks for the glows.
    std::optional<Reach> m_reach;
    ObserverToken m_redrawObserver;
    ObserverToken m_undoObserver;
    ObserverToken m_redoObserver;
};
