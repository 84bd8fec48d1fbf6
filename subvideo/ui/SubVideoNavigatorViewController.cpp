/*
 * Fills a list widget with one cell per entry, keeping m_entries in the same order so that a row
 * number is also an index into it. Choices reach onRowSelected through currentRowChanged, and
 * m_selectingFromCode mutes that signal while buildEntries or selectRow changes the list.
 */
#include "subvideo/ui/SubVideoNavigatorViewController.h"

#include "playlist/PlaylistHighlight.h"
#include "subvideo/SubVideoHighlight.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace {

bool isHeader(const SubVideoHighlight& entry)
{
    const auto* item = dynamic_cast<const PlaylistHighlight*>(entry.highlight().get());
    return item && item->type == PlaylistHighlightItemType::Header;
}

} // namespace

SubVideoNavigatorViewController::SubVideoNavigatorViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("SubVideoNavigatorViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QListWidget(this);
    m_table->setObjectName(QStringLiteral("navigatorTableView"));
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setFocusPolicy(Qt::NoFocus); // the keys stay with the picture
    layout->addWidget(m_table);
    setMinimumWidth(220);
    connect(m_table, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when no row is current, for instance after the list is emptied.
        if (m_selectingFromCode || row < 0 || row >= int(m_entries.size()) || !onRowSelected)
            return;
        onRowSelected(m_entries[size_t(row)]);
    });
}

void SubVideoNavigatorViewController::buildEntries(const Entries& entries)
{
    // Clearing the list can itself change the current row, so the flag goes up before that.
    m_selectingFromCode = true;
    m_table->clear();
    m_entries = entries;
    int number = 0;
    for (const auto& entry : m_entries) {
        // Headers do not advance the number but are given the present one, at least 1: header,
        // clip, clip, header, clip get 1, 1, 2, 2, 3.
        if (entry && !isHeader(*entry))
            ++number;
        auto* row = new QListWidgetItem(m_table);
        auto* cell = new SubVideoNavigatorCell(m_table);
        // Copied before configure, which may ask for a picture at once. A source set on the
        // controller later reaches only rows built after that.
        cell->getThumbnail = getThumbnail;
        cell->configure(entry, std::max(number, 1));
        // A list item does not take its size from the widget placed on it, so it is passed on by
        // hand.
        row->setSizeHint(cell->sizeHint());
        m_table->setItemWidget(row, cell);
    }
    m_selectingFromCode = false;
}

void SubVideoNavigatorViewController::selectRow(const std::shared_ptr<SubVideoHighlight>& entry)
{
    // Compares pointers, not contents; an entry listed twice selects its first row.
    const auto found = std::find(m_entries.begin(), m_entries.end(), entry);
    if (found == m_entries.end())
        return;
    m_selectingFromCode = true;
    m_table->setCurrentRow(int(found - m_entries.begin()));
    m_selectingFromCode = false;
}

int SubVideoNavigatorViewController::selectedRow() const
{
    return m_table->currentRow();
}

SubVideoNavigatorCell* SubVideoNavigatorViewController::cell(int row) const
{
    return qobject_cast<SubVideoNavigatorCell*>(m_table->itemWidget(m_table->item(row)));
}
