/*
 * Stores a fixed width as the tab's data and works out the others from the space left over. The
 * layout, through tabSizeHint(), and the menu lookup, through segmentMenu(), both rest on
 * automaticWidth(). A right-click remembers the tab under it, and the menu entry chosen later
 * sends that tab's text and index to the delegate.
 */
#include "reports/ui/ReportTabControl.h"

#include "platform/Localized.h"

#include <QContextMenuEvent>
#include <QMenu>

ReportTabControl::ReportTabControl(QWidget* parent)
    : QTabBar(parent)
{
    setObjectName(QStringLiteral("reportTabBar"));
    setExpanding(false);
    setDrawBase(false);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideRight);
}

void ReportTabControl::setTabWidth(int index, int width)
{
    if (tabWidth(index) == width)
        return;
    setTabData(index, width);
    // Setting the text lays the tabs out again.
    setTabText(index, tabText(index));
}

int ReportTabControl::tabWidth(int index) const
{
    // A tab whose data was never set gives 0 and so counts as automatic.
    return tabData(index).toInt();
}

double ReportTabControl::automaticWidth(double barWidth) const
{
    double fixed = 0;
    int fixedCount = 0;
    for (int index = 0; index < count(); ++index) {
        if (tabWidth(index) > 0) {
            fixed += tabWidth(index);
            ++fixedCount;
        }
    }
    const int automatic = count() - fixedCount;
    // A 400 wide bar with three tabs, one fixed at 100, gives the other two 150 each. The result
    // is negative when the fixed tabs exceed the bar, which tabSizeHint() raises to 1.
    return automatic > 0 ? (barWidth - fixed) / automatic : 0;
}

QSize ReportTabControl::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    const int fixed = tabWidth(index);
    size.setWidth(fixed > 0 ? fixed : std::max(1, int(automaticWidth(width()))));
    return size;
}

QMenu* ReportTabControl::segmentMenu(double x, double barWidth)
{
    // Cleared first, so a click that gets no menu leaves no earlier tab remembered.
    m_menuForSegment.reset();
    if (count() < 2)
        return nullptr;
    const double automatic = automaticWidth(barWidth);
    double right = 0;
    // Right edges are summed up to the tab before the last. With widths 100, 150 and 150, x = 120
    // finds tab 1, x = 100 also belongs to tab 1, and x = 260 finds none.
    for (int index = 0; index < count() - 1; ++index) {
        right += tabWidth(index) > 0 ? tabWidth(index) : automatic;
        if (right > x) {
            m_menuForSegment = index;
            if (!m_menu) {
                m_menu = new QMenu(this);
                m_menu->addAction(localized("Edit", "menu item reports"), this, &ReportTabControl::editItem);
                m_menu->addAction(localized("Close", "menu item reports"), this, &ReportTabControl::remove);
            }
            return m_menu;
        }
    }
    return nullptr;
}

void ReportTabControl::remove()
{
    // The menu stays open while the program runs on, so the remembered tab may be gone by the time
    // an entry is chosen.
    if (m_menuForSegment && m_delegate && *m_menuForSegment < count())
        m_delegate->closeReport(*this, tabText(*m_menuForSegment), *m_menuForSegment);
}

void ReportTabControl::editItem()
{
    if (m_menuForSegment && m_delegate && *m_menuForSegment < count())
        m_delegate->editReport(*this, tabText(*m_menuForSegment), *m_menuForSegment);
}

void ReportTabControl::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once; the choice arrives later through remove() or editItem().
    if (QMenu* menu = segmentMenu(event->pos().x(), width()))
        menu->popup(event->globalPos());
}
