/*
 * Holds the ordered angles of a project and derives the available layouts from them.
 * generateLayouts is the hub: append, resetAngles and the preset notification lead to it, and it
 * rebuilds the list from the built-in layouts, the stored presets and the delegate's extras.
 * Layouts find angles by their index in items, so a change of order needs a regeneration before
 * the layouts match again.
 */
#include "video/Angles.h"

#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "services/AngleLayoutPreset.h"
#include "services/CoreDataController.h"
#include "services/Logging.h"
#include "video/Angle.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/DefaultAngleLayouts.h"

#include <QDir>
#include <QFileInfo>
#include <QRectF>

#include <algorithm>

namespace {

QString text(const char* value)
{
    return QString::fromLatin1(value);
}

} // namespace

Angles::Angles()
    : m_layouts(std::make_shared<AngleLayouts>())
{
}

Angles::~Angles()
{
    for (const ObserverToken& token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
}

std::shared_ptr<Angles> Angles::create(bool observingNotifications)
{
    // The constructor is private, so make_shared cannot reach it. The model must be owned by a
    // shared pointer, because append hands out weak_from_this().
    std::shared_ptr<Angles> angles(new Angles);
    if (observingNotifications) {
        // The callbacks capture a weak pointer. A strong one would keep the model alive for as
        // long as it is registered, and the destructor that removes the observers would not run.
        std::weak_ptr<Angles> weak = angles;
        auto& center = NotificationCenter::defaultCenter();
        angles->m_observers.push_back(center.addObserver(
            text(NotificationName::angleLayoutPresetPresetsChanged), nullptr, [weak](const Notification&) {
                if (auto model = weak.lock())
                    model->generateLayouts(false);
            }));
        angles->m_observers.push_back(
            center.addObserver(text(NotificationName::resetAllAngles), nullptr, [weak](const Notification&) {
                if (auto model = weak.lock())
                    model->resetAngles();
            }));
    }
    return angles;
}

std::shared_ptr<Angles> Angles::fromDictionaries(const QVariantList& entries, const QString& folder,
    std::shared_ptr<AnglesDelegate> delegate, AngleVideo::Checks checks)
{
    auto angles = create(true);
    for (const QVariant& entry : entries) {
        // One bad entry refuses the whole list; the angles read so far are released with the
        // model.
        if (entry.typeId() != QMetaType::QVariantMap)
            return nullptr;
        auto angle = Angle::fromDictionary(folder, entry.toMap(), true, {}, checks);
        if (!angle)
            return nullptr;
        angles->append(angle, false);
    }
    for (const auto& angle : angles->items)
        angles->missingVideos.append(angle->missingVideos);
    // Set only now, so the delegate is first asked for layouts when the list of angles is
    // complete. The appends above ran without it, hence the extra regeneration.
    angles->delegate = std::move(delegate);
    angles->generateLayouts(false);
    return angles;
}

QVariantList Angles::dictionaryRepresentation() const
{
    QVariantList entries;
    for (const auto& angle : items)
        entries.append(angle->dictionary());
    return entries;
}

std::shared_ptr<Angle> Angles::next()
{
    if (current < 0 || current >= int(items.size()))
        return nullptr;
    // Returns the item at the old position and then advances. Past the last item it keeps
    // returning nothing until resetIteration is called.
    return items[size_t(current++)];
}

std::vector<std::shared_ptr<AngleVideo>> Angles::allVideos() const
{
    std::vector<std::shared_ptr<AngleVideo>> videos;
    for (const auto& angle : items)
        videos.insert(videos.end(), angle->videos().begin(), angle->videos().end());
    return videos;
}

QStringList Angles::videoURLs() const
{
    QStringList urls;
    for (const auto& video : allVideos())
        urls.append(video->url);
    return urls;
}

std::shared_ptr<Angle> Angles::angle(const QUuid& uuid) const
{
    for (const auto& angle : items)
        if (angle->uuid == uuid)
            return angle;
    return nullptr;
}

double Angles::duration() const
{
    // Starts unset instead of at 0, so that a negative end is not replaced while there are angles.
    // An angle without videos counts as 0.
    std::optional<double> longest;
    for (const auto& angle : items) {
        // By list position, not by time.
        const double end = angle->videos().empty() ? 0 : angle->videos().back()->end();
        longest = longest ? std::max(*longest, end) : end;
    }
    return longest.value_or(0);
}

void Angles::append(const std::shared_ptr<Angle>& angle, bool ignoreLayouts)
{
    if (!angle)
        return;
    // The angle has to be in the list before the layouts are regenerated, or they would leave it
    // out.
    items.push_back(angle);
    angle->angles = weak_from_this();
    generateLayouts(ignoreLayouts);
}

void Angles::moveItem(int from, int to)
{
    const int count = int(items.size());
    if (from < 0 || from >= count || to < 0 || to > count || from == to)
        return;
    auto angle = items[size_t(from)];
    items.erase(items.begin() + from);
    // Removing an earlier item shifts the target slot down by one. Moving A in A B C D from 0 to 3
    // leaves B C D, the slot becomes 2, and the result is B C A D. A slot equal to the count means
    // the end.
    if (from < to)
        --to;
    items.insert(items.begin() + to, angle);
}

void Angles::relocateVideos(const QString& packagePath)
{
    const QString folder = QDir(packagePath).filePath(QStringLiteral("videos"));
    for (const auto& angle : items) {
        angle->url = folder;
        for (const auto& video : angle->videos()) {
            // Only the file name survives from the old path. The new path is set before the
            // reload, and the composition is dropped once the angle's videos have all been moved.
            video->url = QDir(folder).filePath(QFileInfo(video->url).fileName());
            video->reloadAsset();
        }
        angle->dropComposition();
    }
}

void Angles::reloadVideoAssets()
{
    for (const auto& video : allVideos())
        video->reloadAsset();
}

void Angles::checkVideos()
{
    for (const auto& video : allVideos())
        video->startVideoCheck();
}

void Angles::resetAngles()
{
    dropCompositions();
    generateLayouts(false);
}

void Angles::dropCompositions()
{
    for (const auto& angle : items)
        angle->dropComposition();
}

DefaultAngleLayouts::Place Angles::placeItems() const
{
    // The function captures this and does not check the index, so it must be used while the model
    // lives and with indices below items.size(). Both uses here call for it on the spot.
    return [this](int index, double x, double y, bool audio, double scale) {
        return AnglePosition::withNewTrackIDs(items[size_t(index)], x, y, audio, scale);
    };
}

std::shared_ptr<AngleLayout> Angles::layoutFromPreset(const AngleLayoutPreset& preset) const
{
    return DefaultAngleLayouts::fromPreset(preset, int(items.size()), placeItems());
}

void Angles::generateLayouts(bool ignoreLayouts)
{
    auto& layouts = m_layouts->items;
    std::vector<QString> titles;
    for (const auto& angle : items)
        titles.push_back(angle->title);
    // Assigning replaces the earlier layouts, so repeated calls do not pile up. The titles are in
    // item order, which makes their indices valid for placeItems. The AngleLayouts object itself
    // stays, so holders of layouts() see the new list.
    layouts = DefaultAngleLayouts::builtIn(titles, placeItems());

    const auto presets = CoreDataController::shared()->fetch<AngleLayoutPreset>();
    // A failed fetch is only logged: the built-in layouts remain and the delegate is still asked.
    if (!presets) {
        logInternalParts({ QStringLiteral("Issue resolving Angle Layout Presets from CoreData"),
                             localized("The stored angle layouts could not be read.", "angle layout presets") },
            QStringLiteral("generateLayouts(ignoreLayouts:)"));
    } else {
        for (const AngleLayoutPreset& preset : *presets) {
            // A preset that needs more angles than there are gives nothing and is skipped; it can
            // appear in a later regeneration once enough angles exist.
            if (auto layout = layoutFromPreset(preset))
                layouts.push_back(std::move(layout));
        }
    }

    // extraLayouts must not call generateLayouts on this model, as that would lead straight back
    // here without end.
    if (delegate) {
        for (const auto& layout : delegate->extraLayouts(*this))
            layouts.push_back(layout);
        return;
    }
    if (!ignoreLayouts)
        NotificationCenter::defaultCenter().post(text(NotificationName::angleLayoutPresetUpdatePresets), this);
}
