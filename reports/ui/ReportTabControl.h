#pragma once

#include <QTabBar>

#include <optional>

class QMenu;
class ReportTabControl;

// Told when a report tab's context menu asks to close or edit the report.
class ReportTabControlDelegate {
public:
    virtual ~ReportTabControlDelegate() = default;
    virtual void closeReport(ReportTabControl& control, const QString& label, int index) = 0;
    virtual void editReport(ReportTabControl& control, const QString& label, int index) = 0;
};

// The tab bar of a report panel: one tab per report and "+" last. A right-click on a report tab offers "Edit" and
// "Close"; the "+" tab and a bar without reports offer nothing. Widths of 0 mean automatic: what the fixed tabs
// leave of the bar, shared equally.
class ReportTabControl : public QTabBar {
    Q_OBJECT
public:
    explicit ReportTabControl(QWidget* parent = nullptr);

    ReportTabControlDelegate* delegate() const { return m_delegate; }
    void setDelegate(ReportTabControlDelegate* delegate) { m_delegate = delegate; }

    // The tab's fixed width, 0 for automatic.
    void setTabWidth(int index, int width);
    int tabWidth(int index) const;

    // The context menu for a click at x in a bar `barWidth` wide, or null; remembers the tab it is for.
    QMenu* segmentMenu(double x, double barWidth);
    const std::optional<int>& menuForSegment() const { return m_menuForSegment; }
    // The menu's entries: the remembered tab goes to the delegate.
    void remove();
    void editItem();

protected:
    QSize tabSizeHint(int index) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    double automaticWidth(double barWidth) const;

    ReportTabControlDelegate* m_delegate = nullptr;
    std::optional<int> m_menuForSegment;
    QMenu* m_menu = nullptr;
};
