/*
 * Shows and edits the remote settings: device name, ports, and the lists of allowed and denied
 * devices. The constructor builds the controls and binds the port settings, while
 * `showStoredValues` fills in the name and both lists. The tables are drawn from `m_whiteList` and
 * `m_blackList`, and table row n stands for list entry n, which deletion relies on. Changes go to
 * the database first and then to these copies. Delete reaches `deleteSelectedEntries` through the
 * event filter on the tables or the pane's own key handler, and `m_activeTableView` picks the
 * list.
 */
#include "webserver/ui/PreferencesQorlRemoteViewController.h"

#include "webserver/RemoteServerIncomingConnection.h"
#include "webserver/RemoteServer.h"
#include "webserver/ui/PreferencesPeerFields.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "widgets/PreferenceBinding.h"
#include "widgets/PreferencesPaneLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>

namespace {

using Keys = PreferenceIdentifier::QorlRemote;
using Table = PreferencesQorlRemoteViewController::PreferencesQorlRemoveTableView;

QString paneText(const char* text)
{
    return localized(text, "preferences remote");
}

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// For display only: the result no longer tells an unreadable list from an empty one.
std::vector<RemoteServerWhiteBlackListItem> fetchList(bool white)
{
    return RemoteServerWhiteBlackList::items(white).value_or(std::vector<RemoteServerWhiteBlackListItem> {});
}

} // namespace

PreferencesQorlRemoteViewController::PreferencesQorlRemoteViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    QFormLayout* form
        = makePaneForm(this, "PreferencesQorlRemoteViewController", localized("QorlRemote", "Qorl Remote"));
    m_deviceName = new QLineEdit(this);
    m_deviceName->setObjectName(QStringLiteral("deviceName"));
    m_deviceName->setMinimumWidth(240);
    connect(m_deviceName, &QLineEdit::editingFinished, this, &PreferencesQorlRemoteViewController::displayName);
    form->addRow(paneText("Device name:"), m_deviceName);

    m_autoChoosePort = new QCheckBox(paneText("Choose the ports automatically"), this);
    m_autoChoosePort->setObjectName(QStringLiteral("autoChoosePort"));
    m_manualPort = makePortField(this, "manualPort", Keys::QorlRemoteManualPort, RemoteServer::defaultManualPort);
    m_manualVideoPort = makePortField(this, "manualVideoPort", Keys::QorlRemoteManualVideoPort, 4365);
    // The manual fields follow the box, a reset of the settings included.
    connect(m_autoChoosePort, &QCheckBox::toggled, this, [this](bool automatic) {
        m_manualPort->setEnabled(!automatic);
        m_manualVideoPort->setEnabled(!automatic);
    });
    bindCheckBox(m_autoChoosePort, key(Keys::QorlRemoteAutoChoosePort));
    // `toggled` fires only on a change, so a box that is unchecked and stays so when bound reports
    // nothing. The fields therefore take their first state here.
    m_manualPort->setEnabled(!m_autoChoosePort->isChecked());
    m_manualVideoPort->setEnabled(!m_autoChoosePort->isChecked());
    form->addRow(QString(), m_autoChoosePort);
    form->addRow(paneText("Remote port:"), m_manualPort);
    form->addRow(paneText("Video port:"), m_manualVideoPort);

    m_tableViewWhite = makePeerTable(this, "tableViewWhite", { paneText("Device"), paneText("Rights") });
    m_tableViewBlack = makePeerTable(this, "tableViewBlack", { paneText("Device") });
    // A press on an item decides which list Delete works on; until the first one,
    // `m_activeTableView` is empty and nothing is deleted.
    connect(m_tableViewWhite, &QTableWidget::pressed, this, [this] { m_activeTableView = Table::white; });
    connect(m_tableViewBlack, &QTableWidget::pressed, this, [this] { m_activeTableView = Table::black; });
    // The tables would take Backspace for their type-ahead search.
    m_tableViewWhite->installEventFilter(this);
    m_tableViewBlack->installEventFilter(this);
    form->addRow(new QLabel(paneText("Allowed devices:"), this));
    form->addRow(m_tableViewWhite);
    form->addRow(new QLabel(paneText("Denied devices:"), this));
    form->addRow(m_tableViewBlack);
    auto* hint = new QLabel(paneText("Select devices and press Delete to remove them."), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(hint);
}

// Null for a row that has no pop-up or does not exist.
QComboBox* PreferencesQorlRemoteViewController::rightsPopUp(int row) const
{
    return qobject_cast<QComboBox*>(m_tableViewWhite->cellWidget(row, rightsColumn));
}

void PreferencesQorlRemoteViewController::showStoredValues()
{
    // Setting the text from code does not emit `editingFinished`, so showing the name does not
    // store it again.
    m_deviceName->setText(
        Preferences::getString(key(Keys::QorlRemoteDeviceName), QStringLiteral("Quorlane")));
    loadLists();
}

void PreferencesQorlRemoteViewController::loadLists()
{
    // A list that cannot be read shows empty.
    m_whiteList = fetchList(true);
    m_blackList = fetchList(false);
    reloadTable(Table::white);
    reloadTable(Table::black);
}

// Rebuilds one table from its copy without reading the database; callers refresh the copy first.
void PreferencesQorlRemoteViewController::reloadTable(PreferencesQorlRemoveTableView which)
{
    const bool white = which == Table::white;
    QTableWidget* table = white ? m_tableViewWhite : m_tableViewBlack;
    const std::vector<Item>& list = white ? m_whiteList : m_blackList;
    table->clearContents();
    table->setRowCount(int(list.size()));
    for (int row = 0; row < int(list.size()); ++row) {
        const Item& entry = list[size_t(row)];
        // Rows must stay in list order: `selectedPeers` uses the row number as an index into the
        // same list, so sorting the table would make it pick other devices.
        table->setItem(row, 0, new QTableWidgetItem(RemoteServerIncomingConnection::shownName(entry.displayName)));
        if (!white)
            continue;
        // Made without a parent, since `setCellWidget` hands it to the table.
        auto* popUp = new QComboBox;
        popUp->setObjectName(QStringLiteral("deviceConnectionType"));
        for (const RemoteConnectionSecurity security : remoteConnectionSecurityLevels())
            popUp->addItem(remoteConnectionSecurityTitle(security));
        // The rights the server applies: a stored text that names no level gives view only.
        popUp->setCurrentText(remoteConnectionSecurityTitle(RemoteServerWhiteBlackList::security(entry)));
        // The entry is captured by value because `m_whiteList` may be replaced while the pop-up
        // lives. `activated` reports only choices by the user, so filling the table writes
        // nothing.
        connect(popUp, &QComboBox::activated, this, [this, entry, popUp] { securityChanged(entry, popUp); });
        table->setCellWidget(row, rightsColumn, popUp);
    }
}

void PreferencesQorlRemoteViewController::securityChanged(const Item& entry, const QComboBox* popUp)
{
    if (popUp->currentIndex() < 0)
        return;
    const RemoteConnectionSecurity security = remoteConnectionSecurityFromTitle(popUp->currentText());
    if (!RemoteServerWhiteBlackList::setSecurity(entry, security))
        return; // deleted meanwhile, or not writable: the next appearance shows what is stored
    // The copy is adjusted in place. Reloading the table here would replace the pop-up whose
    // signal is still being handled.
    for (Item& listed : m_whiteList) {
        if (listed.deviceID == entry.deviceID)
            listed.securityRaw = remoteConnectionSecurityRaw(security);
    }
}

void PreferencesQorlRemoteViewController::deleteSelectedEntries()
{
    if (!m_activeTableView)
        return;
    const bool white = *m_activeTableView == Table::white;
    QTableWidget* table = white ? m_tableViewWhite : m_tableViewBlack;
    std::vector<Item>& list = white ? m_whiteList : m_blackList;
    // Copies of the entries, so they stay valid when `list` is overwritten below. With rows 0 and
    // 2 selected, entry 2 comes first, then entry 0.
    const std::vector<Item> chosen = selectedPeers(*table, list);
    for (const Item& entry : chosen)
        RemoteServerWhiteBlackList::remove(entry);
    // Read again instead of erasing the chosen entries, so a device that could not be removed
    // shows up again. `list` refers to the member that `reloadTable` draws from.
    list = fetchList(white);
    reloadTable(*m_activeTableView);
}

// Runs at the end of an edit of the name field.
void PreferencesQorlRemoteViewController::displayName()
{
    const QString name = m_deviceName->text();
    // The field also ends its edit when it only loses the focus.
    if (name == Preferences::getString(key(Keys::QorlRemoteDeviceName), QStringLiteral("Quorlane")))
        return;
    // Stored before the servers are told, since `updateServiceName` is not handed the name.
    Preferences::set(key(Keys::QorlRemoteDeviceName), name);
    for (const auto& document : DocumentController::shared().documents()) {
        const auto* project = dynamic_cast<const ProjectDocument*>(document.get());
        if (!project || !project->remoteDispatch())
            continue;
        // The cast yields null when the project has no server or one of another type, and such
        // projects are skipped.
        if (const auto server = std::dynamic_pointer_cast<RemoteServer>(project->remoteDispatch()->remoteServer()))
            server->updateServiceName();
    }
}

// Gets the keys that the focused control left unhandled; the two tables are served by
// `eventFilter` before they see the key.
void PreferencesQorlRemoteViewController::keyPressEvent(QKeyEvent* event)
{
    if (isPeerDeleteKey(*event)) {
        deleteSelectedEntries();
        return;
    }
    PreferencesPane::keyPressEvent(event);
}

bool PreferencesQorlRemoteViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first, because the cast holds only for key events. The deletion follows
    // the table pressed last, not `watched`.
    if (event->type() == QEvent::KeyPress && isPeerDeleteKey(*static_cast<QKeyEvent*>(event))) {
        deleteSelectedEntries();
        // True keeps the key from the table, which would otherwise handle it as well.
        return true;
    }
    return PreferencesPane::eventFilter(watched, event);
}
