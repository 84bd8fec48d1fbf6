#pragma once

#include <QWidget>

#include <memory>

class HeskUserGroup;
class QLabel;

// One chosen recipient of the upload-video form: the person or group symbol and the name, in the selection's
// colour while selected.
class HeskUserGroupViewItem : public QWidget {
    Q_OBJECT
public:
    explicit HeskUserGroupViewItem(QWidget* parent = nullptr);

    // A person shows the first name, a group its name.
    void configure(std::shared_ptr<HeskUserGroup> recipient);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    const std::shared_ptr<HeskUserGroup>& item() const { return m_item; }
    QLabel* nameLabel() const { return m_name; }

    // The text the item shows for `recipient`.
    static QString shownText(const HeskUserGroup& recipient);
    // The item's size for a label whose fitting width is `fittingWidth`: at least 79 wide, 45 high.
    static QSize sizeForFittingWidth(int fittingWidth);

private:
    void updateAppearance();

    QLabel* m_name = nullptr;
    QLabel* m_icon = nullptr;
    std::shared_ptr<HeskUserGroup> m_item;
    bool m_selected = false;
};
