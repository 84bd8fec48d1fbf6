#pragma once

#include "subvideo/ui/SubVideoNavigatorCell.h"
#include "widgets/QorlViewController.h"

#include <functional>
#include <memory>
#include <vector>

class QListWidget;
class SubVideoHighlight;

// The navigator beside the picture of a sub-video window: a list of the window's entries, each a
// SubVideoNavigatorCell, the playing one selected. Choosing a row tells `onRowSelected`; selecting it from the
// code (the playing entry changed) does not. Main thread only.
class SubVideoNavigatorViewController : public QorlViewController {
    Q_OBJECT
public:
    using Entries = std::vector<std::shared_ptr<SubVideoHighlight>>;

    explicit SubVideoNavigatorViewController(QWidget* parent = nullptr);

    SubVideoNavigatorCell::ThumbnailSource getThumbnail;
    std::function<void(const std::shared_ptr<SubVideoHighlight>& entry)> onRowSelected;

    void buildEntries(const Entries& entries);
    // The row of `entry`, without telling `onRowSelected`; nothing for an entry not listed.
    void selectRow(const std::shared_ptr<SubVideoHighlight>& entry);
    int selectedRow() const;
    const Entries& entries() const { return m_entries; }
    QListWidget* tableView() const { return m_table; }
    SubVideoNavigatorCell* cell(int row) const;

private:
    QListWidget* m_table = nullptr;
    Entries m_entries;
    bool m_selectingFromCode = false;
};
