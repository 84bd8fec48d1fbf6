#pragma once

#include "webserver/RemoteServerWhiteBlackList.h"
#include "widgets/PreferencesPane.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// The remote pane of the preferences window: the companion devices on the allow list with their rights (a pop-up
// per device) and those on the deny list, the device name under which every project is published, and the choice
// between system-chosen and manual ports for the link and the video server. Delete or Backspace removes the
// selected entries of the list clicked last. The lists are copies read when the pane appears; a device answered
// in the meantime shows the next time. New rights apply when the device next authenticates. Main thread only.
class PreferencesQorlRemoteViewController : public PreferencesPane {
    Q_OBJECT
public:
    using Item = RemoteServerWhiteBlackListItem;
    enum class PreferencesQorlRemoveTableView { white, black };

    static constexpr int rightsColumn = 1;

    explicit PreferencesQorlRemoteViewController(QWidget* parent = nullptr);

    QTableWidget* tableViewWhite() const { return m_tableViewWhite; }
    QTableWidget* tableViewBlack() const { return m_tableViewBlack; }
    QLineEdit* deviceName() const { return m_deviceName; }
    QCheckBox* autoChoosePort() const { return m_autoChoosePort; }
    QSpinBox* manualPort() const { return m_manualPort; }
    QSpinBox* manualVideoPort() const { return m_manualVideoPort; }
    const std::vector<Item>& whiteList() const { return m_whiteList; }
    const std::vector<Item>& blackList() const { return m_blackList; }
    std::optional<PreferencesQorlRemoveTableView> activeTableView() const { return m_activeTableView; }
    // The rights pop-up of an allowed device's row.
    QComboBox* rightsPopUp(int row) const;

    // Reads both lists and the device name again (each time the pane appears).
    void showStoredValues() override;
    // Removes the selected entries of the table clicked last from the database; nothing before a click.
    void deleteSelectedEntries();
    // Stores the name field's text and renames the running remote servers of the open projects.
    void displayName();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadLists();
    void reloadTable(PreferencesQorlRemoveTableView table);
    void securityChanged(const Item& entry, const QComboBox* popUp);

    QTableWidget* m_tableViewWhite = nullptr;
    QTableWidget* m_tableViewBlack = nullptr;
    QLineEdit* m_deviceName = nullptr;
    QCheckBox* m_autoChoosePort = nullptr;
    QSpinBox* m_manualPort = nullptr;
    QSpinBox* m_manualVideoPort = nullptr;
    std::vector<Item> m_whiteList;
    std::vector<Item> m_blackList;
    std::optional<PreferencesQorlRemoveTableView> m_activeTableView;
};
