#pragma once

#include "platform/NotificationCenter.h"
#include "video/AngleVideo.h"
#include "video/DefaultAngleLayouts.h"

#include <QString>
#include <QUuid>
#include <QVariantList>

#include <memory>
#include <vector>

class Angle;
class AngleLayout;
struct AngleLayoutPreset;
class AngleLayouts;
class AngleVideo;
class Angles;

// Adds layouts after all others (the stand-alone playlist package's stored layouts).
class AnglesDelegate {
public:
    virtual ~AnglesDelegate() = default;
    virtual std::vector<std::shared_ptr<AngleLayout>> extraLayouts(const Angles& angles) = 0;
};

// The camera angles of a project (or of a stand-alone playlist, an item, an import) and the layouts that can
// be shown from them. The layouts are regenerated whenever angles are appended or reset: one per angle, the
// fixed side-by-side layouts for two, three and four angles, the stored layout presets, then the delegate's.
// Generated layouts have fixed identities, so references to them survive regeneration.
//
// Main thread: the model has no lock. The model is its own iterator (`next()`), so one iteration at a time.
class Angles : public std::enable_shared_from_this<Angles> {
public:
    // With `observingNotifications` the model regenerates its layouts on "AngleLayoutPresetPresetsChanged" and
    // resets on "ResetAllAngles".
    static std::shared_ptr<Angles> create(bool observingNotifications = true);
    // The model read back from its stored form ("angles"); file names resolve in `folder`. Missing videos are
    // tolerated and kept; nothing when an angle entry is refused.
    static std::shared_ptr<Angles> fromDictionaries(const QVariantList& entries, const QString& folder,
        std::shared_ptr<AnglesDelegate> delegate = nullptr, AngleVideo::Checks checks = AngleVideo::Checks::run);
    ~Angles();
    Angles(const Angles&) = delete;
    Angles& operator=(const Angles&) = delete;

    QVariantList dictionaryRepresentation() const;

    std::shared_ptr<AnglesDelegate> delegate;
    int current = 0;
    std::vector<std::shared_ptr<Angle>> items;
    QVariantList missingVideos;

    const std::shared_ptr<AngleLayouts>& layouts() const { return m_layouts; }

    void resetIteration() { current = 0; }
    std::shared_ptr<Angle> next();

    std::vector<std::shared_ptr<AngleVideo>> allVideos() const;
    QStringList videoURLs() const;
    std::shared_ptr<Angle> angle(const QUuid& uuid) const;
    // The end of the longest angle (by each angle's last-listed video); 0 without angles.
    double duration() const;

    // Appends, becomes the angle's owner and regenerates the layouts.
    void append(const std::shared_ptr<Angle>& angle, bool ignoreLayouts = false);
    // `to` is the slot before which the angle lands, counted before the removal; out of range: nothing.
    // The layouts are not regenerated.
    void moveItem(int from, int to);

    // Points every angle and video at the "videos" folder of `packagePath` and reloads the files.
    void relocateVideos(const QString& packagePath);
    void reloadVideoAssets();
    void checkVideos();
    // Drops every angle's composition and regenerates the layouts.
    void resetAngles();
    void dropCompositions();
    // Posts "AngleLayoutPresetUpdatePresets" afterwards unless a delegate is set or `ignoreLayouts` is true.
    void generateLayouts(bool ignoreLayouts = false);
    // The layout of a stored preset over these angles, its positions highest `zIndex` first, sized from the union
    // of the positions' rectangles (160 x 90 to a cell); nothing when the preset needs more angles than there are.
    std::shared_ptr<AngleLayout> layoutFromPreset(const AngleLayoutPreset& preset) const;
    DefaultAngleLayouts::Place placeItems() const;

private:
    Angles();

    std::shared_ptr<AngleLayouts> m_layouts;
    std::vector<ObserverToken> m_observers;
};
