/*
 * Builds the form once in the constructor and fills it from storage each time showStoredValues
 * runs. The two tables mirror m_whiteList and m_blackList row for row; after a deletion the list
 * is fetched again and redrawn rather than edited in place. A mouse press in a table sets
 * m_activeTableView, which decides the list that deleteSelectedEntries works on, whether the key
 * arrived through the event filter or keyPressEvent. A changed device name is stored first and
 * then announced to the web hooks of the open projects.
 */
#include "webserver/ui/PreferencesWebHookViewController.h"

#include "webserver/RemoteServerIncomingConnection.h"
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
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>

namespace {

using HookKeys = PreferenceIdentifier::WebHook;
using MacTable = PreferencesWebHookViewController::PreferencesQorlRemoveTableView;

QString pageText(const char* text)
{
    return localized(text, "preferences web hook");
}

QString settingKey(const char* name)
{
    return QString::fromLatin1(name);
}

// When the store gives no list, the page shows an empty table instead of failing.
std::vector<WebHookWhiteBlackListItem> fetchMacs(bool white)
{
    return WebHookWhiteBlackList::items(white).value_or(std::vector<WebHookWhiteBlackListItem> {});
}


} // namespace

PreferencesWebHookViewController::PreferencesWebHookViewController(QWidget* parent)
    : PreferencesPane(parent)
{
    QFormLayout* form
        = makePaneForm(this, "PreferencesWebHookViewController", localized("Web hooks", "preferences pane title"));
    m_deviceName = new QLineEdit(this);
    m_deviceName->setObjectName(QStringLiteral("deviceName"));
    m_deviceName->setMinimumWidth(240);
    connect(m_deviceName, &QLineEdit::editingFinished, this, &PreferencesWebHookViewController::displayName);
    form->addRow(pageText("Device name:"), m_deviceName);

    m_autoChoosePort = new QCheckBox(pageText("Choose the port automatically"), this);
    m_autoChoosePort->setObjectName(QStringLiteral("autoChoosePort"));
    m_manualPort = makePortField(this, "manualPort", HookKeys::WebHookManualPort, WebHook::defaultManualPort);
    connect(m_autoChoosePort, &QCheckBox::toggled, this, [this](bool automatic) { m_manualPort->setEnabled(!automatic); });
    bindCheckBox(m_autoChoosePort, settingKey(HookKeys::WebHookAutoChoosePort));
    // `toggled` fires only on a change. A box that starts unchecked and is bound to a stored "off"
    // emits nothing, so the port field's state has to be set once by hand.
    m_manualPort->setEnabled(!m_autoChoosePort->isChecked());
    form->addRow(QString(), m_autoChoosePort);
    form->addRow(pageText("Port:"), m_manualPort);

    m_tableViewWhite = makePeerTable(this, "tableViewWhite", { pageText("Mac") });
    m_tableViewBlack = makePeerTable(this, "tableViewBlack", { pageText("Mac") });
    // `pressed` comes from the mouse, so moving the focus with the Tab key leaves the previously
    // chosen table active.
    connect(m_tableViewWhite, &QTableWidget::pressed, this, [this] { m_activeTableView = MacTable::white; });
    connect(m_tableViewBlack, &QTableWidget::pressed, this, [this] { m_activeTableView = MacTable::black; });
    // A table handles key presses itself before its parent sees them, so the page has to watch the
    // tables to catch the delete keys.
    m_tableViewWhite->installEventFilter(this);
    m_tableViewBlack->installEventFilter(this);
    form->addRow(new QLabel(pageText("Allowed Macs:"), this));
    form->addRow(m_tableViewWhite);
    form->addRow(new QLabel(pageText("Denied Macs:"), this));
    form->addRow(m_tableViewBlack);
    auto* hint = new QLabel(pageText("Select Macs and press Delete to remove them."), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(hint);
}

void PreferencesWebHookViewController::showStoredValues()
{
    // setText does not emit editingFinished, so showing the stored name does not run displayName.
    m_deviceName->setText(Preferences::getString(settingKey(HookKeys::WebHookDeviceName), QStringLiteral("Quorlane")));
    m_whiteList = fetchMacs(true);
    m_blackList = fetchMacs(false);
    reloadTable(MacTable::white);
    reloadTable(MacTable::black);
    m_manualPort->setEnabled(!m_autoChoosePort->isChecked());
}

// Row n shows list[n]. deleteSelectedEntries hands the table and the list to selectedPeers
// together, so a list must be redrawn whenever it is replaced.
void PreferencesWebHookViewController::reloadTable(PreferencesQorlRemoveTableView which)
{
    QTableWidget* table = which == MacTable::white ? m_tableViewWhite : m_tableViewBlack;
    const std::vector<Item>& list = which == MacTable::white ? m_whiteList : m_blackList;
    // This also drops the selection, so it cannot carry over to entries that move into the same
    // rows.
    table->clearContents();
    table->setRowCount(int(list.size()));
    for (int row = 0; row < int(list.size()); ++row)
        table->setItem(row, 0, new QTableWidgetItem(RemoteServerIncomingConnection::shownName(list[size_t(row)].displayName)));
}

void PreferencesWebHookViewController::deleteSelectedEntries()
{
    if (!m_activeTableView)
        return;
    const bool white = *m_activeTableView == MacTable::white;
    QTableWidget* table = white ? m_tableViewWhite : m_tableViewBlack;
    std::vector<Item>& list = white ? m_whiteList : m_blackList;
    // The chosen entries are copied out, since `list` is replaced below.
    const std::vector<Item> chosen = selectedPeers(*table, list);
    for (const Item& entry : chosen)
        WebHookWhiteBlackList::remove(entry);
    list = fetchMacs(white);
    reloadTable(*m_activeTableView);
}

void PreferencesWebHookViewController::displayName()
{
    const QString name = m_deviceName->text();
    // editingFinished fires on Return and again when the field loses the focus; an unchanged text
    // stops here. The fallback name must match the one in showStoredValues, or an untouched field
    // would count as a change while nothing is stored.
    if (name == Preferences::getString(settingKey(HookKeys::WebHookDeviceName), QStringLiteral("Quorlane")))
        return;
    // updateServiceName takes no name, so the setting is written before any web hook is told.
    Preferences::set(settingKey(HookKeys::WebHookDeviceName), name);
    for (const auto& document : DocumentController::shared().documents()) {
        const auto* project = dynamic_cast<const ProjectDocument*>(document.get());
        if (!project || !project->remoteDispatch())
            continue;
        if (const auto hook = std::dynamic_pointer_cast<WebHook>(project->remoteDispatch()->webHook()))
            hook->updateServiceName();
    }
}

void PreferencesWebHookViewController::keyPressEvent(QKeyEvent* event)
{
    // Reached for keys that the focused child did not consume. Returning without the base call
    // leaves the event accepted, so it does not travel on to the parent.
    if (isPeerDeleteKey(*event)) {
        deleteSelectedEntries();
        return;
    }
    PreferencesPane::keyPressEvent(event);
}

bool PreferencesWebHookViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The type test must come first: the cast is valid only for key events.
    if (event->type() == QEvent::KeyPress && isPeerDeleteKey(*static_cast<QKeyEvent*>(event))) {
        deleteSelectedEntries();
        return true;
    }
    return PreferencesPane::eventFilter(watched, event);
}
