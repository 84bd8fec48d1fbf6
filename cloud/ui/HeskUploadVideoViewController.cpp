/*
 * Collects destination, name, recipients and export choices for one video and turns them into an
 * upload row. configure stores the video and fills the pop-ups and lists; picking another
 * organisation refills the folders and recipients. Two lists drive the display:
 * m_allUsersAndGroups holds what the organisation offers, m_allSelectedUsersAndGroups what has
 * been chosen, and the table shows the first without the second. Handlers change the lists and
 * then call reloadTable or reloadCollection, because neither widget follows them by itself.
 * configure has to run before upload, which needs the stored video.
 */
#include "cloud/ui/HeskUploadVideoViewController.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskFolder.h"
#include "cloud/HeskGroup.h"
#include "cloud/HeskObject.h"
#include "cloud/HeskUser.h"
#include "cloud/ui/HeskDestinationPicker.h"
#include "cloud/ui/HeskUserGroupViewItem.h"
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
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Hesk = PreferenceIdentifier::Hesk;

QString uploadFormText(const char* key)
{
    return localizedString(key, "Cloud upload-video form");
}

// The values are used directly as column numbers, icon 0 and name 1, and must match the two
// columns the table is created with.
enum UploadFormColumn { uploadFormIconColumn, uploadFormNameColumn };

} // namespace

HeskUploadVideoViewController::HeskUploadVideoViewController(QWidget* parent)
    : QorlViewController(parent)
{
    setObjectName(QStringLiteral("HeskUploadVideoViewController"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_email = new QLabel(this);
    m_email->setObjectName(QStringLiteral("email"));
    form->addRow(uploadFormText("Logged in as:"), m_email);
    m_organisationsPopUp = new QComboBox(this);
    m_organisationsPopUp->setObjectName(QStringLiteral("organisationsPopUp"));
    form->addRow(uploadFormText("Organisation:"), m_organisationsPopUp);
    m_folderPopUp = new QComboBox(this);
    m_folderPopUp->setObjectName(QStringLiteral("folderPopUp"));
    form->addRow(uploadFormText("Folder:"), m_folderPopUp);
    m_nameText = new QLineEdit(this);
    m_nameText->setObjectName(QStringLiteral("nameText"));
    form->addRow(uploadFormText("Name:"), m_nameText);
    m_descriptionText = new QLineEdit(this);
    m_descriptionText->setObjectName(QStringLiteral("descriptionText"));
    form->addRow(uploadFormText("Description:"), m_descriptionText);
    layout->addLayout(form);

    m_searchUsersAndGroups = new QLineEdit(this);
    m_searchUsersAndGroups->setObjectName(QStringLiteral("searchUsersAndGroups"));
    m_searchUsersAndGroups->setPlaceholderText(uploadFormText("Search groups and users"));
    m_searchUsersAndGroups->setClearButtonEnabled(true);
    layout->addWidget(m_searchUsersAndGroups);
    m_usersAndGroups = new QTableWidget(0, 2, this);
    m_usersAndGroups->setObjectName(QStringLiteral("usersAndGroups"));
    m_usersAndGroups->horizontalHeader()->hide();
    m_usersAndGroups->verticalHeader()->hide();
    m_usersAndGroups->horizontalHeader()->setSectionResizeMode(uploadFormIconColumn, QHeaderView::ResizeToContents);
    m_usersAndGroups->horizontalHeader()->setStretchLastSection(true);
    m_usersAndGroups->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_usersAndGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    m_usersAndGroups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_usersAndGroups->setShowGrid(false);
    m_usersAndGroups->setMinimumHeight(150);
    layout->addWidget(m_usersAndGroups, 1);
    layout->addWidget(new QLabel(uploadFormText("Recipients (double-click a group or user to add it):"), this));
    m_selectedUsersAndGroups = new VCollectionView(this);
    m_selectedUsersAndGroups->setObjectName(QStringLiteral("selectedUsersAndGroups"));
    // The delegate base is private, so this conversion compiles only inside the class; removeItems
    // is the form's side of that interface.
    m_selectedUsersAndGroups->vDelegate = this;
    m_selectedUsersAndGroups->setMinimumHeight(60);
    m_selectedUsersAndGroups->setMaximumHeight(110);
    layout->addWidget(m_selectedUsersAndGroups);

    // Adds the box to the layout at once, so the order of the calls below is the order on the
    // form.
    const auto checkBox = [this, layout](const char* name, const char* title) {
        auto* box = new QCheckBox(uploadFormText(title), this);
        box->setObjectName(QString::fromLatin1(name));
        layout->addWidget(box);
        return box;
    };
    m_sendNotifications = checkBox("sendNotifications", "Send notifications");
    m_includeOverlayText = checkBox("includeOverlayText", "Include overlay text");
    m_includeDrawings = checkBox("includeDrawings", "Include drawings");
    m_includeAudio = checkBox("includeAudio", "Include audio");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(uploadFormText("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_uploadButton = new QPushButton(uploadFormText("Upload"), this);
    m_uploadButton->setObjectName(QStringLiteral("upload"));
    m_uploadButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_uploadButton);
    layout->addLayout(buttons);

    // activated fires for a choice made by the user, not for changes made in code. Filling the
    // pop-up in configure therefore doesn't run organisationChange, and configure fills the
    // folders and recipients itself.
    connect(
        m_organisationsPopUp, QOverload<int>::of(&QComboBox::activated), this, [this](int) { organisationChange(); });
    connect(m_searchUsersAndGroups, &QLineEdit::textChanged, this, [this] { searchUsersAndGroups(); });
    connect(m_usersAndGroups, &QTableWidget::cellDoubleClicked, this, [this](int, int) { selectedUserOrGroup(); });
    // The widgets laid over the entries don't learn of the list's selection by themselves, so the
    // state is copied to them on a change. An entry without such a widget gives a null cast and is
    // skipped.
    connect(m_selectedUsersAndGroups, &QListWidget::itemSelectionChanged, this, [this] {
        for (int index = 0; index < m_selectedUsersAndGroups->count(); ++index) {
            QListWidgetItem* entry = m_selectedUsersAndGroups->item(index);
            if (auto* item = qobject_cast<HeskUserGroupViewItem*>(m_selectedUsersAndGroups->itemWidget(entry)))
                item->setSelected(entry->isSelected());
        }
    });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelButton(); });
    connect(m_uploadButton, &QPushButton::clicked, this, [this] { upload(); });
}

HeskUploadVideoViewController::~HeskUploadVideoViewController() = default;

void HeskUploadVideoViewController::alert(const QString& message) const
{
    Functions::runModalAlert(message, { localizedString("Ok", "Button of an alert") }, AlertStyle::critical);
}

void HeskUploadVideoViewController::configure(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView)
{
    // Read before the move on the next line, after which the parameter's content can't be relied
    // on.
    const bool withHighlights = video.highlights.has_value();
    m_video = std::move(video);
    m_subVideoView = std::move(sourceView);
    m_nameText->setText(name);
    if (withHighlights) {
        m_includeDrawings->setChecked(HeskUploadRow::storedChoice(Hesk::HeskIncludeDrawings, false));
        m_includeOverlayText->setChecked(HeskUploadRow::storedChoice(Hesk::HeskIncludeOverlay, false));
    } else {
        // Without highlights these two choices are switched off and greyed out. The disabled state
        // matters later: upload doesn't store a disabled box, so the forced "off" here doesn't
        // replace the choice kept in the preferences.
        m_includeDrawings->setChecked(false);
        m_includeDrawings->setEnabled(false);
        m_includeOverlayText->setChecked(false);
        m_includeOverlayText->setEnabled(false);
    }
    m_includeAudio->setChecked(HeskUploadRow::storedChoice(Hesk::HeskIncludeAudio, true));
    m_sendNotifications->setChecked(HeskUploadRow::storedChoice(Hesk::HeskSendEmail, true));
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    if (!user) {
        alert(uploadFormText("You are no longer logged in. Please log in and try again!"));
        // An empty std::function throws when called, hence the test. The return follows directly,
        // so no member is used once the window has been closed.
        if (closeWindow)
            closeWindow();
        return;
    }
    m_email->setText(user->email);
    // The organisations come first: the folders and the recipients are both looked up from the tag
    // selected in this pop-up.
    HeskDestinationPicker::fillOrganisations(*m_organisationsPopUp);
    const std::shared_ptr<HeskOrganisation> organisation
        = HeskDestinationPicker::organisationWithTag(HeskDestinationPicker::selectedTag(*m_organisationsPopUp));
    HeskDestinationPicker::fillFolders(*m_folderPopUp, organisation);
    fillUsersAndGroups(organisation);
}

// Rebuilds the offered list and drops the chosen recipients too, since they were picked from the
// organisation shown before. A null organisation leaves both lists empty, and the two reloads then
// clear the widgets.
void HeskUploadVideoViewController::fillUsersAndGroups(const std::shared_ptr<HeskOrganisation>& organisation)
{
    m_allUsersAndGroups.clear();
    m_allSelectedUsersAndGroups.clear();
    if (organisation) {
        // The vectors are copied, so sorting them leaves the order inside the organisation object
        // untouched.
        std::vector<std::shared_ptr<HeskGroup>> groups = organisation->groups;
        HeskDestinationPicker::sortByName(groups, [](const HeskGroup& group) { return group.name; });
        std::vector<std::shared_ptr<HeskUser>> users = organisation->users;
        HeskDestinationPicker::sortByName(users, [](const HeskUser& user) { return user.firstName + QLatin1Char(' ') + user.lastName; });
        // Groups go in before users, each block sorted separately; the table keeps this order
        // because filtering only leaves entries out.
        m_allUsersAndGroups.insert(m_allUsersAndGroups.end(), groups.begin(), groups.end());
        m_allUsersAndGroups.insert(m_allUsersAndGroups.end(), users.begin(), users.end());
    }
    reloadTable();
    reloadCollection();
}

// After a logout the form keeps its present content, as there is no account left to read
// organisations from.
void HeskUploadVideoViewController::organisationChange()
{
    if (!HeskApi::shared().user())
        return;
    const std::shared_ptr<HeskOrganisation> organisation
        = HeskDestinationPicker::organisationWithTag(HeskDestinationPicker::selectedTag(*m_organisationsPopUp));
    HeskDestinationPicker::fillFolders(*m_folderPopUp, organisation);
    fillUsersAndGroups(organisation);
}

// The position in the result is the table's row number: reloadTable draws from it and
// selectedUserOrGroup looks the clicked row up in a fresh result. With Coaches, Anna and Ben
// offered and Anna chosen, row 0 is Coaches and row 1 is Ben. A change to the lists or the search
// text must therefore be followed by reloadTable, or a click would pick a different entry from the
// one shown.
std::vector<std::shared_ptr<HeskUserGroup>> HeskUploadVideoViewController::visibleUsersAndGroups() const
{
    const QString search = m_searchUsersAndGroups->text().toLower();
    std::vector<std::shared_ptr<HeskUserGroup>> visible;
    for (const auto& entry : m_allUsersAndGroups) {
        // Both sides are in lower case, so the match ignores case and may lie anywhere in the
        // name; an empty search lets all entries through.
        if (!search.isEmpty() && !entry->detailedName().toLower().contains(search))
            continue;
        // Compares identifiers and not pointers, so an entry counts as chosen even if another
        // object stands for the same recipient.
        const bool chosen = std::any_of(m_allSelectedUsersAndGroups.begin(), m_allSelectedUsersAndGroups.end(),
            [&](const auto& selected) { return selected->identifier() == entry->identifier(); });
        if (!chosen)
            visible.push_back(entry);
    }
    return visible;
}

void HeskUploadVideoViewController::reloadTable()
{
    const std::vector<std::shared_ptr<HeskUserGroup>> visible = visibleUsersAndGroups();
    // Deletes the old cells but keeps the rows; the row count is then fitted to the new result and
    // both columns are filled again.
    m_usersAndGroups->clearContents();
    m_usersAndGroups->setRowCount(int(visible.size()));
    for (int row = 0; row < int(visible.size()); ++row) {
        const bool group = dynamic_cast<const HeskGroup*>(visible[size_t(row)].get()) != nullptr;
        auto* icon = new QTableWidgetItem;
        const QImage symbol = bundledSymbolImage(group ? QStringLiteral("person.3") : QStringLiteral("person"), 32);
        // A missing symbol leaves the icon cell blank, while the row and its name still appear.
        if (!symbol.isNull())
            icon->setIcon(QIcon(QPixmap::fromImage(symbol)));
        m_usersAndGroups->setItem(row, uploadFormIconColumn, icon);
        m_usersAndGroups->setItem(
            row, uploadFormNameColumn, new QTableWidgetItem(visible[size_t(row)]->detailedName()));
    }
}

// Rebuilds the entries in the order of m_allSelectedUsersAndGroups, so an entry's index is also
// its index in that list, as removeItems expects. Clearing also drops the selection, and the new
// items start unselected.
void HeskUploadVideoViewController::reloadCollection()
{
    m_selectedUsersAndGroups->clear();
    for (int index = 0; index < int(m_allSelectedUsersAndGroups.size()); ++index) {
        // Passing the list as parent already appends the entry, which setItemWidget needs; the
        // list then owns the item widget, so it is created without a parent here.
        auto* entry = new QListWidgetItem(m_selectedUsersAndGroups);
        entry->setSizeHint(recipientItemSize(index));
        auto* item = new HeskUserGroupViewItem;
        item->configure(m_allSelectedUsersAndGroups[size_t(index)]);
        m_selectedUsersAndGroups->setItemWidget(entry, item);
    }
}

// The text width is capped at 200 before the item's margin and minimum apply. A text 60 wide gives
// an item 79 wide, 120 gives 124, and 300 is cut to 200 and gives 204. An index outside the list
// gives the smallest size.
QSize HeskUploadVideoViewController::recipientItemSize(int index) const
{
    if (index < 0 || index >= int(m_allSelectedUsersAndGroups.size()))
        return HeskUserGroupViewItem::sizeForFittingWidth(0);
    // A label that is never shown serves to measure the text as a QLabel would lay it out.
    QLabel label(HeskUserGroupViewItem::shownText(*m_allSelectedUsersAndGroups[size_t(index)]));
    return HeskUserGroupViewItem::sizeForFittingWidth(std::min(label.sizeHint().width(), 200));
}

void HeskUploadVideoViewController::searchUsersAndGroups()
{
    reloadTable();
}

// Looks the row up before changing the list, because adding the recipient shifts the visible rows.
// The table is reloaded as well, so the chosen entry disappears from it and can't be picked twice.
void HeskUploadVideoViewController::selectedUserOrGroup()
{
    const std::vector<std::shared_ptr<HeskUserGroup>> visible = visibleUsersAndGroups();
    const int row = m_usersAndGroups->currentRow();
    // The current row is -1 when the table has none.
    if (row < 0 || row >= int(visible.size()))
        return;
    m_allSelectedUsersAndGroups.push_back(visible[size_t(row)]);
    reloadCollection();
    reloadTable();
}

void HeskUploadVideoViewController::removeItems(VCollectionView*, const std::set<int>& indexes)
{
    // Erases from the highest index down, so that the lower ones stay valid. With A, B, C, D and
    // the indexes 1 and 3, D goes first and then B, leaving A and C. Going upwards, removing B
    // would move D to index 2, and index 3 would no longer find it.
    for (auto index = indexes.rbegin(); index != indexes.rend(); ++index)
        if (*index >= 0 && *index < int(m_allSelectedUsersAndGroups.size()))
            m_allSelectedUsersAndGroups.erase(m_allSelectedUsersAndGroups.begin() + *index);
    reloadCollection();
    reloadTable();
}

void HeskUploadVideoViewController::cancelButton()
{
    if (closeWindow)
        closeWindow();
}

// Checks the login, name and organisation in turn and stops at the first failure with the form
// still open, so the entries can be corrected. The preferences are written only after all the
// checks have passed.
void HeskUploadVideoViewController::upload()
{
    if (!HeskApi::shared().user()) {
        alert(uploadFormText("You are no longer logged in. Please log in and try again!"));
        return;
    }
    if (m_nameText->text().isEmpty()) {
        alert(uploadFormText("Name is required!"));
        return;
    }
    const qint64 organisationTag = HeskDestinationPicker::selectedTag(*m_organisationsPopUp);
    // A tag of 0 stands for no organisation.
    if (organisationTag == 0) {
        alert(uploadFormText("Organisation is required!"));
        return;
    }
    QJsonArray users;
    QJsonArray groups;
    // The concrete type decides which array gets the identifier, so users and groups stay apart in
    // the metadata. Both arrays are sent even when empty, so recipients are optional.
    for (const auto& recipient : m_allSelectedUsersAndGroups) {
        if (dynamic_cast<const HeskUser*>(recipient.get()))
            users.append(recipient->identifier());
        else if (dynamic_cast<const HeskGroup*>(recipient.get()))
            groups.append(recipient->identifier());
    }
    const QString organisation = HeskDestinationPicker::organisationPath(organisationTag);
    const QString folder
        = HeskDestinationPicker::folderPath(organisationTag, HeskDestinationPicker::selectedTag(*m_folderPopUp));
    const QJsonObject meta { { "name", m_nameText->text() }, { "description", m_descriptionText->text() },
        { "organisation", organisation }, { "folder", folder }, { "users", users }, { "groups", groups },
        { "sendNotifications", m_sendNotifications->isChecked() } };
    // The dereference of m_video further down relies on this test: the optional is empty until
    // configure has run.
    if (!m_video || !m_video->playerItem || !HeskApi::shared().user()) {
        alert(uploadFormText("Something went wrong, please try again!"));
        return;
    }
    // The row reads the export choices when it is made.
    Preferences::set(QString::fromLatin1(Hesk::HeskSendEmail), m_sendNotifications->isChecked());
    // A disabled box shows a forced value and not a choice. For a video without highlights, a
    // stored "on" for drawings thus survives the upload.
    const auto store = [](const char* key, const QCheckBox* box) {
        if (box->isEnabled())
            Preferences::set(QString::fromLatin1(key), box->isChecked());
    };
    store(Hesk::HeskIncludeDrawings, m_includeDrawings);
    store(Hesk::HeskIncludeAudio, m_includeAudio);
    store(Hesk::HeskIncludeOverlay, m_includeOverlayText);
    HeskUploadRow::create(m_nameText->text(), meta, *m_video);
    if (closeWindow)
        closeWindow();
}
