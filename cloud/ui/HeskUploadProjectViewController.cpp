/*
 * Collects the choices for a project upload and turns them into one JSON object, which goes with
 * the video to HeskUploadRow::create. configure comes first: it sets the check boxes from the
 * stored choices and fills the organisations, and the selected organisation then decides the
 * folders, groups and members. Both tables are views of vectors: a row number is an index into
 * visibleGroups() or m_allUsers, so a vector and its table have to be refilled together.
 * Permission edits go straight to the shared member records, and the table is redrawn from them.
 * m_reloading separates the form's own writes to the member table from a person's clicks.
 */
#include "cloud/ui/HeskUploadProjectViewController.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskGroup.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskOrganisation.h"
#include "cloud/HeskUser.h"
#include "cloud/ui/HeskDestinationPicker.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/LocalizedString.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Hesk = PreferenceIdentifier::Hesk;
using HeskProjectUpload::Family;

QString formText(const char* key)
{
    return localizedString(key, "Cloud upload-project form");
}

// The same filter serves for filling the organisation box and for finding an organisation by its
// tag, so an entry on offer and the lookup behind it follow one rule.
bool offeredForProjectUpload(const HeskOrganisation& organisation)
{
    return organisation.offeredForProjectUpload();
}

// Column titles of the permission switches, in the table's order.
const char* const permissionTitles[] = { "Read", "Edit", "Remove", "Playlists", "Own lists", "Share", "Share lists",
    "Share own lists", "Download" };

// NoEditTriggers only stops text editing in the cells. Check boxes still answer to clicks, because
// they depend on each item's flags.
QTableWidget* makeTable(QWidget* parent, const char* name, int columns)
{
    auto* table = new QTableWidget(0, columns, parent);
    table->setObjectName(QLatin1String(name));
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    return table;
}

enum GroupColumn { groupIconColumn, groupNameColumn };

} // namespace

HeskUploadProjectViewController::HeskUploadProjectViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("HeskUploadProjectViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_email = new QLabel(this);
    m_email->setObjectName(QStringLiteral("email"));
    form->addRow(formText("Logged in as:"), m_email);
    m_organisationsPopUp = new QComboBox(this);
    m_organisationsPopUp->setObjectName(QStringLiteral("organisationsPopUp"));
    form->addRow(formText("Organisation:"), m_organisationsPopUp);
    m_folderPopUp = new QComboBox(this);
    m_folderPopUp->setObjectName(QStringLiteral("folderPopUp"));
    form->addRow(formText("Folder:"), m_folderPopUp);
    m_nameText = new QLineEdit(this);
    m_nameText->setObjectName(QStringLiteral("nameText"));
    form->addRow(formText("Name:"), m_nameText);
    m_descriptionText = new QLineEdit(this);
    m_descriptionText->setObjectName(QStringLiteral("descriptionText"));
    form->addRow(formText("Description:"), m_descriptionText);
    layout->addLayout(form);

    const auto checkBox = [this](const char* name, const char* title) {
        auto* box = new QCheckBox(formText(title), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_explicitPermissions = checkBox("explicitPermissions", "Explicit permissions");
    layout->addWidget(m_explicitPermissions);

    m_permissionsView = new QWidget(this);
    m_permissionsView->setObjectName(QStringLiteral("permissionsView"));
    auto* permissions = new QVBoxLayout(m_permissionsView);
    permissions->setContentsMargins(0, 0, 0, 0);
    auto* search = new QHBoxLayout;
    auto* searchLabel = new QLabel(formText("Permission groups:"), m_permissionsView);
    searchLabel->setObjectName(QStringLiteral("searchGroupsLabel"));
    search->addWidget(searchLabel);
    m_searchGroups = new QLineEdit(m_permissionsView);
    m_searchGroups->setObjectName(QStringLiteral("searchGroups"));
    m_searchGroups->setPlaceholderText(formText("Search groups"));
    m_searchGroups->setClearButtonEnabled(true);
    search->addWidget(m_searchGroups, 1);
    permissions->addLayout(search);
    m_groups = makeTable(m_permissionsView, "groups", 2);
    m_groups->horizontalHeader()->hide();
    m_groups->horizontalHeader()->setSectionResizeMode(groupIconColumn, QHeaderView::ResizeToContents);
    m_groups->horizontalHeader()->setStretchLastSection(true);
    m_groups->setMinimumHeight(80);
    m_groups->setToolTip(formText("Double-click a group to give its permissions to its members, again to take them back"));
    permissions->addWidget(m_groups, 1);
    const auto& columns = HeskProjectUpload::permissionColumns();
    // The extra column is the member's name in column 0, so the permission at index i sits in
    // column i + 1. permissionColumn, reloadUserPermissions and permissionEdited all rely on this
    // shift, and permissionTitles has to follow the order of permissionColumns().
    m_userPermissions = makeTable(m_permissionsView, "userPermissions", int(columns.size()) + 1);
    QStringList titles { formText("Member") };
    for (const char* title : permissionTitles)
        titles << formText(title);
    m_userPermissions->setHorizontalHeaderLabels(titles);
    // Every column as wide as its title or its names; the table scrolls sideways when the window is narrow.
    m_userPermissions->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_userPermissions->setWordWrap(false);
    m_userPermissions->setMinimumHeight(140);
    m_userPermissions->setToolTip(formText("Double-click a member to switch all allowed permissions on or off"));
    permissions->addWidget(m_userPermissions, 2);
    layout->addWidget(m_permissionsView, 1);

    m_sendNotifications = checkBox("sendNotifications", "Send notifications");
    m_includeTimeline = checkBox("includeTimeline", "Include timeline");
    m_includePlaylists = checkBox("includePlaylists", "Include playlists");
    m_includeAudio = checkBox("includeAudio", "Include audio");
    for (QCheckBox* box : { m_sendNotifications, m_includeTimeline, m_includePlaylists, m_includeAudio })
        layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(formText("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_uploadButton = new QPushButton(formText("Upload"), this);
    m_uploadButton->setObjectName(QStringLiteral("upload"));
    m_uploadButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_uploadButton);
    layout->addLayout(buttons);

    // activated fires when a person picks an entry, not when code changes the box. Filling the box
    // therefore doesn't reload the lists, and configure calls organisationChange itself.
    connect(m_organisationsPopUp, QOverload<int>::of(&QComboBox::activated), this, [this] { organisationChange(); });
    connect(m_explicitPermissions, &QCheckBox::toggled, this, [this] { explicitPermissions(); });
    connect(m_searchGroups, &QLineEdit::textChanged, this, [this] { searchGroups(); });
    connect(m_groups, &QTableWidget::cellDoubleClicked, this, [this] { selectedGroup(); });
    connect(m_userPermissions, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        // A double-click on a switch is two clicks on it; on the name it means all.
        if (column == nameColumn)
            selectDeselectAll();
    });
    // itemChanged also fires when code fills or changes a cell, not just on a click, which is why
    // permissionEdited has to look at m_reloading first.
    connect(m_userPermissions, &QTableWidget::itemChanged, this,
        [this](QTableWidgetItem* item) { permissionEdited(item); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelButton(); });
    connect(m_uploadButton, &QPushButton::clicked, this, [this] { upload(); });
    // toggled is silent until the state changes, so the permission area is matched here to the
    // box, which starts unchecked: the area starts hidden.
    explicitPermissions();
}

HeskUploadProjectViewController::~HeskUploadProjectViewController() = default;

// Searches the permission columns in order and adds one for the name column: the first permission
// gives 1, the third gives 3. Column 0 is never returned, and an unknown identifier gives -1.
int HeskUploadProjectViewController::permissionColumn(const char* identifier)
{
    const auto& columns = HeskProjectUpload::permissionColumns();
    for (std::size_t index = 0; index < columns.size(); ++index)
        if (qstrcmp(columns[index].identifier, identifier) == 0)
            return int(index) + 1;
    return -1;
}

void HeskUploadProjectViewController::alert(const QString& message) const
{
    Functions::runModalAlert(message, { localizedString("Ok", "Button of an alert") }, AlertStyle::critical);
}

void HeskUploadProjectViewController::configure(HeskUploadProject project, const QString& name)
{
    // Read before the move below, after which the playlists of the parameter can no longer be
    // relied on.
    const bool withPlaylists = !project.playlists.empty();
    m_project = std::move(project);
    m_nameText->setText(name);
    m_explicitPermissions->setChecked(HeskUploadRow::storedChoice(Hesk::HeskExplicitPermissions, true));
    m_sendNotifications->setChecked(HeskUploadRow::storedChoice(Hesk::HeskSendEmail, true));
    m_includeTimeline->setChecked(HeskUploadRow::storedChoice(Hesk::HeskIncludeTimeline, true));
    m_includeAudio->setChecked(HeskUploadRow::storedChoice(Hesk::HeskIncludeAudio, true));
    m_includePlaylists->setEnabled(withPlaylists);
    // A project without playlists shows the box off and disabled, whatever choice is stored.
    // upload then leaves the stored choice alone, so it is still there for the next project that
    // has playlists.
    m_includePlaylists->setChecked(withPlaylists && HeskUploadRow::storedChoice(Hesk::HeskIncludePlaylists, true));
    // Called directly because setChecked sends no signal when the box already had that state.
    explicitPermissions();
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    // Without a login the lists stay as they were and the window is asked to close. closeWindow
    // may be unset, so it is tested before each call.
    if (!user) {
        alert(formText("You are no longer logged in. Please log in and try again!"));
        if (closeWindow)
            closeWindow();
        return;
    }
    m_email->setText(user->email);
    HeskDestinationPicker::fillOrganisations(*m_organisationsPopUp, offeredForProjectUpload);
    organisationChange();
}

// Reloads folders, groups and members for the organisation now selected. When nobody is logged in
// it returns early and the lists keep their previous contents.
void HeskUploadProjectViewController::organisationChange()
{
    if (!HeskApi::shared().user())
        return;
    fillLists(HeskDestinationPicker::organisationWithTag(
        HeskDestinationPicker::selectedTag(*m_organisationsPopUp), offeredForProjectUpload));
}

// A null organisation is allowed: the groups and the members are then cleared and their tables
// drawn empty.
void HeskUploadProjectViewController::fillLists(const std::shared_ptr<HeskOrganisation>& organisation)
{
    HeskDestinationPicker::fillFolders(*m_folderPopUp, organisation);
    fillGroups(organisation);
    fillUsers(organisation);
}

// Keeps the groups of type "permissions" that have at least one user, since a group without users
// would have nobody to apply to. The search text is not reset, so a filter typed for the previous
// organisation also applies to the new list.
void HeskUploadProjectViewController::fillGroups(const std::shared_ptr<HeskOrganisation>& organisation)
{
    m_allGroups.clear();
    if (organisation) {
        std::copy_if(organisation->groups.begin(), organisation->groups.end(), std::back_inserter(m_allGroups),
            [](const auto& group) { return group->type == QLatin1String("permissions") && !group->users.isEmpty(); });
        HeskDestinationPicker::sortByName(m_allGroups, [](const HeskGroup& group) { return group.name; });
    }
    reloadGroups();
}

// Lists the members who may browse projects but don't administer them: someone with both rights is
// left out, and so is someone with neither. The vector holds the organisation's own records
// through shared pointers, so switches changed here are still set after a change to another
// organisation and back.
void HeskUploadProjectViewController::fillUsers(const std::shared_ptr<HeskOrganisation>& organisation)
{
    m_allUsers.clear();
    if (organisation) {
        const QString projects = QStringLiteral("projects");
        std::copy_if(organisation->users.begin(), organisation->users.end(), std::back_inserter(m_allUsers),
            [&](const auto& user) {
                return user->security.hasPermission(projects, QStringLiteral("browse"))
                    && !user->security.hasPermission(projects, QStringLiteral("administrative"));
            });
        // Sorted by first name, then last name, as one string joined by a space.
        HeskDestinationPicker::sortByName(
            m_allUsers, [](const HeskUser& user) { return user.firstName + QLatin1Char(' ') + user.lastName; });
    }
    reloadUserPermissions();
}

// Matches the search text anywhere in the name, ignoring case: "ed" finds both "Editors" and
// "Media". The order of m_allGroups is kept, and selectedGroup relies on getting the same list
// that reloadGroups drew.
std::vector<std::shared_ptr<HeskGroup>> HeskUploadProjectViewController::visibleGroups() const
{
    const QString search = m_searchGroups->text().toLower();
    if (search.isEmpty())
        return m_allGroups;
    std::vector<std::shared_ptr<HeskGroup>> visible;
    std::copy_if(m_allGroups.begin(), m_allGroups.end(), std::back_inserter(visible),
        [&](const auto& group) { return group->name.toLower().contains(search); });
    return visible;
}

void HeskUploadProjectViewController::reloadGroups()
{
    const std::vector<std::shared_ptr<HeskGroup>> visible = visibleGroups();
    // clearContents deletes the old items but keeps the rows, so the row count is set separately.
    // The new items belong to the table once setItem has taken them.
    m_groups->clearContents();
    m_groups->setRowCount(int(visible.size()));
    const QImage symbol = bundledSymbolImage(QStringLiteral("person.3"), 32);
    for (int row = 0; row < int(visible.size()); ++row) {
        auto* icon = new QTableWidgetItem;
        if (!symbol.isNull())
            icon->setIcon(QIcon(QPixmap::fromImage(symbol)));
        m_groups->setItem(row, groupIconColumn, icon);
        m_groups->setItem(row, groupNameColumn, new QTableWidgetItem(visible[size_t(row)]->name));
    }
}

// Draws the whole member table again from the records. It is used after each change that can touch
// several switches at once, such as a group or a double-click on a name.
void HeskUploadProjectViewController::reloadUserPermissions()
{
    // Every setItem below raises itemChanged. Without this flag permissionEdited would take each
    // filled cell for a click and flip the permission it shows.
    m_reloading = true;
    // Remembered before the rows are rebuilt. The bounds check at the end ignores it when the new
    // list is too short, for example row 5 with three members, or when no row was current (-1).
    const int current = m_userPermissions->currentRow();
    m_userPermissions->clearContents();
    m_userPermissions->setRowCount(int(m_allUsers.size()));
    const auto& columns = HeskProjectUpload::permissionColumns();
    for (int row = 0; row < int(m_allUsers.size()); ++row) {
        const HeskUser& user = *m_allUsers[size_t(row)];
        m_userPermissions->setItem(row, nameColumn, new QTableWidgetItem(user.nameAndTitle()));
        for (std::size_t index = 0; index < columns.size(); ++index) {
            auto* box = new QTableWidgetItem;
            // Only the switches the member's rights allow can be changed.
            const bool allowed = HeskProjectUpload::grants(user.security, columns[index].family);
            // A switch outside the member's rights lacks ItemIsEnabled: it can't be clicked but
            // still shows the value held in the record.
            box->setFlags(allowed ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled : Qt::ItemIsUserCheckable);
            // field is a pointer to a member of projectPermissions, so one loop reads a different
            // flag for each column.
            box->setCheckState(user.projectPermissions.*columns[index].field ? Qt::Checked : Qt::Unchecked);
            m_userPermissions->setItem(row, int(index) + 1, box);
        }
    }
    // The member the analyst worked on stays selected.
    if (current >= 0 && current < m_userPermissions->rowCount())
        m_userPermissions->setCurrentCell(current, nameColumn);
    m_reloading = false;
}

// Handles a click on one switch. The record decides, not the item: its flag is flipped and the box
// is then set to match. With read off, a click turns the flag on and the box ends up checked.
void HeskUploadProjectViewController::permissionEdited(QTableWidgetItem* item)
{
    const int row = item->row();
    // The name column gives -1 here and is turned away by the range check below, together with any
    // row that has no member.
    const int index = item->column() - 1;
    const auto& columns = HeskProjectUpload::permissionColumns();
    if (m_reloading || row < 0 || row >= int(m_allUsers.size()) || index < 0 || index >= int(columns.size()))
        return;
    HeskUser& user = *m_allUsers[size_t(row)];
    // The rights are tested again here, so a record keeps its value even if its item changes in
    // some way other than a click.
    if (!HeskProjectUpload::grants(user.security, columns[size_t(index)].family))
        return;
    bool& on = user.projectPermissions.*columns[size_t(index)].field;
    on = !on;
    // Setting the state can raise itemChanged again, and without the flag that nested call would
    // flip the permission straight back.
    m_reloading = true;
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    m_reloading = false;
}

// Only shows or hides the tables. The switches keep their values while hidden, and upload sends an
// empty security object when the box is off.
void HeskUploadProjectViewController::explicitPermissions()
{
    m_permissionsView->setVisible(m_explicitPermissions->isChecked());
}

void HeskUploadProjectViewController::searchGroups()
{
    reloadGroups();
}

// Applies the current group to the members, or takes it back if its id is already in
// m_selectedGroups. The row counts within the filtered list: with a search that leaves two groups,
// row 1 is the second of those two, not of m_allGroups.
void HeskUploadProjectViewController::selectedGroup()
{
    const std::vector<std::shared_ptr<HeskGroup>> visible = visibleGroups();
    const int row = m_groups->currentRow();
    if (row < 0 || row >= int(visible.size()))
        return;
    const HeskGroup& group = *visible[size_t(row)];
    const bool takeBack = m_selectedGroups.contains(group._id);
    // When applyGroup returns false, the list of applied groups and the table stay as they are, so
    // the next double-click tries the same direction again.
    if (!HeskProjectUpload::applyGroup(group, m_allUsers, takeBack))
        return;
    if (takeBack)
        m_selectedGroups.removeAll(group._id);
    else
        m_selectedGroups.append(group._id);
    reloadUserPermissions();
}

// The read permission alone decides the direction. A member with only read on loses the selection,
// while one with edit on but read off gets everything selected. Both calls receive the member's
// rights.
void HeskUploadProjectViewController::selectDeselectAll()
{
    const int row = m_userPermissions->currentRow();
    if (row < 0 || row >= int(m_allUsers.size()))
        return;
    HeskUser& user = *m_allUsers[size_t(row)];
    if (user.projectPermissions.read)
        user.projectPermissions.deselectAll(user.security);
    else
        user.projectPermissions.selectAll(user.security);
    reloadUserPermissions();
}

// Closes without storing the check boxes, as upload is the place where preferences are written.
// Permission switches already changed stay changed, because edits reach the member records at
// once.
void HeskUploadProjectViewController::cancelButton()
{
    if (closeWindow)
        closeWindow();
}

// Checks the login, the name, the organisation and finally the project, in that order. The first
// failure shows an alert and returns, leaving the form open with no preference stored and no row
// created.
void HeskUploadProjectViewController::upload()
{
    if (!HeskApi::shared().user()) {
        alert(formText("You are no longer logged in. Please log in and try again!"));
        return;
    }
    if (m_nameText->text().isEmpty()) {
        alert(formText("Name is required!"));
        return;
    }
    const qint64 organisationTag = HeskDestinationPicker::selectedTag(*m_organisationsPopUp);
    // Tag 0 counts as no organisation chosen. The folder tag has no such check and goes to
    // folderPath whatever its value.
    if (organisationTag == 0) {
        alert(formText("Organisation is required!"));
        return;
    }
    const bool explicitOn = m_explicitPermissions->isChecked();
    // explicitPermissions and security follow the same box, so the receiver sees either true with
    // the members' switches or false with an empty object.
    QJsonObject meta { { "name", m_nameText->text() }, { "description", m_descriptionText->text() },
        { "organisation", HeskDestinationPicker::organisationPath(organisationTag) },
        { "folder",
            HeskDestinationPicker::folderPath(organisationTag, HeskDestinationPicker::selectedTag(*m_folderPopUp)) },
        { "explicitPermissions", explicitOn },
        { "security", explicitOn ? HeskProjectUpload::security(m_allUsers) : QJsonObject() },
        { "sendNotifications", m_sendNotifications->isChecked() }, { "createProject", true } };
    // The timeline key is present only if the box is checked and the project has a timeline.
    // Otherwise it is left out rather than sent empty.
    if (m_project && m_includeTimeline->isChecked() && m_project->timeline)
        meta.insert(QStringLiteral("timeline"), HeskProjectUpload::timeline(*m_project->timeline));
    if (m_project && m_includePlaylists->isChecked())
        meta.insert(QStringLiteral("playlists"), HeskProjectUpload::playlists(m_project->playlists));
    // m_project is empty until configure has run. This test comes before the choices are stored,
    // so a form without a project or a player item changes no preference.
    if (!m_project || !m_project->video.playerItem || !HeskApi::shared().user()) {
        alert(formText("Something went wrong, please try again!"));
        return;
    }
    // The row reads the audio choice when it is made.
    const auto store = [](const char* key, const QCheckBox* box) {
        Preferences::set(QString::fromLatin1(key), box->isChecked());
    };
    store(Hesk::HeskSendEmail, m_sendNotifications);
    store(Hesk::HeskIncludeTimeline, m_includeTimeline);
    store(Hesk::HeskIncludeAudio, m_includeAudio);
    store(Hesk::HeskExplicitPermissions, m_explicitPermissions);
    // A disabled box is off because the project has no playlists, not because someone chose so.
    // Storing it would overwrite the real choice.
    if (m_includePlaylists->isEnabled())
        store(Hesk::HeskIncludePlaylists, m_includePlaylists);
    // The whole item: no list of highlights.
    HeskUploadVideo video = m_project->video;
    // video is a copy, so clearing its highlights and moving it into the row leaves m_project
    // unchanged.
    video.highlights.reset();
    HeskUploadRow::create(m_nameText->text(), meta, std::move(video));
    // Closing comes last: no member of the form is used after this call.
    if (closeWindow)
        closeWindow();
}
