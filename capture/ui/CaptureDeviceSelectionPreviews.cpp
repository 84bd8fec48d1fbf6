// The preview tiles of the capture setup: which sources run a tile, the engines' reports, and selecting and
// reordering the tiles.
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"

#include "capture/CameraConnection.h"
#include "capture/CameraEngine.h"
#include "capture/CaptureDevice.h"
#include "capture/CapturePresetSources.h"
#include "capture/CapturePreviewDragData.h"
#include "capture/HardwareCameraConnection.h"
#include "capture/NetworkCameraConnection.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "capture/ui/PreviewCollectionViewitem.h"
#include "capture/ui/SampleBufferPreviewView.h"
#include "capture/ui/VideoPreviewView.h"
#include "media/CaptureSample.h"
#include "platform/Dispatch.h"
#include "platform/DragType.h"
#include "platform/ListMove.h"

#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

// The order is kept, so comparing two of these lists detects a reordering as well as an added or
// removed source.
std::vector<QString> identities(const std::vector<std::shared_ptr<CameraConnection>>& connections)
{
    std::vector<QString> ids;
    for (const auto& connection : connections)
        ids.push_back(connection->uniqueID);
    return ids;
}

// Gives the first connection with this ID, or null when there is none.
std::shared_ptr<CameraConnection> withID(
    const std::vector<std::shared_ptr<CameraConnection>>& connections, const QString& uniqueID)
{
    for (const auto& connection : connections) {
        if (connection->uniqueID == uniqueID)
            return connection;
    }
    return nullptr;
}

// One matching handle is enough, and equal IDs count even when the handles differ. Each handle is
// tested for being set first, so two devices that both lack a DeckLink handle, for example, do not
// match on that.
bool sameDevice(const CaptureDevice& a, const CaptureDevice& b)
{
    return &a == &b || (a.deviceAV && a.deviceAV == b.deviceAV)
        || (a.deviceDeckLink && a.deviceDeckLink == b.deviceDeckLink) || (a.deviceIP && a.deviceIP == b.deviceIP)
        || a.uniqueID() == b.uniqueID();
}

// Whether the engine `source` starts may open a device that the engine of `leaving` holds: the same source, the
// same picture device, or a sound device when the source takes sound (which one is settled as its engine is made).
bool sharesDevice(const CameraConnection& source, const CameraConnection& leaving)
{
    if (source.uniqueID == leaving.uniqueID)
        return true;
    // A leaving source without an engine holds no device, so nothing has to wait for it.
    const auto engine = leaving.cameraEngine();
    if (!engine)
        return false;
    const auto device = source.captureDevice();
    const auto held = engine->videoDevice();
    if (device && held && sameDevice(*device, *held))
        return true;
    const auto* hardware = dynamic_cast<const HardwareCameraConnection*>(&source);
    const bool takesSound
        = hardware && hardware->audioDevice && !hardware->audioDevice->isEmpty() && hardware->audioChannels >= 1;
    // Any sound device held by the leaving engine counts, not just the same one. At worst a start
    // waits without need, but it does not compete for a device still in use.
    return takesSound && engine->audioDevice();
}

// Two cameras that lack a vendor or product ID are not taken for the same model, although their
// missing values are equal.
bool sameUsbModel(const HardwareCameraConnection& a, const HardwareCameraConnection& b)
{
    return a.vendorID && a.productID && a.vendorID == b.vendorID && a.productID == b.productID;
}

} // namespace

// Hands the engines' reports to the view on the main thread. Frames are coalesced per engine: while one waits
// for the main thread, a newer frame replaces it, so a busy main thread shows fewer frames instead of falling
// behind.
class CaptureDeviceSelectionMainViewController::EngineDelegate final
    : public CameraEngineDelegate,
      public std::enable_shared_from_this<EngineDelegate> {
public:
    explicit EngineDelegate(CaptureDeviceSelectionMainViewController* view)
        : m_view(view)
    {
    }

    // Called by the view when it goes; reports still on their way find no view.
    void detach() { m_view.clear(); }

    // Stores the sample in the engine's slot and posts to the main thread only if no post is
    // pending. If pictures 1, 2 and 3 arrive before the main thread gets to run, 1 causes the
    // post, 2 and 3 overwrite the slot, and 3 is the one shown.
    void cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample& sample) override
    {
        {
            std::lock_guard lock(m_mutex);
            auto& waiting = m_waiting[&engine];
            const bool posted = waiting.posted;
            waiting.engine = engine.weak_from_this();
            waiting.sample = sample;
            waiting.posted = true;
            if (posted)
                return;
        }
        // The posted call holds the delegate weakly, so a delegate released in the meantime is not
        // kept alive by its queue and the call does nothing.
        std::weak_ptr<EngineDelegate> weak = weak_from_this();
        // The address serves only as the key of the map and is not dereferenced later. The engine
        // itself is reached through the weak pointer in the slot.
        CameraEngine* key = &engine;
        runOnMain([weak, key] {
            if (const auto self = weak.lock())
                self->deliverFrame(key);
        });
    }

    // Passed on directly on the calling thread, unlike pictures and failures. The view's method
    // touches widgets, so this call has to come on the main thread.
    void cameraEngineAudioLevel(CameraEngine& engine, int channel, float level) override
    {
        if (m_view)
            m_view->cameraEngineAudioLevels(engine, channel, level);
    }

    void cameraEngineDidFail(
        CameraEngine& engine, CameraEngineError error, const std::optional<QString>&, bool isError) override
    {
        // A network camera that went silent or away is told as an issue, not an error: its tile says so all the
        // same, rather than hold its last picture as if live, until the camera is back.
        if (!isError && error != CameraEngineError::connectionLostIP
            && error != CameraEngineError::connectionReconnectedIP)
            return;
        // The view is looked at on the main thread only.
        std::weak_ptr<CameraEngine> weakEngine = engine.weak_from_this();
        // Engine, delegate and view can each be gone before the post runs. The report is delivered
        // only if all three are still there.
        std::weak_ptr<EngineDelegate> weak = weak_from_this();
        runOnMain([weakEngine, weak, error] {
            const auto engine = weakEngine.lock();
            const auto self = weak.lock();
            if (engine && self && self->m_view)
                self->m_view->cameraEngineDidFail(*engine, error);
        });
    }

    // Like the sound level, this is forwarded without a post and ends in widget changes, so it too
    // has to come on the main thread.
    void cameraEngineConnection(CameraEngine& engine, const QString& name, int audioChannels,
        const std::optional<QString>& message, double width, double height) override
    {
        if (m_view)
            m_view->cameraEngineSourceReady(engine, name, audioChannels, message, width, height);
    }

    // Frames waiting for the main thread now (at most one per engine).
    std::size_t waitingFrames()
    {
        // Entries are added by the engines' calls, so counting needs the lock as well.
        std::lock_guard lock(m_mutex);
        return std::size_t(
            std::count_if(m_waiting.begin(), m_waiting.end(), [](const auto& entry) { return entry.second.posted; }));
    }

private:
    // The newest picture of one engine. The entry exists from the first picture until deliverFrame
    // takes it out, and posted says that a call on the main thread is already due.
    struct Waiting {
        std::weak_ptr<CameraEngine> engine;
        CaptureVideoSample sample;
        bool posted = false;
    };

    // Takes the slot's content under the lock and shows it after releasing the lock. An engine can
    // thus store its next picture while the view is drawing, and since the entry is gone by then,
    // that picture makes a new post.
    void deliverFrame(CameraEngine* key)
    {
        std::shared_ptr<CameraEngine> engine;
        CaptureVideoSample sample;
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_waiting.find(key);
            if (found == m_waiting.end())
                return;
            engine = found->second.engine.lock();
            sample = std::move(found->second.sample);
            // The entry goes with its frame, so an engine's address used again later starts afresh.
            m_waiting.erase(found);
        }
        // A picture whose engine has ended, or whose view has detached, is dropped here. Its slot
        // has been removed all the same.
        if (engine && m_view)
            m_view->cameraEngineDidOutputVideo(*engine, sample);
    }

    QPointer<CaptureDeviceSelectionMainViewController> m_view;
    // Guards m_waiting, which the engines' calls fill and the main thread empties.
    std::mutex m_mutex;
    std::map<CameraEngine*, Waiting> m_waiting;
};

// The delegate has to be owned by a shared pointer, because it posts with weak_from_this. This
// must have run before previews start and before the view is destroyed, as the destructor uses the
// delegate without a check.
void CaptureDeviceSelectionMainViewController::makeEngineDelegate()
{
    m_engineDelegate = std::make_shared<EngineDelegate>(this);
}

std::shared_ptr<CameraEngineDelegate> CaptureDeviceSelectionMainViewController::engineDelegate() const
{
    return m_engineDelegate;
}

// Withdraws this view's preview size from each connection it shows, but stops just the engines
// that still report to this view's delegate. An engine that was given another delegate is in use
// elsewhere and keeps running. The delegate is detached last, and since posted calls hold it
// weakly or find its view cleared, they end without effect.
CaptureDeviceSelectionMainViewController::~CaptureDeviceSelectionMainViewController()
{
    auto connections = m_previewConnections;
    if (m_missingInPreset)
        connections.push_back(m_missingInPreset);
    for (const auto& connection : connections) {
        connection->setPreviewSize(this, {});
        const auto engine = connection->cameraEngine();
        if (engine && engine->delegate() == m_engineDelegate)
            connection->stopCameraEngine();
    }
    m_engineDelegate->detach();
}

std::size_t CaptureDeviceSelectionMainViewController::waitingFrames() const
{
    return m_engineDelegate->waitingFrames();
}

// The cast gives null when the collection has no preview tile at this place, so callers check the
// result.
PreviewCollectionViewitem* CaptureDeviceSelectionMainViewController::tile(int section, int item) const
{
    return qobject_cast<PreviewCollectionViewitem*>(previewCollectionView->item({ section, item }));
}

// The tiles are rebuilt only if the IDs or their order differ, or if the caller insists. With the
// same IDs, new connection objects replace the old ones behind tiles that stay as they are. The
// list is stored before the reload because numberOfItems and makeItem read it.
void CaptureDeviceSelectionMainViewController::setPreviewConnections(
    std::vector<std::shared_ptr<CameraConnection>> connections, bool reload)
{
    const bool changed = reload || identities(connections) != identities(m_previewConnections);
    m_previewConnections = std::move(connections);
    if (changed)
        previewCollectionView->reloadSection(presetSection);
}

void CaptureDeviceSelectionMainViewController::setPreviewConnectionMissingInPreset(
    std::shared_ptr<CameraConnection> connection)
{
    const auto id
        = [](const std::shared_ptr<CameraConnection>& c) { return c ? std::optional(c->uniqueID) : std::nullopt; };
    // Two absent connections compare equal, so passing null again does not rebuild the section.
    const bool changed = id(connection) != id(m_missingInPreset);
    m_missingInPreset = std::move(connection);
    if (changed)
        previewCollectionView->reloadSection(outsidePresetSection);
}

void CaptureDeviceSelectionMainViewController::stopAllPreviews()
{
    // The engines are reached through the list, so it is emptied only after they have stopped.
    stopPreviews(m_previewConnections);
    setPreviewConnections({});
}

// Works in two passes: the first asks each engine to stop, the second calls stopSession on each.
// Doing both in one pass would have the second engine asked only after the first had ended.
void CaptureDeviceSelectionMainViewController::stopPreviews(
    const std::vector<std::shared_ptr<CameraConnection>>& connections)
{
    // Keeps the engines alive until the second pass, even if a connection lets go of its own in
    // between.
    std::vector<std::shared_ptr<CameraEngine>> engines;
    for (const auto& connection : connections) {
        connection->setPreviewSize(this, {});
        if (auto engine = connection->cameraEngine()) {
            // Let go first: the pictures still on their way would reach the main thread for a tile that went.
            engine->setDelegate(nullptr);
            // All end together: the waits for their threads overlap.
            engine->requestStop();
            engines.push_back(std::move(engine));
        }
    }
    // Once this loop is through, stopSession has returned for each engine; updatePreviews relies
    // on that before it starts sources that need the same devices.
    for (const auto& engine : engines)
        engine->stopSession();
}

// Asks the connection for an engine that reports to this view, and shows the outcome when it
// arrives. The index is the source's place in the preset at the time of the call, which is also
// its place in the list of previews.
void CaptureDeviceSelectionMainViewController::startPreview(
    const std::shared_ptr<CameraConnection>& connection, int index)
{
    // The first picture is made no larger than a tile shows it; each picture shown then says the exact size.
    const qreal scale = devicePixelRatioF();
    // Widget sizes are in logical pixels and pictures in physical ones. At a device pixel ratio of
    // 1.5, a side of 200 asks for 300.
    connection->setPreviewSize(this,
        QSize(qRound(PreviewCollectionViewitem::previewWidth * scale),
            qRound(PreviewCollectionViewitem::previewHeight * scale)));
    QPointer<CaptureDeviceSelectionMainViewController> self(this);
    const QString uniqueID = connection->uniqueID;
    // Once a later start is asked for (a Retry), the tile waits for that one's outcome.
    const std::weak_ptr<CameraConnection> weak = connection;
    connection->startCameraEngine(m_engineDelegate,
        connection->unlessSuperseded([self, uniqueID, index, weak](const std::optional<QString>& error) {
            // The connection is held weakly so that a pending start does not prolong its life.
            // With the view or the connection gone, there is nothing left to report to.
            const auto started = weak.lock();
            if (!self || !started)
                return;
            // A start that worked leaves the setup's own issue, which what it read (a network camera's picture
            // size) can bring, such as an upscaled output.
            const auto current = self->currentConnection.lock();
            // The warning line describes the selected source, so the outcome for any other source
            // shows on its tile alone.
            if (current && current->uniqueID == uniqueID)
                self->showOutputError(error ? error : started->connectionWarning());
            auto* tile = self->tile(presetSection, index);
            if (tile && error)
                tile->showWarning();
            else if (tile && tile == self->tileShowing(uniqueID))
                tile->showConfigIssue(*started);
        }));
}

// Brings the running previews in line with the current preset. Previews not needed any more are
// collected as leaving, and each source of the preset is either kept, queued to start or marked
// with a warning. Then the sources that share no device with a leaving engine start, the new list
// goes to the tiles, the leaving engines stop, and the remaining sources start. With keepRunning,
// previews of sources still in the preset carry on undisturbed; without it, all of them leave.
void CaptureDeviceSelectionMainViewController::updatePreviews(bool keepRunning)
{
    auto* menu = menuViewController();
    const auto preset = menu ? menu->currentPreset : nullptr;
    // The default preset does not run previews of its own. With keepRunning, whatever runs now is
    // left alone; otherwise it all stops.
    if (!preset || isDefault(preset)) {
        if (!keepRunning)
            stopAllPreviews();
        return;
    }
    const auto& sources = preset->cameraConnections;
    // Previews are matched by ID and not by object, because the preset may hold other connection
    // objects for the same sources.
    const auto presetIDs = identities(sources);
    // The previews that may go on showing; the others leave.
    const auto running = keepRunning ? m_previewConnections : std::vector<std::shared_ptr<CameraConnection>> {};
    std::vector<std::shared_ptr<CameraConnection>> leaving;
    for (const auto& connection : m_previewConnections) {
        const bool kept = std::find(presetIDs.begin(), presetIDs.end(), connection->uniqueID) != presetIDs.end();
        // A source shown in the section outside the preset goes on running although the preset
        // does not list it.
        const bool outside = m_missingInPreset && m_missingInPreset->uniqueID == connection->uniqueID;
        if (keepRunning && (kept || outside))
            continue;
        leaving.push_back(connection);
        // Let go first: the pictures still on their way would reach the main thread for a tile that went.
        if (const auto engine = connection->cameraEngine())
            engine->setDelegate(nullptr);
    }

    // The default preset is where attached devices are looked up: a source of the current preset
    // gets its device from the entry with the same ID. Without a default preset no device is found
    // this way.
    const auto known = menu->defaultPreset ? menu->defaultPreset->cameraConnections
                                           : std::vector<std::shared_ptr<CameraConnection>> {};
    std::vector<std::shared_ptr<CameraConnection>> list;
    std::vector<std::pair<std::shared_ptr<CameraConnection>, int>> starts;
    // Holds places and not tiles, since the tiles for the new list do not exist yet.
    std::vector<int> warnings;
    // The source takes the device `device`: a running preview of the same source is kept, else it starts anew.
    const auto bind = [&](const std::shared_ptr<CameraConnection>& source, int index,
                          const std::shared_ptr<CaptureDevice>& device) {
        // Without keepRunning the running list is empty, so this finds nothing and the source is
        // bound to the device and started.
        const auto shown = withID(running, source->uniqueID);
        if (shown && shown->captureDevice()) {
            if (const auto engine = shown->cameraEngine())
                engine->setDelegate(m_engineDelegate);
            list.push_back(shown);
            return;
        }
        source->setCaptureDevice(device);
        starts.emplace_back(source, index);
        list.push_back(source);
    };
    // Each pass adds exactly one connection to the list, whichever branch it takes. A source's
    // place in the list therefore equals its place in the preset, and the starts, the warnings and
    // acceptDrop depend on that.
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const auto& source = sources[k];
        const int index = int(k);
        // This source already has its device and an engine but is not among the previews that
        // carry on, so it is started again as it stands, without a lookup.
        if (!withID(running, source->uniqueID) && source->captureDevice() && source->cameraEngine()) {
            starts.emplace_back(source, index);
            list.push_back(source);
            continue;
        }
        if (const auto entry = withID(known, source->uniqueID)) {
            if (const auto device = entry->captureDevice()) {
                bind(source, index, device);
                continue;
            }
            // A network camera can be listed without a device and still be started, as its
            // connection carries the address. Other sources without a device fall through to the
            // search by model.
            if (dynamic_cast<NetworkCameraConnection*>(entry.get())) {
                const auto engine = source->cameraEngine();
                // An engine that has a delegate is taken to be in use and is not started again.
                // Leaving engines lost theirs in the loop above, so a network camera that was
                // shown before a full restart does start here.
                if (!engine || !engine->delegate())
                    starts.emplace_back(source, index);
                list.push_back(source);
                continue;
            }
        }
        // A camera that came back under another identity (another USB port) is found by its USB model, when
        // exactly one attached camera and exactly one source of the preset are of that model.
        if (const auto* hardware = dynamic_cast<const HardwareCameraConnection*>(source.get());
            hardware && hardware->vendorID && hardware->productID) {
            std::vector<std::shared_ptr<CameraConnection>> attached;
            for (const auto& candidate : known) {
                const auto* other = dynamic_cast<const HardwareCameraConnection*>(candidate.get());
                if (other && sameUsbModel(*hardware, *other) && candidate->captureDevice())
                    attached.push_back(candidate);
            }
            const auto sameModel = std::count_if(sources.begin(), sources.end(), [&](const auto& candidate) {
                const auto* other = dynamic_cast<const HardwareCameraConnection*>(candidate.get());
                return other && sameUsbModel(*hardware, *other);
            });
            // With two attached cameras of one model, or two such sources in the preset, nothing
            // tells which belongs to which. The source then gets a warning and not a picture that
            // may come from the wrong camera.
            if (attached.size() == 1 && sameModel == 1) {
                // The source keeps its own ID and only takes over the device, so the preset still
                // refers to it as before.
                bind(source, index, attached.front()->captureDevice());
                continue;
            }
        }
        // No device was found. The source stays in the list so that its tile keeps its place, and
        // an engine it may still have goes on reporting here.
        warnings.push_back(index);
        if (const auto engine = source->cameraEngine())
            engine->setDelegate(m_engineDelegate);
        list.push_back(source);
    }
    // The new engines start building on the pool while the leaving ones stop here; a source whose device a
    // leaving engine holds starts only once that engine let go of it.
    std::vector<std::pair<std::shared_ptr<CameraConnection>, int>> waiting;
    for (auto& start : starts) {
        // Compared with every leaving connection, since the device can be held by a source other
        // than the one that is about to start. One match is enough to wait.
        const bool shares = std::any_of(leaving.begin(), leaving.end(),
            [&](const auto& connection) { return sharesDevice(*start.first, *connection); });
        if (shares)
            waiting.push_back(std::move(start));
        else
            startPreview(start.first, start.second);
    }
    // Without keepRunning the section is rebuilt even if the IDs are the same, because the engines
    // behind the tiles are all replaced.
    setPreviewConnections(std::move(list), !keepRunning);
    stopPreviews(leaving);
    // stopPreviews has returned, so the leaving engines have been stopped before these sources
    // open the devices they held.
    for (const auto& [source, index] : waiting)
        startPreview(source, index);
    // This has to follow the new list, as the same places in the former one may belong to other
    // sources.
    for (const int index : warnings) {
        if (auto* tile = this->tile(presetSection, index))
            tile->showWarning();
    }
}

// Looks among the preset's sources first, then at the one outside the preset. Null means that the
// source is not shown or that its tile does not exist at the moment.
PreviewCollectionViewitem* CaptureDeviceSelectionMainViewController::tileShowing(const QString& uniqueID) const
{
    const auto entry = std::find_if(m_previewConnections.begin(), m_previewConnections.end(),
        [&](const auto& other) { return other->uniqueID == uniqueID; });
    // The distance from the start is the item number: the third connection gives 2.
    if (entry != m_previewConnections.end())
        return tile(presetSection, int(entry - m_previewConnections.begin()));
    if (m_missingInPreset && m_missingInPreset->uniqueID == uniqueID)
        return tile(outsidePresetSection, 0);
    return nullptr;
}

// Finds the tile by the engine's identity, because a source's engine can be replaced while its ID
// stays. Claimed means that a shown connection owns the engine, even if its tile is null just now.
// The index is -1 for the source outside the preset, so callers must test it before using it on
// the list. An engine without an owner gives the default result.
CaptureDeviceSelectionMainViewController::EngineTile CaptureDeviceSelectionMainViewController::tileOf(
    const CameraEngine& engine) const
{
    for (std::size_t index = 0; index < m_previewConnections.size(); ++index) {
        if (m_previewConnections[index]->cameraEngine().get() == &engine)
            return { tile(presetSection, int(index)), int(index), true };
    }
    if (m_missingInPreset && m_missingInPreset->cameraEngine().get() == &engine)
        return { tile(outsidePresetSection, 0), -1, true };
    return {};
}

void CaptureDeviceSelectionMainViewController::cameraEngineDidOutputVideo(
    CameraEngine& engine, const CaptureVideoSample& sample)
{
    // Runs before the search for a tile, so auto discovery gets the picture even if no tile shows
    // this engine.
    autoDiscoverFrame(engine, sample);
    const EngineTile found = tileOf(engine);
    if (!found.claimed) {
        // No tile shows this engine any more.
        engine.stopSession();
        return;
    }
    // The engine still belongs to a shown source, so only this picture is skipped and the engine
    // runs on.
    if (!found.tile)
        return;
    // A picture proves that the source works, except after a lost network connection: one that was
    // already on its way must not remove the warning. The flag is reset by the report that the
    // camera is back, for one.
    if (!found.tile->sourceAway)
        found.tile->hideWarning();
    found.tile->enqueue(sample);
    // The display copy is made no larger than the tile shows it.
    if (found.tile->videoPreviewView && !found.tile->videoPreviewView->views().empty()) {
        const QWidget* shown = found.tile->videoPreviewView->views().front();
        // Repeated with each picture, so a tile that was resized or moved to a screen of another
        // density gets fitting pictures soon after. A view of 200 by 100 at a ratio of 2 asks for
        // 400 by 200.
        engine.setPreviewSize(this, shown->size() * shown->devicePixelRatioF());
    }
}

void CaptureDeviceSelectionMainViewController::cameraEngineAudioLevels(CameraEngine& engine, int channel, float level)
{
    if (auto* tile = tileOf(engine).tile)
        tile->setAudioLevel(channel, level);
}

void CaptureDeviceSelectionMainViewController::cameraEngineDidFail(CameraEngine& engine, CameraEngineError error)
{
    const EngineTile found = tileOf(engine);
    // The tile outside the preset carries its own notice, which a failure must not replace.
    if (!found.tile || found.index < 0)
        return;
    const auto current = currentConnection.lock();
    const auto device = engine.videoDevice();
    const std::optional<QString> engineID = device ? std::optional(device->uniqueID()) : std::nullopt;
    const std::optional<QString> currentID = current ? std::optional(current->uniqueID) : std::nullopt;
    // This arrives by the same route as the failures but is good news: it takes the warning away
    // and returns before the code that would set it.
    if (error == CameraEngineError::connectionReconnectedIP) {
        if (engineID == currentID)
            showOutputError(current->connectionWarning());
        found.tile->sourceAway = false;
        found.tile->hideWarning();
        return;
    }
    // Only a lost network connection holds the warning against further pictures. After any other
    // error the flag is false, and the next picture to arrive hides the warning.
    found.tile->sourceAway = error == CameraEngineError::connectionLostIP;
    if (engineID == currentID)
        showOutputError(localizedDescription(error));
    found.tile->showWarning();
}

// Called when an engine knows its source's name, picture size and sound channels. It adapts the
// tile to them, rebuilding the sound indicators for the new channel count, and then shows the
// configuration issue if there is one.
void CaptureDeviceSelectionMainViewController::cameraEngineSourceReady(CameraEngine& engine, const QString& name,
    int audioChannels, const std::optional<QString>& error, double width, double height)
{
    const EngineTile found = tileOf(engine);
    if (!found.tile)
        return;
    PreviewCollectionViewitem& tile = *found.tile;
    const double ratio = PreviewCollectionViewitem::aspectRatio(width, height);
    tile.sourceName->setText(name);
    tile.videoSize = QSizeF(width, height);
    if (tile.videoPreviewView)
        tile.videoPreviewView->updateAspectConstraint(ratio);
    tile.enabledAudioChannels = audioChannels;
    tile.rebuildAudioIndicators();
    // For the tile outside the preset the index is -1. Returning here puts its notice up again and
    // also keeps the list access below within bounds.
    if (found.index < 0) {
        tile.showNotInPresetWarning();
        return;
    }
    tile.configError->setVisible(error.has_value());
    // Without an issue the tooltip is emptied too, so no text of an earlier one remains.
    tile.configError->setToolTip(error.value_or(QString()));
    const auto current = currentConnection.lock();
    if (current && current->uniqueID == m_previewConnections[std::size_t(found.index)]->uniqueID)
        showOutputError(error);
}

// The counts must agree with what makeItem can configure: at most one item outside the preset, and
// one for each connection in the list.
int CaptureDeviceSelectionMainViewController::numberOfItems(int section) const
{
    if (section == outsidePresetSection)
        return m_missingInPreset ? 1 : 0;
    return int(m_previewConnections.size());
}

// Prepares a reused tile before it is configured, so that it can drop what it showed for its
// former source. A new tile has no parent, so the caller has to take ownership. For a place
// without a connection the tile is returned unconfigured.
QWidget* CaptureDeviceSelectionMainViewController::makeItem(const PreviewIndexPath& indexPath, QWidget* reusable)
{
    auto* item = qobject_cast<PreviewCollectionViewitem*>(reusable);
    if (item)
        item->prepareForReuse();
    else
        item = new PreviewCollectionViewitem;
    if (indexPath.section == outsidePresetSection && m_missingInPreset) {
        item->configure(*m_missingInPreset);
        item->showNotInPresetWarning();
    } else if (indexPath.section == presetSection && indexPath.item < int(m_previewConnections.size())) {
        item->configure(*m_previewConnections[std::size_t(indexPath.item)]);
    }
    return item;
}

void CaptureDeviceSelectionMainViewController::didSelectItem(const PreviewIndexPath& indexPath)
{
    // The tile outside the preset is not selectable from here, and a place past the end of the
    // list is ignored.
    if (indexPath.section != presetSection || indexPath.item >= int(m_previewConnections.size()))
        return;
    const auto& connection = m_previewConnections[std::size_t(indexPath.item)];
    const auto device = connection->captureDevice();
    if (auto* menu = menuViewController())
        menu->selectItem(connection->uniqueID, device ? device->name : connection->name);
}

bool CaptureDeviceSelectionMainViewController::canDragItem(const PreviewIndexPath& indexPath)
{
    // The order of the default preset is not the user's to change, so its tiles cannot be dragged;
    // nor can the tile outside the preset.
    if (isDefault(currentPreset()) || indexPath.section != presetSection)
        return false;
    if (auto* tile = this->tile(indexPath.section, indexPath.item))
        tile->progress->hide();
    return true;
}

bool CaptureDeviceSelectionMainViewController::writeItem(const PreviewIndexPath& indexPath, QMimeData& data)
{
    if (isDefault(currentPreset()) || indexPath.section != presetSection)
        return false;
    // The drag carries only the tile's place. It is meaningful as long as the list keeps its
    // order, and acceptDrop checks it against the list's length when it decodes it.
    data.setData(QString::fromLatin1(DragType::captureDevicePreview), CapturePreviewDragData::encode(indexPath.item));
    return true;
}

bool CaptureDeviceSelectionMainViewController::validateDrop(const PreviewIndexPath& proposed)
{
    return proposed.section == presetSection;
}

// The target is a gap between tiles, counted before the dragged tile is taken out. It runs from 0
// to count, where count means behind the last tile. The move is made in the previews and in the
// preset alike, and then saved and shown.
bool CaptureDeviceSelectionMainViewController::acceptDrop(const QMimeData& data, const PreviewIndexPath& indexPath)
{
    const auto preset = currentPreset();
    const QString type = QString::fromLatin1(DragType::captureDevicePreview);
    if (!preset || isDefault(preset) || indexPath.section != presetSection || !data.hasFormat(type))
        return false;
    const auto count = std::int64_t(m_previewConnections.size());
    const auto source = CapturePreviewDragData::decode(data.data(type), count);
    const int target = indexPath.item;
    // These drops are reported as accepted although nothing moves. Dropping a tile into the gap
    // right before itself is one of them.
    if (!source || target < 0 || target > count || *source == target)
        return true;
    // Both lists hold the same sources in the same order, as updatePreviews builds them, so one
    // pair of places serves for both. Moving just one would break the match between tiles and
    // preset.
    moveElement(m_previewConnections, *source, target);
    moveElement(preset->cameraConnections, *source, target);
    savePresetConnections();
    // The tile's place once it has left its own.
    const int to = *source < target ? target - 1 : target;
    // With four tiles, moving tile 0 to gap 3 puts it at place 2, since the tiles behind it close
    // up. Moving tile 3 to gap 1 puts it at place 1, as nothing before the gap has shifted.
    previewCollectionView->moveItem({ presetSection, int(*source) }, { presetSection, to });
    previewCollectionView->reloadData();
    return true;
}
