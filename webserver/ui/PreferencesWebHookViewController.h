#pragma once

#include "webserver/WebHook.h"
#include "widgets/PreferencesPane.h"

#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// The web-hook page of the preferences window: the Macs on the web hook's allow and deny lists, the device name
// under which the web hooks present this Mac, and the choice between a system-chosen and a manual port (1-65535).
// Delete or Backspace removes the selected entries of the list clicked last. The lists are read each time the page
// appears. A new device name reaches the connected Macs of every running web hook at once; the published service
// keeps its name until its web hook starts again. Main thread only.
class PreferencesWebHookViewController : public PreferencesPane {
    Q_OBJECT
public:
    using Item = WebHookWhiteBlackListItem;
    enum class PreferencesQorlRemoveTableView { white, black };

    explicit PreferencesWebHookViewController(QWidget* parent = nullptr);

    QTableWidget* tableViewWhite() const { return m_tableViewWhite; }
    QTableWidget* tableViewBlack() const { return m_tableViewBlack; }
    QLineEdit* deviceName() const { return m_deviceName; }
    QCheckBox* autoChoosePort() const { return m_autoChoosePort; }
    QSpinBox* manualPort() const { return m_manualPort; }
    const std::vector<Item>& whiteList() const { return m_whiteList; }
    const std::vector<Item>& blackList() const { return m_blackList; }
    std::optional<PreferencesQorlRemoveTableView> activeTableView() const { return m_activeTableView; }

    void showStoredValues() override;
    // Removes the selected entries of the table clicked last; nothing before a click.
    void deleteSelectedEntries();
    // Stores the name field's text and sends the running web hooks' project message with it.
    void displayName();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reloadTable(PreferencesQorlRemoveTableView table);

    QTableWidget* m_tableViewWhite = nullptr;
    QTableWidget* m_tableViewBlack = nullptr;
    QLineEdit* m_deviceName = nullptr;
    QCheckBox* m_autoChoosePort = nullptr;
    QSpinBox* m_manualPort = nullptr;
    std::vector<Item> m_whiteList;
    std::vector<Item> m_blackList;
    std::optional<PreferencesQorlRemoveTableView> m_activeTableView;
};
