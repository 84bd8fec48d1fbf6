/*
 * Gathers rows for "No video", hardware, network cameras and presets into m_dataSet, mirrors them
 * as cells of a one-column model, and turns a chosen row into calls on the setup view of the same
 * window. The hardware and network listings are matched against the default preset's connections,
 * so presets are loaded first and reloadDataSet comes last. A cell knows its row only by an index
 * into m_dataSet, so the two are rebuilt together. m_reloading is set while code changes cells or
 * selection, which keeps those changes from being taken for the user's. A device event relists,
 * rebuilds and then selects the remembered row again.
 */
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"

#include "capture/CameraConnection.h"
#include "capture/CaptureAuthorization.h"
#include "capture/CaptureDevice.h"
#include "capture/CaptureDeviceRecords.h"
#include "capture/CaptureDeviceSelection.h"
#include "capture/DeckLinkDevice.h"
#include "capture/DeckLinkDeviceBrowser.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "media/CaptureDeviceDiscovery.h"
#include "media/CaptureInputDevice.h"
#include "platform/DeviceMonitor.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/StringExtensions.h"
#include "services/Preferences.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One past rowIndexRole, so a cell can answer both roles without a clash.
constexpr int cellIdentifierRole = Qt::UserRole + 2;

QString setting(const char* key)
{
    return QString::fromLatin1(key);
}

// A small glyph for a row's kind; green when the row is marked. Drawn once per kind and mark.
QIcon rowIcon(CaptureSelectionRowType type, bool marked)
{
    // Copies of a kept icon share one cacheKey, and refreshMark relies on that to see that a mark
    // has not changed. An icon drawn anew for each call would look different each time.
    static QHash<int, QIcon> drawn;
    // The mark takes the lowest bit: a kind of value 2 gives key 4 unmarked and 5 marked, so no
    // two combinations share an entry.
    const int key = int(type) * 2 + (marked ? 1 : 0);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QString glyph;
    switch (type) {
    case CaptureSelectionRowType::Hardware:
        glyph = QStringLiteral("\u25CF"); // video
        break;
    case CaptureSelectionRowType::Network:
        glyph = QStringLiteral("\u2301"); // wifi
        break;
    case CaptureSelectionRowType::Preset:
        glyph = QStringLiteral("\u2750"); // rectangle.stack
        break;
    case CaptureSelectionRowType::None:
        glyph = QStringLiteral("\u2298"); // nosign
        break;
    case CaptureSelectionRowType::Header:
        // A header leaves before anything is drawn or kept and gets a null icon.
        return {};
    }
    const int side = 16;
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size alone holds undefined pixels, so it has to be cleared before the
    // glyph is painted over it.
    picture.fill(Qt::transparent);
    {
        // The painter has a block of its own so that it has ended before the picture is read for
        // tinting.
        QPainter painter(&picture);
        QFont font;
        font.setPixelSize(13);
        painter.setFont(font);
        // White is not the final colour; the tinting below turns the glyph green or grey.
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, glyph);
    }
    const QIcon icon(QPixmap::fromImage(tinted(picture, marked ? QColor(Qt::green) : QColor(0x9a, 0x9a, 0x9a))));
    drawn.insert(key, icon);
    return icon;
}

// A row's cell. Its row index, kind and flags never change, so they are answered from fields rather than stored
// as item data: a reload makes every cell afresh.
class OutlineCell final : public QStandardItem {
public:
    OutlineCell(const QString& text, int index, QString identifier, Qt::ItemFlags flags)
        : QStandardItem(text)
        , m_index(index)
        , m_identifier(std::move(identifier))
        , m_flags(flags)
    {
    }

    // The three fixed roles are answered before the base class is asked, so a value stored for one
    // of them with setData or setFlags would not show. Text, icon, font and colour take the
    // ordinary path.
    QVariant data(int role) const override
    {
        if (role == CaptureDeviceSelectionMenuViewController::rowIndexRole)
            return m_index;
        if (role == cellIdentifierRole)
            return m_identifier;
        if (role == Qt::UserRole - 1) // what QStandardItem::flags reads
            return int(m_flags);
        return QStandardItem::data(role);
    }
    // The base version would make a plain QStandardItem and lose the index, the identifier and the
    // flags.
    QStandardItem* clone() const override { return new OutlineCell(*this); }

private:
    int m_index;
    QString m_identifier;
    Qt::ItemFlags m_flags;
};

} // namespace

// Builds the widgets and connects the signals but lists nothing; the rows come with viewDidLoad.
CaptureDeviceSelectionMenuViewController::CaptureDeviceSelectionMenuViewController(QWidget* parent)
    : QorlViewController(parent)
    , m_deckLinkBrowser(DeckLinkDeviceBrowser::make())
{
    setObjectName(QStringLiteral("CaptureDeviceSelectionMenuViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    outline = new QTreeView(this);
    outline->setObjectName(QStringLiteral("captureSourceOutline"));
    outline->setHeaderHidden(true);
    outline->setRootIsDecorated(false);
    outline->setItemsExpandable(false);
    // Every row is one line high: a changed mark or name then repaints its row without measuring it again.
    outline->setUniformRowHeights(true);
    outline->setSelectionMode(QAbstractItemView::SingleSelection);
    // These triggers open an editor only on cells that makeCell flagged as editable, so headers,
    // "No video" and the default preset do not react to them.
    outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    model = new QStandardItemModel(this);
    // The model has to be set before the selection signal is connected below, because setModel
    // gives the view a new selection model and a connection to the earlier one would stay silent.
    outline->setModel(model);
    layout->addWidget(outline);
    outline->installEventFilter(this);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 4);
    addButton = new QToolButton(this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setText(QStringLiteral("+"));
    addButton->setToolTip(localized("Add a source or a preset", "capture source outline add button"));
    addButton->setEnabled(false);
    connect(addButton, &QToolButton::clicked, this, &CaptureDeviceSelectionMenuViewController::addButtonClicked);
    bar->addWidget(addButton);
    bar->addStretch(1);
    layout->addLayout(bar);
    // Handles a row the user moves to by mouse or keyboard. Selections made by code run with
    // m_reloading set and call selectRow themselves where needed, so a source is not shown twice
    // for one choice.
    connect(outline->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (m_reloading || !current.isValid())
                return;
            const int index = current.data(rowIndexRole).toInt();
            if (index >= 0 && std::size_t(index) < m_dataSet.size())
                selectRow(m_dataSet[std::size_t(index)]);
        });
    deviceMonitor = new DeviceMonitor(this);
    connect(deviceMonitor, &DeviceMonitor::devicesChanged, this, [this] {
        // The flag makes the next listHardware list anew. Before the first reloadDataSet the rows
        // are empty, and the event is then just remembered, not acted on.
        m_devicesAnnounced = true;
        if (!m_dataSet.empty())
            updateHardware();
    });
    // itemChanged also fires when code sets a cell's text or icon. The guard lets through the
    // user's edits and keeps a refresh from being stored as a new name.
    connect(model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_reloading)
            rename(item->data(rowIndexRole).toInt(), item->text());
    });
}

CaptureDeviceSelectionMenuViewController::~CaptureDeviceSelectionMenuViewController()
{
    // The browser is held by a shared pointer and could outlive this object, so its search is
    // ended here explicitly.
    if (m_deckLinkBrowser) {
        m_deckLinkBrowser->stop();
        m_deckLinkBrowser->unregisterDevices();
    }
}

CaptureDeviceSelectionMenuViewController* CaptureDeviceSelectionMenuViewController::of(const QWidget* view)
{
    if (!view)
        return nullptr;
    QWidget* window = view->window();
    // The window itself is tested first, because findChild looks at descendants and would miss a
    // controller that is its own top-level window.
    if (auto* self = qobject_cast<CaptureDeviceSelectionMenuViewController*>(window))
        return self;
    return window->findChild<CaptureDeviceSelectionMenuViewController*>();
}

QString CaptureDeviceSelectionMenuViewController::identity(const QUuid& uuid)
{
    // QUuid writes lower-case hex digits. Text read from the preferences is likewise raised with
    // toUpper before it is compared with this form.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The order matters: the browser starts before the first listing, reloadPresets sets the default
// preset (and lists the hardware) before listNetwork reads its connections, and reloadDataSet then
// joins the finished groups.
void CaptureDeviceSelectionMenuViewController::viewDidLoad()
{
    if (m_deckLinkBrowser)
        m_deckLinkBrowser->startLookingForInputs();
    reloadPresets();
    listNetwork();
    reloadDataSet();
}

// chooseInitialSelection just sets selectedUniqueID; selectItem does the selecting and showing.
// When no candidate is found and nothing was selected before, the outline stays without a
// selection.
void CaptureDeviceSelectionMenuViewController::viewDidAppear()
{
    chooseInitialSelection();
    if (selectedUniqueID)
        selectItem(selectedUniqueID);
}

void CaptureDeviceSelectionMenuViewController::reloadPresets()
{
    m_presets = CapturePresetSources::all();
    const auto firstDefault
        = std::find_if(m_presets.begin(), m_presets.end(), [](const auto& preset) { return preset->record.isDefault; });
    defaultPreset = firstDefault != m_presets.end() ? *firstDefault : nullptr;
    // With no default preset stored, one is made here. If that yields nothing, defaultPreset stays
    // null, which is why the methods that use the registry test it first.
    if (!defaultPreset) {
        defaultPreset = CapturePresetSources::create(QString());
        if (defaultPreset) {
            defaultPreset->record.isDefault = true;
            defaultPreset->store();
            m_presets.push_back(defaultPreset);
        }
    }
    // Sorted after a new default preset has been added, since the rows below are made in the order
    // of this list.
    sortCapturePresets(m_presets);
    const QString recent = Preferences::getString(setting(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), {});
    // The default stands unless a preset matches the preference, so an empty value or the UUID of
    // a deleted preset ends here as well.
    currentPreset = defaultPreset;
    for (const auto& preset : m_presets) {
        if (!recent.isEmpty() && identity(preset->record.uuid) == recent.toUpper()) {
            currentPreset = preset;
            break;
        }
    }
    m_presetRows.clear();
    for (const auto& preset : m_presets) {
        auto row = std::make_shared<CaptureSelectionRow>(preset->record.name, CaptureSelectionRowType::Preset);
        row->capturePreset = preset;
        m_presetRows.push_back(row);
    }
    // Comes last because the hardware is matched against the default preset chosen above.
    listHardware();
}

// Identities are tried in the order given: a connection matching the first one wins even if
// another, matching the second, stands earlier in the registry. Null means that nothing matched or
// that there is no default preset.
std::shared_ptr<CameraConnection> CaptureDeviceSelectionMenuViewController::registered(const QStringList& identities) const
{
    if (!defaultPreset)
        return nullptr;
    for (const QString& identity : identities) {
        for (const auto& connection : defaultPreset->cameraConnections) {
            if (connection->uniqueID == identity)
                return connection;
        }
    }
    return nullptr;
}

// Adds one row for an attached device, reusing the registry's connection so that its settings
// carry over, or registering a new connection when there is none.
void CaptureDeviceSelectionMenuViewController::listDevice(
    const std::shared_ptr<CaptureDevice>& device, const QStringList& identities)
{
    // The cast gives null both for no match and for a match that is not a hardware connection;
    // both cases go on to make a new row.
    const auto known = std::dynamic_pointer_cast<HardwareCameraConnection>(registered(identities));
    if (known) {
        // A device already bound (a running preview) keeps its object; the identity is the current one.
        m_hardware.push_back(CaptureSelectionRow::make(known->captureDevice() ? known->captureDevice() : device, known));
        return;
    }
    // Called without a connection, make supplies one. Adding that same object to the registry lets
    // the next listing find it by its identity instead of making another.
    auto row = CaptureSelectionRow::make(device, nullptr);
    if (defaultPreset)
        defaultPreset->addConnection(row->cameraConnection);
    m_hardware.push_back(row);
}

std::vector<std::shared_ptr<CaptureInputDevice>> CaptureDeviceSelectionMenuViewController::attachedCameras()
{
    auto inputs = CaptureDeviceDiscovery::devices(CaptureMediaType::video);
    // DeckLink cards are listed through their own browser.
    std::erase_if(inputs,
        [](const auto& input) { return input->localizedName().contains(QLatin1String("blackmagic"), Qt::CaseInsensitive); });
    return inputs;
}

// The name counts as well as the ID, so a camera renamed by the system makes the listing differ.
// So does a change of order, because the lists are compared element by element.
QStringList CaptureDeviceSelectionMenuViewController::cameraKeys(
    const std::vector<std::shared_ptr<CaptureInputDevice>>& cameras)
{
    QStringList keys;
    for (const auto& input : cameras)
        keys << input->uniqueID() << input->localizedName();
    return keys;
}

// Notes the registry by address, for comparison alone. A default preset replaced by another
// object, or a connection added or removed, makes two listings unequal.
void CaptureDeviceSelectionMenuViewController::noteRegistry(Listing& listing) const
{
    listing.registry = defaultPreset.get();
    listing.connections.clear();
    if (defaultPreset) {
        for (const auto& connection : defaultPreset->cameraConnections)
            listing.connections.push_back(connection.get());
    }
}

// A row whose device was taken away has to be bound again by a full listing, even if the same
// devices are attached. With no hardware rows the answer is true, so an unchanged empty listing
// still counts as current.
bool CaptureDeviceSelectionMenuViewController::rowsStillBound() const
{
    return std::all_of(m_hardware.begin(), m_hardware.end(),
        [](const auto& row) { return row->cameraConnection && row->cameraConnection->captureDevice(); });
}

// Unbinds the registry's connections whose device is not in m_present, so m_present must be up to
// date before the call. The connections stay in the preset. Network devices are left alone, as
// m_present holds just cameras and DeckLink inputs.
void CaptureDeviceSelectionMenuViewController::releaseUnplugged()
{
    if (!defaultPreset)
        return;
    for (const auto& connection : defaultPreset->cameraConnections) {
        const auto device = connection->captureDevice();
        if (device && device->type != CaptureDeviceType::IP && !m_present.contains(connection->uniqueID))
            connection->setCaptureDevice(nullptr);
    }
}

void CaptureDeviceSelectionMenuViewController::listHardware()
{
    // Reads and clears the flag in one step, so one event forces one full listing.
    const bool announced = std::exchange(m_devicesAnnounced, false);
    // While the kernel's device events are watched and none came, the machine has the cameras listed last; a
    // provider's are asked each time (it tells nobody when they change).
    const bool quiet = m_listed && !announced && deviceMonitor->isWatching() && CaptureDeviceDiscovery::listsSystemDevices();
    std::vector<std::shared_ptr<CaptureInputDevice>> inputs;
    Listing seen;
    if (quiet) {
        // The keys of the last listing stand in for a new search. inputs stays empty here and has
        // to be filled further down if the rows turn out to need rebuilding.
        seen.cameras = m_listed->cameras;
    } else {
        inputs = attachedCameras();
        seen.cameras = cameraKeys(inputs);
    }
    std::vector<std::shared_ptr<DeckLinkDevice>> cards;
    if (m_deckLinkBrowser) {
        m_deckLinkBrowser->registerDevicesForInput();
        cards = m_deckLinkBrowser->devices();
    }
    // Undoes the registration on each way out of this method: rows kept, permission denied, or
    // listing finished.
    const auto unregisterCards = qScopeGuard([this] {
        if (m_deckLinkBrowser)
            m_deckLinkBrowser->unregisterDevices();
    });
    for (const auto& card : cards)
        seen.deckLinkInputs.push_back(card.get());
    // Noted before the comparison, so that a registry changed since the last listing is noticed
    // even when the devices are the same.
    noteRegistry(seen);

    // The same devices against the same registry: the rows stand, without looking up the devices' identities or
    // their permission again.
    if (!announced && m_listed && seen == *m_listed && rowsStillBound()) {
        // Sound devices are not part of a Listing, so they are refreshed even when the video rows
        // are kept.
        CaptureDeviceSelection::setAudioDevices(CaptureDeviceDiscovery::devices(CaptureMediaType::audio));
        releaseUnplugged();
        return;
    }
    // Forgotten before the permission check: if that ends the listing early, the next call finds
    // no earlier listing and goes through the whole work again.
    m_listed.reset();
    // Denial leaves the rows of an earlier listing as they were and explains itself once in this
    // object's lifetime, however often the hardware is listed.
    if (CaptureAuthorization::videoStatus() == CaptureAuthorization::Status::denied) {
        if (!m_hardwarePermissionMessageShown) {
            m_hardwarePermissionMessageShown = true;
            // The message is handed to runOnMain and this object may be gone when it runs; the
            // QPointer is null by then and the message is dropped.
            QPointer<CaptureDeviceSelectionMenuViewController> self(this);
            runOnMain([self] {
                if (self)
                    Functions::showMessage(CaptureAuthorization::deniedMessage(), AlertStyle::informational, self->window());
            });
        }
        return;
    }
    CaptureDeviceSelection::setAudioDevices(CaptureDeviceDiscovery::devices(CaptureMediaType::audio));
    // A quiet listing gets here when something other than the cameras changed, such as the
    // registry, a DeckLink input or a row without its device. The camera objects were not fetched
    // earlier, and without them the camera rows would vanish.
    if (quiet) {
        inputs = attachedCameras();
        seen.cameras = cameraKeys(inputs);
    }
    QStringList present;
    std::vector<std::shared_ptr<CaptureDevice>> cameras;
    for (const auto& input : inputs) {
        auto device = CaptureDevice::initWithAVDevice(input->localizedName(), input);
        present.append(device->uniqueID());
        cameras.push_back(std::move(device));
    }
    m_hardware.clear();
    for (const auto& device : cameras)
        listDevice(device, { device->uniqueID() });
    for (const auto& input : cards) {
        auto device = CaptureDevice::initWithDeckLink(input->modelName(), input);
        present.append(device->uniqueID());
        // Older presets stored an input by its persistent ID alone.
        listDevice(device, { device->uniqueID(), QString::number(input->persistentID()) });
    }
    // Set before releaseUnplugged, which would otherwise judge by the previous devices and unbind
    // a camera that was just plugged in.
    m_present = std::move(present);
    releaseUnplugged();
    sortCaptureSelectionRows(m_hardware);
    // New cameras joined the registry.
    noteRegistry(seen);
    // Kept with the registry as it is after the listing. If it held two connections and one new
    // camera joined, three are noted; with the earlier two, the next call would see a difference
    // and list everything again.
    m_listed = std::move(seen);
}

void CaptureDeviceSelectionMenuViewController::listNetwork()
{
    std::vector<std::shared_ptr<CameraConnection>> cameras;
    if (defaultPreset) {
        for (const auto& connection : defaultPreset->cameraConnections) {
            if (std::dynamic_pointer_cast<NetworkCameraConnection>(connection))
                cameras.push_back(connection);
        }
    }
    // The legacy preference is looked at only when the registry holds no network camera, so it
    // cannot add to cameras that are already there.
    if (cameras.empty()) {
        const QString key = setting(PreferenceIdentifier::Capture::ipCaptureConnections);
        const QVariant legacy = Preferences::get(key, QVariantList {});
        if (legacy.typeId() == QMetaType::QByteArray && !legacy.toByteArray().isEmpty()) {
            const auto stored = CapturePresetSources::unarchiveConnections(legacy.toByteArray());
            // One connection of another kind rejects the whole archive, and the preference then
            // stays as it is.
            const bool allNetwork = stored && std::all_of(stored->begin(), stored->end(), [](const auto& connection) {
                return std::dynamic_pointer_cast<NetworkCameraConnection>(connection) != nullptr;
            });
            if (allNetwork) {
                cameras = *stored;
                // Without a default preset the cameras are still listed this time, but the
                // preference is kept so that a later call can move them.
                if (defaultPreset) {
                    defaultPreset->cameraConnections.insert(
                        defaultPreset->cameraConnections.end(), cameras.begin(), cameras.end());
                    defaultPreset->store();
                    // An empty list is not a byte array, so the type test above fails from now on
                    // and the move is not repeated.
                    Preferences::set(key, QVariantList {});
                }
            }
        }
    }
    m_network.clear();
    for (const auto& camera : cameras) {
        auto row = std::make_shared<CaptureSelectionRow>(camera->name, CaptureSelectionRowType::Network);
        row->cameraConnection = camera;
        m_network.push_back(row);
    }
    sortCaptureSelectionRows(m_network);
}

// A preset shows its own name, or a fixed text for the default one. A source shows the custom name
// stored under its unique ID and, when that is missing or empty, the name it was listed with.
// m_storedNames is a copy, so the records are not read for each cell.
QString CaptureDeviceSelectionMenuViewController::displayName(const CaptureSelectionRow& row) const
{
    if (row.type == CaptureSelectionRowType::Preset && row.capturePreset) {
        return row.capturePreset->record.isDefault
            ? localized("No preset", "The preset that is used for 1 camera quick capture")
            : row.capturePreset->record.name;
    }
    if (row.cameraConnection && !row.cameraConnection->uniqueID.isEmpty()) {
        const QString stored = m_storedNames.value(row.cameraConnection->uniqueID);
        if (!stored.isEmpty())
            return stored;
    }
    return row.name;
}

// The default preset registers all sources, so marking what it holds would turn the whole list
// green; while it is current, just its own row is marked. With another preset current that holds
// one camera, two rows are green: the preset and that camera.
bool CaptureDeviceSelectionMenuViewController::isMarked(const CaptureSelectionRow& row) const
{
    if (!currentPreset)
        return false;
    if (row.type == CaptureSelectionRowType::Preset)
        return row.capturePreset && row.capturePreset->record.uuid == currentPreset->record.uuid;
    if (row.type != CaptureSelectionRowType::Hardware && row.type != CaptureSelectionRowType::Network)
        return false;
    return !currentPreset->record.isDefault && row.cameraConnection && currentPreset->holds(row.cameraConnection->uniqueID);
}

// The caller receives an unowned cell and has to put it into the model, which then deletes it.
QStandardItem* CaptureDeviceSelectionMenuViewController::makeCell(const CaptureSelectionRow& row, int index) const
{
    const bool header = row.type == CaptureSelectionRowType::Header;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!header)
        flags |= Qt::ItemIsSelectable;
    // "No video" and the default preset show fixed texts that displayName does not take from a
    // custom name, so there is nothing to edit.
    const bool fixedName = row.type == CaptureSelectionRowType::None
        || (row.type == CaptureSelectionRowType::Preset && row.capturePreset && row.capturePreset->record.isDefault);
    if (!header && !fixedName)
        flags |= Qt::ItemIsEditable;
    auto* cell = new OutlineCell(displayName(row), index, header ? headerCellIdentifier : dataCellIdentifier, flags);
    if (header) {
        QFont font = cell->font();
        font.setBold(true);
        cell->setFont(font);
        cell->setForeground(QColor(0x8a, 0x8a, 0x8a));
    } else {
        cell->setIcon(rowIcon(row.type, isMarked(row)));
    }
    return cell;
}

// The index must lie within m_dataSet; it is not checked here. Changing the cell emits
// itemChanged, so the caller sets m_reloading first, or the refresh would reach rename.
void CaptureDeviceSelectionMenuViewController::refreshCell(int index)
{
    // Set in place: a cell replaced makes the model announce a new layout, and the outline then lays out and
    // paints every row again, on the way to the tiles' first pictures.
    const auto& row = *m_dataSet[std::size_t(index)];
    auto* cell = model->item(index);
    if (!cell) {
        model->setItem(index, makeCell(row, index));
        return;
    }
    const QString name = displayName(row);
    if (cell->text() != name)
        cell->setText(name);
    refreshMark(index);
}

// Needs m_reloading set by the caller for the same reason as refreshCell. Headers carry no mark
// and are passed over.
void CaptureDeviceSelectionMenuViewController::refreshMark(int index)
{
    const auto& row = *m_dataSet[std::size_t(index)];
    auto* cell = model->item(index);
    if (!cell || row.type == CaptureSelectionRowType::Header)
        return;
    // Icons never compare equal as item data: one set anew would make the outline measure and paint its row again.
    const QIcon icon = rowIcon(row.type, isMarked(row));
    if (cell->icon().cacheKey() != icon.cacheKey())
        cell->setIcon(icon);
}

void CaptureDeviceSelectionMenuViewController::reloadDataSet(const std::function<void()>& completion)
{
    const auto header = [](const QString& title) {
        return std::make_shared<CaptureSelectionRow>(title, CaptureSelectionRowType::Header);
    };
    Rows rows;
    // "No video" has to stay at index 0, where selectNoVideo expects it. With two hardware rows
    // and one network row, the headers fall on 1, 4 and 6, the sources on 2, 3 and 5, and the
    // presets begin at 7.
    rows.push_back(std::make_shared<CaptureSelectionRow>(
        localized("No video", "Capture type using no video source!"), CaptureSelectionRowType::None));
    rows.push_back(header(localized("Hardware devices", "Capture device type header")));
    rows.insert(rows.end(), m_hardware.begin(), m_hardware.end());
    rows.push_back(header(localized("Network devices", "Capture device type header")));
    rows.insert(rows.end(), m_network.begin(), m_network.end());
    rows.push_back(header(localized("Presets", "Capture presets header")));
    rows.insert(rows.end(), m_presetRows.begin(), m_presetRows.end());
    m_dataSet = std::move(rows);
    // Read before the cells are made, because makeCell takes each text from displayName, which
    // looks here.
    m_storedNames = CaptureDeviceRecords::storedNames();
    {
        // Removing the rows moves the outline's current index. Without the guard that would run
        // selectRow for a row nobody chose.
        m_reloading = true;
        // The rows go, the column stays; then one insertion: the outline lays itself out once, not once a row.
        QList<QStandardItem*> cells;
        cells.reserve(qsizetype(m_dataSet.size()));
        for (std::size_t index = 0; index < m_dataSet.size(); ++index)
            cells.append(makeCell(*m_dataSet[index], int(index)));
        model->removeRows(0, model->rowCount());
        model->invisibleRootItem()->appendRows(cells);
        m_reloading = false;
    }
    // The selection went with the old rows. selectItem also shows the source again, so a reload
    // with a remembered ID reaches the setup view too.
    if (selectedUniqueID)
        selectItem(selectedUniqueID);
    // Called directly, before this method returns, with the new rows and selection in place.
    if (completion)
        completion();
}

void CaptureDeviceSelectionMenuViewController::updateHardware()
{
    // Taken before the reload, which removes the row that is current now.
    const auto remembered = selectedItem();
    listHardware();
    reloadDataSet([this, remembered] {
        // The registry was brought up to date by listHardware just before, so its bound
        // connections tell which devices are there.
        std::vector<std::shared_ptr<CaptureDevice>> attached;
        if (defaultPreset) {
            for (const auto& connection : defaultPreset->cameraConnections) {
                if (auto device = connection->captureDevice())
                    attached.push_back(std::move(device));
            }
        }
        // Another preset has its own connection objects, which releaseUnplugged does not touch. A
        // copy whose source is no longer bound in the registry is unbound here, so that it does
        // not hold on to a device that has gone.
        if (currentPreset && currentPreset != defaultPreset) {
            for (const auto& connection : currentPreset->cameraConnections) {
                const bool present = std::any_of(attached.begin(), attached.end(),
                    [&](const auto& device) { return device->uniqueID() == connection->uniqueID; });
                if (!present)
                    connection->setCaptureDevice(nullptr);
            }
        }
        // The previews start again on what is attached now; the remembered row then shows its source again.
        auto* setup = CaptureDeviceSelectionMainViewController::of(this);
        if (setup)
            setup->releasePreviews();
        // If the remembered camera was unplugged its row is missing, and selectItem falls back to
        // the current non-default preset or "No video".
        if (remembered)
            selectItem(remembered);
        else if (setup)
            setup->updatePreviews();
    });
}

// Compares the two sets of camera IDs after sorting, so a different order alone changes nothing.
// With A and B attached and only A listed, it relists. DeckLink inputs are left out on both sides:
// by name among the attached devices, and by their lack of a deviceAV among the rows.
void CaptureDeviceSelectionMenuViewController::updateHardwareIfChanged()
{
    QStringList attached;
    for (const auto& input : CaptureDeviceDiscovery::devices(CaptureMediaType::video)) {
        if (!input->localizedName().toLower().contains(QLatin1String("blackmagic")))
            attached.append(input->uniqueID());
    }
    QStringList listed;
    for (const auto& row : m_hardware) {
        const auto device = row->cameraConnection ? row->cameraConnection->captureDevice() : nullptr;
        if (device && device->deviceAV)
            listed.append(device->deviceAV->uniqueID());
    }
    attached.sort();
    listed.sort();
    if (attached != listed)
        updateHardware();
}

void CaptureDeviceSelectionMenuViewController::saveCurrentAndDefaultPreset()
{
    if (currentPreset)
        currentPreset->store();
    // When the default preset is also the current one, it has been stored already and is not
    // stored twice.
    if (defaultPreset && defaultPreset != currentPreset)
        defaultPreset->store();
}

// Nothing is returned both when no row is current and when the current row has no unique ID.
std::optional<QString> CaptureDeviceSelectionMenuViewController::selectedItem() const
{
    const QModelIndex current = outline->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    const int index = current.data(rowIndexRole).toInt();
    if (index < 0 || std::size_t(index) >= m_dataSet.size())
        return std::nullopt;
    return m_dataSet[std::size_t(index)]->uniqueID();
}

// Moves the outline's selection without showing the source; the caller does that with selectRow.
// The guard is cleared at the end whatever it was before, so a caller that still needs it has to
// set it again.
void CaptureDeviceSelectionMenuViewController::selectModelRow(int index)
{
    m_reloading = true;
    const QModelIndex cell = model->index(index, 0);
    outline->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    m_reloading = false;
}

void CaptureDeviceSelectionMenuViewController::selectItem(
    const std::optional<QString>& uniqueID, const std::optional<QString>& name)
{
    const auto select = [this](std::size_t index) {
        // The cell again, for the marks and names that changed.
        const auto& row = m_dataSet[index];
        // The guard covers the cell's refresh, and selectModelRow then sets its own. selectRow
        // comes last, once the outline already has its new current row.
        m_reloading = true;
        refreshCell(int(index));
        m_reloading = false;
        selectModelRow(int(index));
        selectRow(row);
    };
    if (uniqueID && !uniqueID->isEmpty()) {
        for (std::size_t index = 0; index < m_dataSet.size(); ++index) {
            // The ID looked for is known to be set and not empty, so a row without one cannot
            // match.
            if (m_dataSet[index]->uniqueID() == uniqueID) {
                select(index);
                selectedUniqueID = uniqueID;
                return;
            }
        }
    }
    if (name) {
        for (std::size_t index = 0; index < m_dataSet.size(); ++index) {
            const auto& row = m_dataSet[index];
            // Headers are left out because a title could equal the name of a device.
            if (row->type != CaptureSelectionRowType::Header && row->deviceName() == *name) {
                select(index);
                return;
            }
        }
    }
    // A default preset that is current does not get its row selected here; the search ends at "No
    // video" instead.
    if (currentPreset && !currentPreset->record.isDefault) {
        const QString preset = identity(currentPreset->record.uuid);
        for (std::size_t index = 0; index < m_dataSet.size(); ++index) {
            if (m_dataSet[index]->uniqueID() == preset) {
                select(index);
                selectedUniqueID = preset;
                return;
            }
        }
    }
    selectNoVideo();
}

// Forgets selectedUniqueID as well, so that the next reload does not bring an earlier source back.
// Before the rows are first built there is nothing to select and the call does nothing.
void CaptureDeviceSelectionMenuViewController::selectNoVideo()
{
    if (m_dataSet.empty())
        return;
    selectModelRow(0);
    selectRow(m_dataSet.front());
    selectedUniqueID.reset();
}

void CaptureDeviceSelectionMenuViewController::chooseInitialSelection()
{
    const QString recent = Preferences::getString(setting(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), {});
    // With the default preset last in use the choice was a single camera rather than a preset, so
    // the camera preference decides, as it does when no preset was ever remembered.
    const bool namesDefault = defaultPreset && recent.toUpper() == identity(defaultPreset->record.uuid);
    if (!recent.isEmpty() && !namesDefault) {
        for (const auto& row : m_presetRows) {
            if (row->capturePreset && !row->capturePreset->record.isDefault && row->uniqueID() == recent.toUpper()) {
                selectedUniqueID = row->uniqueID();
                return;
            }
        }
    } else {
        // Reached when the preset preference is empty or names the default. A UUID whose preset no
        // longer exists skips this step and goes straight to the first camera that is not built
        // in.
        const QString camera = Preferences::getString(setting(PreferenceIdentifier::Capture::Video::captureDeviceVideo), {});
        if (!camera.isEmpty()) {
            for (const auto& row : m_hardware) {
                if (row->uniqueID() == camera) {
                    selectedUniqueID = camera;
                    return;
                }
            }
        }
    }
    // With nothing but built-in cameras, selectedUniqueID keeps the value it had.
    for (const auto& row : m_hardware) {
        if (!isBuiltIn(*row)) {
            selectedUniqueID = row->uniqueID();
            return;
        }
    }
}

// The row's own device is looked at first, and its connection's only when the row has none.
bool CaptureDeviceSelectionMenuViewController::isBuiltIn(const CaptureSelectionRow& row)
{
    const auto device = row.captureDevice ? row.captureDevice
                                          : row.cameraConnection ? row.cameraConnection->captureDevice() : nullptr;
    // DeckLink inputs and unbound rows are never the machine's own camera.
    return device && device->deviceAV && device->deviceAV->description().builtIn;
}

// Shows a row and records the choice; without a setup view in the window, the preferences and the
// current preset are still updated. Header, hardware and network rows return from within the
// switch, since they leave the current preset as it is. Preset and "No video" rows change it and
// go on to redraw the marks.
void CaptureDeviceSelectionMenuViewController::selectRow(const std::shared_ptr<CaptureSelectionRow>& row)
{
    auto* setup = CaptureDeviceSelectionMainViewController::of(this);
    switch (row->type) {
    case CaptureSelectionRowType::Header:
        return;
    case CaptureSelectionRowType::Hardware: {
        auto shown = std::dynamic_pointer_cast<HardwareCameraConnection>(row->cameraConnection);
        // With a non-default preset current, its own connection of the same ID is shown instead of
        // the registry's, so the settings on view are those of the preset. A camera the preset
        // does not hold is shown from the registry.
        if (currentPreset && !currentPreset->record.isDefault && row->cameraConnection) {
            for (const auto& connection : currentPreset->cameraConnections) {
                if (connection->uniqueID != row->cameraConnection->uniqueID)
                    continue;
                if (auto copy = std::dynamic_pointer_cast<HardwareCameraConnection>(connection)) {
                    // The preset's own copy borrows the live device of the registry's connection.
                    copy->setCaptureDevice(shown ? shown->captureDevice() : nullptr);
                    shown = copy;
                }
                break;
            }
        }
        if (setup) {
            setup->mainTabView->setCurrentIndex(CaptureDeviceSelectionMainViewController::sourceTab);
            setup->showHardwareConnection(shown);
        }
        // chooseInitialSelection reads this ID to find the camera again when the view next
        // appears.
        if (const auto id = row->uniqueID())
            Preferences::set(setting(PreferenceIdentifier::Capture::Video::captureDeviceVideo), *id);
        return;
    }
    case CaptureSelectionRowType::Network: {
        auto shown = std::dynamic_pointer_cast<NetworkCameraConnection>(row->cameraConnection);
        if (currentPreset && !currentPreset->record.isDefault && row->cameraConnection) {
            for (const auto& connection : currentPreset->cameraConnections) {
                // The preset's copy is shown as it stands; unlike a hardware copy, it is not
                // handed the device of the registry's connection.
                auto copy = std::dynamic_pointer_cast<NetworkCameraConnection>(connection);
                if (copy && connection->uniqueID == row->cameraConnection->uniqueID) {
                    shown = copy;
                    break;
                }
            }
        }
        if (setup) {
            setup->mainTabView->setCurrentIndex(CaptureDeviceSelectionMainViewController::sourceTab);
            setup->showNetworkConnection(shown);
        }
        return;
    }
    case CaptureSelectionRowType::Preset: {
        const auto preset = row->capturePreset ? row->capturePreset : defaultPreset;
        // The default preset's UUID is written too. That is how chooseInitialSelection can tell
        // that it was the last in use and turn to the remembered camera.
        if (preset)
            Preferences::set(setting(PreferenceIdentifier::Capture::Preset::mostRecentUsedPreset), identity(preset->record.uuid));
        currentPreset = row->capturePreset;
        if (setup) {
            setup->mainTabView->setCurrentIndex(CaptureDeviceSelectionMainViewController::presetTab);
            setup->showPreset(currentPreset);
        }
        break;
    }
    case CaptureSelectionRowType::None:
        if (setup) {
            setup->mainTabView->setCurrentIndex(CaptureDeviceSelectionMainViewController::nothingChosenTab);
            setup->currentConnection.reset();
            setup->updateAddToPresetButton();
            setup->stopAllPreviews();
        }
        // Going back to the default preset clears the green marks of the sources. The preference
        // for the last used preset is not written in this case.
        currentPreset = defaultPreset;
        if (setup)
            setup->showPreset(defaultPreset);
        break;
    }
    // The marks follow the current preset.
    const QModelIndex selected = outline->currentIndex();
    // New icons emit itemChanged, and setting the current row again can emit a selection change;
    // the guard keeps both from coming back as a rename or a second selectRow.
    m_reloading = true;
    for (std::size_t index = 0; index < m_dataSet.size(); ++index)
        refreshMark(int(index));
    if (selected.isValid())
        outline->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    m_reloading = false;
}
