/*
 * Turns playlist items into JSON objects and builds items back from them. Writing starts from a
 * prefilled record, sets the keys of the item's kind and, outside the reduced form, adds
 * presentation settings, still frames and drawings; headers recurse into their children. Reading
 * picks a reader by the stored type, which creates the item with its remote dispatch flag off; the
 * keys shared by all kinds but headers are applied next, and the flag goes on last. Duplicating an
 * item runs it through both directions, so a value that is not written, or not read back, is
 * missing from the copy.
 */
#include "playlist/PlaylistHighlight.h"

#include "platform/UuidText.h"
#include "playlist/Playlist.h"
#include "services/ColorExtensions.h"
#include "services/ImageExtensions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/TimelineJsonFile.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>

// The dictionary form is kept as JSON objects: playlist files hold thousands of items, and going through variant
// maps on the way to and from JSON costs more than the JSON itself.
namespace {
const QString importPlace = QStringLiteral("importJSON(_:playlistDocument:document:playlist:updateCount:)");

// Layout keys and picture file names both go through this one spelling. A picture is looked up by
// a name built here, so a different letter case would miss the file on a case-sensitive file
// system.
QString itemUuidText(const QUuid& uuid)
{
    return upperCaseUuidText(uuid);
}

// QUuid::fromString gives a null UUID for malformed text; that becomes an empty optional, so
// callers need only one test.
std::optional<QUuid> uuidValue(const QString& text)
{
    const QUuid parsed = QUuid::fromString(text);
    if (parsed.isNull())
        return std::nullopt;
    return parsed;
}

// A value of another JSON type counts as absent and is not converted to text first.
std::optional<QUuid> uuidValue(const QJsonValue& value)
{
    return value.isString() ? uuidValue(value.toString()) : std::nullopt;
}

// A whole number, also when the reader gave it as a floating-point value.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    // isDouble holds for every JSON number, whole or not, so the fraction is tested separately:
    // 3.0 gives 3, while 3.5 and "3" give nothing.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

// The shortest text that reads back to the number, with at least one digit after the point (12.0, 95.36).
QString secondsText(double seconds)
{
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    // Text such as 1e+30 already reads as a floating-point number and stays as it is, as do
    // infinity and NaN; only plain digits like 12 get the ending.
    if (std::isfinite(seconds) && !text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

// Dereferences every pointer, so the list must hold no null frames; the reader below keeps to that
// by adding only frames that were parsed.
QJsonArray stillFrameArray(const StillFrameList& frames)
{
    QJsonArray list;
    for (const auto& frame : frames)
        list.append(frame->jsonObject());
    return list;
}

// The angles' stored form with every video named by its plain file name: the files resolve inside the package's
// "videos" folder only.
QVariantList anglesInsidePackage(const QJsonArray& entries)
{
    // An entry that is not an object is not dropped: it turns into an empty map and still yields
    // an angle with an empty video list, so positions in the result match those in the input.
    QVariantList result;
    for (const QJsonValue& entry : entries) {
        QVariantMap angle = entry.toObject().toVariantMap();
        QVariantList videos;
        for (const QVariant& each : angle.value("videos").toList()) {
            QVariantMap video = each.toMap();
            // Cuts off any folder part, so "../other/a.mp4" becomes "a.mp4".
            video.insert("filename", QFileInfo(video.value("filename").toString()).fileName());
            videos.append(video);
        }
        // toList gave a copy, so the changed videos have to be put back into the angle.
        angle.insert("videos", videos);
        result.append(angle);
    }
    return result;
}

// The layout a stored layout key stands for: image items and title slides have their own fixed layouts.
QUuid layoutKeyFor(PlaylistHighlightItemType type, const QUuid& stored)
{
    // The stored key is ignored for these two kinds. Several stored keys of one image item
    // therefore end up as the same key, and the entry read last decides.
    if (type == PlaylistHighlightItemType::Image)
        return AngleLayout::imageLayout()->uuid;
    if (type == PlaylistHighlightItemType::TitleSlide)
        return AngleLayout::stillImageLayout()->uuid;
    return stored;
}

// QImage is null both for a missing file and for one it cannot decode; either way the result is
// empty.
std::optional<QImage> loadPicture(const QString& path)
{
    const QImage picture(path);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

// Tells whether a running import should give up because its playlist was cleaned up or the owning
// project or standalone document is closing. Without a playlist there is nothing to ask, so the
// import goes on.
bool importStopped(const std::shared_ptr<Playlist>& playlist)
{
    if (!playlist)
        return false;
    if (playlist->cleanupCalled)
        return true;
    if (auto* project = playlist->document(); project && project->isClosing())
        return true;
    auto* standalone = playlist->playlistDocument();
    return standalone && standalone->isClosing();
}

// The record every item's record starts as: the keys that all records of its kind store, with values to be set.
// A copy whose values are then set in place costs about a third of inserting each key anew, and a save writes
// thousands of items; an object keeps its keys in order, so the written bytes are the same. A clip's "start", "end"
// and "angleLayout" are taken out again where it has none.
const QJsonObject& recordBase(bool brief, bool clip)
{
    // The zeros and blank texts are placeholders that jsonObject must overwrite or remove. A key
    // added to a record here without a matching insert there would be saved with its placeholder
    // value.
    static const QJsonObject common { { "name", QString() }, { "type", 0 }, { "color", QString() } };
    static const QJsonObject commonClip = [] {
        QJsonObject base = common;
        base.insert(u"start", 0.0);
        base.insert(u"end", 0.0);
        base.insert(u"angleLayout", QString());
        return base;
    }();
    // Takes the object by value, so the shared record passed in keeps its own keys and only the
    // returned copy gains the presentation ones.
    const auto withPresentation = [](QJsonObject base) {
        base.insert(u"presentationEnabled", true);
        base.insert(u"presentationPlaybackMode", 0);
        base.insert(u"presentationSpeed", 1.0);
        base.insert(u"presentationPauseAfterHighlight", false);
        base.insert(u"important", false);
        return base;
    };
    static const QJsonObject full = withPresentation(common);
    static const QJsonObject fullClip = withPresentation(commonClip);
    // The returned reference is to a static shared by all calls. Callers copy it, and Qt's
    // implicit sharing separates the copy at its first insert.
    if (brief)
        return clip ? commonClip : common;
    return clip ? fullClip : full;
}

// A missing colour, a value that is no string and text that fromHex rejects all give black, so a
// bad colour never causes an item to be refused.
QColor colorValue(const QJsonValue& value)
{
    if (value.isString()) {
        if (const auto color = fromHex(value.toString()))
            return *color;
    }
    return Qt::black;
}
} // namespace

// --- writing

QVariantMap PlaylistHighlight::dictionary(bool reduced, bool embedImages) const
{
    return jsonObject(reduced, embedImages).toVariantMap();
}

// The reduced form leaves out picture data, presentation settings, still frames and drawings. With
// embedImages a picture goes into the record itself; otherwise only its UUID is stored and the
// file stays in the package.
QJsonObject PlaylistHighlight::jsonObject(bool reduced, bool embedImages) const
{
    const bool clip = type == PlaylistHighlightItemType::Highlight;
    // Headers take the brief record even in the full form, because they return before the
    // presentation keys would be set.
    QJsonObject result = recordBase(reduced || type == PlaylistHighlightItemType::Header, clip);
    result.insert(u"name", m_name);
    result.insert(u"type", qint64(type));
    result.insert(u"color", hexString(m_color));
    switch (type) {
    case PlaylistHighlightItemType::Header: {
        QJsonArray children;
        // Children are written in full, with pictures by UUID, whatever flags the header itself
        // was called with. A child that is a header recurses in the same way.
        for (const auto& child : m_children)
            children.append(child->jsonObject(false, false));
        result.insert(QLatin1String("state"), qint64(state));
        result.insert(QLatin1String("children"), children);
        return result;
    }
    case PlaylistHighlightItemType::Image:
        // Images and title slides store a length in place of two times: an item from 4 to 9 gets a
        // duration of 5. Their readers require this key.
        result.insert(QLatin1String("duration"), m_end - m_start);
        if (!reduced) {
            // The two picture forms exclude each other. An embedded picture is stored without its
            // UUID, and the missing UUID is what leads importImage to the "image" key. If encoding
            // fails, the key is left out.
            if (embedImages) {
                if (image) {
                    if (const auto encoded = base64PNG(*image))
                        result.insert(QLatin1String("image"), *encoded);
                }
            } else if (imageUUID) {
                result.insert(QLatin1String("imageUUID"), itemUuidText(*imageUUID));
            }
        }
        break;
    case PlaylistHighlightItemType::TitleSlide:
        result.insert(QLatin1String("duration"), m_end - m_start);
        if (titleSlideData)
            result.insert(QLatin1String("titleSlideData"), QJsonObject::fromVariantMap(titleSlideData->dictionary()));
        // importTitleSlide refuses a slide without this object, whereas the slide data above may
        // be missing.
        if (titleSlideLayout)
            result.insert(
                QLatin1String("titleSlideLayout"), QJsonObject::fromVariantMap(titleSlideLayout->dictionary(false)));
        break;
    case PlaylistHighlightItemType::Highlight: {
        // JSON has no infinity or NaN, so such a time is stored as an absent key. It has to be
        // removed explicitly, as the copied record already holds 0.0 and would otherwise claim
        // that the clip starts at zero.
        if (std::isfinite(m_start))
            result.insert(u"start", m_start);
        else
            result.remove(u"start");
        if (std::isfinite(m_end))
            result.insert(u"end", m_end);
        else
            result.remove(u"end");
        // An empty comment is stored like no comment at all, so the two are the same after
        // reading.
        if (m_comment && !m_comment->isEmpty())
            result.insert(QLatin1String("comment"), *m_comment);
        if (!m_events.empty()) {
            QJsonArray events;
            // Two ready-made records, because the presence of "time" carries meaning: an event
            // without the key is read back as untimed, and a stored 0.0 would turn it into an
            // event at the start.
            static const QJsonObject untimed { { "name", QString() } };
            static const QJsonObject timed { { "name", QString() }, { "time", 0.0 } };
            for (const auto& each : m_events) {
                QJsonObject event = each->time ? timed : untimed;
                event.insert(u"name", each->name);
                if (each->time)
                    event.insert(u"time", *each->time);
                events.append(event);
            }
            result.insert(QLatin1String("events"), events);
        }
        if (standaloneAngles) {
            result.insert(QLatin1String("standaloneAngles"),
                QJsonArray::fromVariantList(standaloneAngles->dictionaryRepresentation()));
            // The first video of the first angle is also stored as a plain file name. importClip
            // turns to it only when "standaloneAngles" is no array.
            if (!standaloneAngles->items.empty() && !standaloneAngles->items.front()->videos().empty())
                result.insert(
                    QLatin1String("standaloneFile"), standaloneAngles->items.front()->videos().front()->fileName());
        }
        // The range 0 to 1 is the untrimmed clip and is not stored; 0.25 to 0.75 would be. A range
        // with a non-finite edge is left out whole, since the reader wants both numbers.
        if (!(trimmed.start == 0 && trimmed.end == 1) && std::isfinite(trimmed.start) && std::isfinite(trimmed.end))
            result.insert(QLatin1String("trimmed"), QJsonObject { { "start", trimmed.start }, { "end", trimmed.end } });
        if (m_angleLayout)
            result.insert(u"angleLayout", itemUuidText(m_angleLayout->uuid));
        else
            result.remove(u"angleLayout");
        // Only clips with their own angles in a standalone document carry the detection result. A
        // project clip read without these keys takes the project's values instead.
        if (standaloneAngles && playlistDocument()) {
            result.insert(QLatin1String("detectedSport"), rawValue(detectedSport));
            result.insert(QLatin1String("detectedSportVersion"), qint64(detectedSportVersion));
            result.insert(QLatin1String("detectedSportConfidence"), detectedSportConfidence);
        }
        break;
    }
    }
    // All kinds but headers, which have already returned, meet here; what follows belongs to the
    // full form only.
    if (reduced)
        return result;

    result.insert(QLatin1String("presentationEnabled"), presentationEnabled);
    result.insert(QLatin1String("presentationPlaybackMode"), qint64(presentationPlaybackMode));
    result.insert(QLatin1String("presentationSpeed"), double(presentationSpeed));
    result.insert(QLatin1String("presentationPauseAfterHighlight"), presentationPauseAfterHighlight);
    result.insert(QLatin1String("important"), important);

    QJsonObject stillFrames;
    // The current layout's frames are stored twice; their array is made once.
    std::optional<QJsonArray> currentFrames;
    // Layouts without frames are left out of the table. Only the current layout's empty list is
    // remembered, for the second copy written below.
    for (const auto& [layout, frames] : m_stillFramesInAngle) {
        const bool current = m_angleLayout && layout == m_angleLayout->uuid;
        if (frames.empty()) {
            // An empty array differs from no array: if the current layout has no frames but
            // another has two, "stillFrames" is written as an empty list beside the table.
            if (current)
                currentFrames.emplace();
            continue;
        }
        QJsonArray list = stillFrameArray(frames);
        // The copy must be taken before the list is moved into the table two lines on; implicit
        // sharing makes it cheap.
        if (current)
            currentFrames = list;
        stillFrames.insert(itemUuidText(layout), std::move(list));
    }
    if (!stillFrames.isEmpty()) {
        result.insert(QLatin1String("stillFramesInAngle"), stillFrames);
        // This second copy is written only beside a table with content, and the reader looks at it
        // only when the table is absent.
        if (currentFrames)
            result.insert(QLatin1String("stillFrames"), *currentFrames);
    }

    if (m_animatedDrawingInAngle) {
        QJsonObject drawings;
        for (const auto& [layout, drawing] : *m_animatedDrawingInAngle) {
            // Drawings that are null, hold no objects or cannot be turned into dictionaries get no
            // key, so the table lists only layouts with something to show.
            if (!drawing || drawing->objects.empty())
                continue;
            if (const auto stored = drawing->dictionaries())
                drawings.insert(itemUuidText(layout), QJsonArray::fromVariantList(*stored));
        }
        if (!drawings.isEmpty()) {
            result.insert(QLatin1String("animatedDrawingInAngle"), drawings);
            if (m_angleLayout) {
                // Stores the current layout's drawing once more under a key of its own, but only
                // when the table has at least one entry. The reader uses it only if there is no
                // table.
                const auto found = m_animatedDrawingInAngle->find(m_angleLayout->uuid);
                if (found != m_animatedDrawingInAngle->end() && found->second) {
                    if (const auto stored = found->second->dictionaries())
                        result.insert(QLatin1String("animatedDrawing"), QJsonArray::fromVariantList(*stored));
                }
            }
        }
    }
    return result;
}

// Adds the full path of the picture for image items whose project has a location; every other item
// gets the plain dictionary. importJSON follows that path only when called with trustImagePath.
QVariantMap PlaylistHighlight::dictionaryWithImages() const
{
    QVariantMap result = dictionary(false, false);
    if (type != PlaylistHighlightItemType::Image || !imageUUID)
        return result;
    auto list = playlist();
    auto* project = list ? list->document() : nullptr;
    if (!project || project->fileUrl().isEmpty())
        return result;
    // Must match the path importImage builds for projects: images, then a folder named after the
    // playlist file, then the UUID with ".png".
    result.insert("imagePath",
        QDir(project->fileUrl())
            .filePath("images/" + QFileInfo(list->filename).fileName() + "/" + itemUuidText(*imageUUID) + ".png"));
    return result;
}

// --- reading

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importJSON(const QVariantMap& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
    const UpdateCount& updateCount, bool trustImagePath)
{
    return importJSON(
        QJsonObject::fromVariantMap(dictionary), playlistDocument, document, playlist, updateCount, trustImagePath);
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importJSON(const QJsonObject& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
    const UpdateCount& updateCount, bool trustImagePath)
{
    // A missing, fractional or unknown type is read as a clip. Such an entry is still refused
    // unless it has a name and two valid times.
    const auto raw = integerValue(dictionary.value(u"type"));
    const auto kind = raw ? playlistHighlightItemTypeFromRaw(*raw) : std::nullopt;
    // Logs the entry and notes it on the playlist before returning null. Every refused entry that
    // is an object passes through here, so the readers below can simply return null without
    // reporting.
    const auto refused = [&] {
        // A stopped import is no fault of the entry.
        if (!importStopped(playlist)) {
            logInternalParts({ QStringLiteral("PlaylistHighlight"),
                                 QStringLiteral("Playlist entry not read: ")
                                     + dictionary.value(u"name").toString() },
                importPlace);
            if (playlist)
                playlist->noteEntryLeftOut(dictionary.value(u"name").toString());
        }
        return nullptr;
    };
    std::shared_ptr<PlaylistHighlight> item;
    switch (kind.value_or(PlaylistHighlightItemType::Highlight)) {
    case PlaylistHighlightItemType::Header:
        item = importHeader(dictionary, playlistDocument, document, playlist, updateCount, trustImagePath);
        // A header leaves here because it has no common keys, and importHeader switches its remote
        // dispatch flag back on itself.
        return item ? item : refused();
    case PlaylistHighlightItemType::Image:
        item = importImage(dictionary, playlistDocument, document, playlist, trustImagePath);
        break;
    case PlaylistHighlightItemType::TitleSlide:
        item = importTitleSlide(dictionary, playlist);
        break;
    case PlaylistHighlightItemType::Highlight:
        item = importClip(dictionary, playlistDocument, document, playlist);
        break;
    }
    if (!item)
        return refused();
    // Has to follow the reader: it needs the item's type, and the single-list forms of frames and
    // drawings are filed under the layout the reader has set.
    item->importCommonKeys(dictionary, playlistDocument, document);
    // Switched on only after the last field is set, so the whole filling in takes place with the
    // flag off.
    item->remoteDispatchEnabled = true;
    return item;
}

// Reads a group and, through importJSON, its children. Only the name is required; without a
// "children" array the header is simply empty.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importHeader(const QJsonObject& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
    const UpdateCount& updateCount, bool trustImagePath)
{
    const QJsonValue name = dictionary.value(u"name");
    if (!name.isString())
        return nullptr;
    int state = 0;
    // The stored state counts only while the preference is on; otherwise, and for a value that is
    // no whole number, the group gets state 0.
    if (Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::restorePlaylistGroupState), false)) {
        if (const auto stored = integerValue(dictionary.value(u"state")))
            state = int(*stored);
    }
    auto header = initHeader(name.toString(), state, colorValue(dictionary.value(u"color")), playlist);
    header->remoteDispatchEnabled = false;
    const QJsonValue children = dictionary.value(u"children");
    if (children.isArray()) {
        // A const array: iterating a mutable one copies it first.
        const QJsonArray list = children.toArray();
        for (const QJsonValue& child : list) {
            // Asked before each child, so that a large group stops soon after its document begins
            // to close. The half-filled header is dropped, and importJSON stays silent about it
            // because the import was stopped.
            if (importStopped(playlist))
                return nullptr;
            if (!child.isObject()) {
                // An entry that is no object never reaches importJSON, so it is noted here,
                // without a name.
                if (playlist)
                    playlist->noteEntryLeftOut({});
                continue;
            }
            auto item = importJSON(child.toObject(), playlistDocument, document, playlist, updateCount, trustImagePath);
            // The nested call has already reported this child; one damaged entry does not cost the
            // rest of the group.
            if (!item)
                continue;
            // Straight into the list: reading is no edit of the document.
            item->m_parent = header;
            header->m_children.push_back(item);
            // Called once for each child added, at every depth of nesting, and not for children
            // left out.
            if (updateCount)
                updateCount();
        }
    }
    header->remoteDispatchEnabled = true;
    return header;
}

// Only the duration is required. If no picture can be found or decoded the item is still created,
// with an empty picture and the UUID it was stored with.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importImage(const QJsonObject& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
    bool trustImagePath)
{
    const QJsonValue duration = dictionary.value(u"duration");
    if (!duration.isDouble())
        return nullptr;
    const QJsonValue name = dictionary.value(u"name");
    const auto identity = uuidValue(dictionary.value(u"imageUUID"));
    const QString standalonePackage = playlistDocument ? playlistDocument->fileUrl() : QString();
    const QString projectPackage = document ? document->fileUrl() : QString();

    std::optional<QImage> picture;
    // The first source whose condition holds is the only one tried: a given path if allowed, the
    // standalone package, the project package, then embedded data. A file that fails to load does
    // not lead on to the next source, and embedded data is skipped when a UUID and a package are
    // known.
    if (const QJsonValue path = dictionary.value(u"imagePath"); trustImagePath && path.isString()) {
        picture = loadPicture(path.toString());
    } else if (identity && !standalonePackage.isEmpty()) {
        const QDir images(QDir(standalonePackage).filePath("images"));
        const QString file = images.filePath(itemUuidText(*identity) + ".png");
        const QString setAside = images.filePath("deleted/" + itemUuidText(*identity) + ".png");
        // A picture may have been set aside in "deleted" while an item still refers to it. It is
        // moved back only when the proper file is missing; a failed move is logged, and the read
        // below then finds no picture.
        if (!QFileInfo::exists(file) && QFileInfo::exists(setAside)) {
            QFile restored(setAside);
            if (!restored.rename(file)) {
                logInternalParts({ QStringLiteral("AngleVideo"), QStringLiteral("Issue restoring image from deleted folder"),
                                     restored.errorString() },
                    importPlace);
            }
        }
        picture = PackageFiles::readPicture(file, standalonePackage);
    } else if (identity && !projectPackage.isEmpty()) {
        // Project pictures lie in one folder per playlist, unlike those of a standalone document,
        // which sit directly in "images".
        const QString folder = playlist ? QFileInfo(playlist->filename).fileName() : QString();
        picture = PackageFiles::readPicture(
            QDir(projectPackage).filePath("images/" + folder + "/" + itemUuidText(*identity) + ".png"), projectPackage);
    } else if (const QJsonValue embedded = dictionary.value(u"image"); embedded.isString()) {
        picture = imageFromBase64(embedded.toString());
    }
    auto item = initImage(picture, identity, name.isString() ? name.toString() : QStringLiteral("Image"),
        colorValue(dictionary.value(u"color")), playlist, duration.toDouble());
    item->remoteDispatchEnabled = false;
    // Set here because importCommonKeys needs a current layout to file single lists of frames or
    // drawings under, and for images this is the same layout that layoutKeyFor returns.
    item->m_angleLayout = AngleLayout::imageLayout();
    return item;
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importTitleSlide(
    const QJsonObject& dictionary, const std::shared_ptr<Playlist>& playlist)
{
    // The folder comes from the playlist's own hosts, the standalone document before the project.
    // It stays empty without a playlist or while neither host has a location.
    QString folder;
    if (auto* standalone = playlist ? playlist->playlistDocument() : nullptr; standalone && !standalone->fileUrl().isEmpty())
        folder = QDir(standalone->fileUrl()).filePath("titleSlides");
    else if (auto* project = playlist ? playlist->document() : nullptr; project && !project->fileUrl().isEmpty())
        folder = QDir(project->fileUrl()).filePath("titleSlides");
    const QJsonValue duration = dictionary.value(u"duration");
    const QJsonValue layout = dictionary.value(u"titleSlideLayout");
    // Without a length or a layout there is no slide to build. Missing slide data is accepted and
    // replaced by default data further down.
    if (!duration.isDouble() || !layout.isObject())
        return nullptr;
    const auto slideLayout = PlaylistTitleSlideLayout::initFromDictionary(layout.toObject().toVariantMap(), folder);
    if (!slideLayout)
        return nullptr;
    const QJsonValue name = dictionary.value(u"name");
    const QJsonValue content = dictionary.value(u"titleSlideData");
    const PlaylistTitleSlideData data = content.isObject()
        ? PlaylistTitleSlideData::fromDictionary(content.toObject().toVariantMap(), folder)
        : PlaylistTitleSlideData {};
    auto item = initTitleSlide(name.isString() ? name.toString() : QStringLiteral("Title slide"),
        slideLayout, data, colorValue(dictionary.value(u"color")), playlist,
        duration.toDouble());
    item->remoteDispatchEnabled = false;
    return item;
}

// Builds the clip first, then its angles, events, layout and sport. The order matters: the layout
// is looked up among the clip's own angles, so these must be in place before it.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importClip(const QJsonObject& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist)
{
    const QJsonValue name = dictionary.value(u"name");
    const QJsonValue start = dictionary.value(u"start");
    const QJsonValue end = dictionary.value(u"end");
    // A time beyond what the ruler shows is no time: the item is left out as damaged.
    const auto isTime = [](const QJsonValue& value) {
        return value.isDouble() && std::isfinite(value.toDouble())
            && std::abs(value.toDouble()) <= TimelineJsonFile::maximumTime;
    };
    if (!name.isString() || !isTime(start) || !isTime(end))
        return nullptr;
    const QJsonValue commentValue = dictionary.value(u"comment");
    const std::optional<QString> comment
        = commentValue.isString() ? std::optional<QString>(commentValue.toString()) : std::nullopt;
    const QColor color = colorValue(dictionary.value(u"color"));
    std::shared_ptr<PlaylistHighlight> item;
    // The standalone document wins when both hosts are given; with neither, the clip is refused.
    // Only this branch reads the trim.
    if (playlistDocument) {
        item = initHighlight(name.toString(), color, comment, nullptr, start.toDouble(), end.toDouble(), nullptr,
            playlistDocument, playlist);
        item->remoteDispatchEnabled = false;
        const QJsonObject trim = dictionary.value(u"trimmed").toObject();
        const QJsonValue trimStart = trim.value(u"start");
        const QJsonValue trimEnd = trim.value(u"end");
        // Both edges must be numbers; half a range leaves the trim the item was created with.
        if (trimStart.isDouble() && trimEnd.isDouble())
            item->trimmed = TrimRange { trimStart.toDouble(), trimEnd.toDouble() };
    } else if (document) {
        item = initHighlight(name.toString(), color, comment, nullptr, start.toDouble(), end.toDouble(), document,
            nullptr, playlist);
        item->remoteDispatchEnabled = false;
    } else {
        return nullptr;
    }

    // Stays empty until the document has a location. Then neither stored form of the angles can be
    // resolved and the clip is kept without them.
    const QString package = playlistDocument ? playlistDocument->fileUrl() : QString();
    const QString videos = package.isEmpty() ? QString() : QDir(package).filePath("videos");
    bool anglesTaken = false;
    const QJsonValue storedAngles = dictionary.value(u"standaloneAngles");
    if (storedAngles.isArray() && !package.isEmpty()) {
        // Set before the angles are read, so an array that cannot be used neither leads on to the
        // single file below nor logs a missing angle.
        anglesTaken = true;
        if (auto angles = Angles::fromDictionaries(anglesInsidePackage(storedAngles.toArray()), videos,
                playlistDocument->anglesDelegate(),
                playlistDocument->checksVideos() ? AngleVideo::Checks::run : AngleVideo::Checks::skip)) {
            item->standaloneAngles = angles;
            if (angles->videoURLs().isEmpty())
                logInternal(QStringLiteral("PlaylistHighlight"), "No video's for highlight " + item->m_name);
            // The length of the angles replaces the stored end: a clip stored from 10 to 18 whose
            // angles last 6 seconds ends at 16.
            item->m_end = item->m_start + angles->duration();
        }
    }
    const QJsonValue file = dictionary.value(u"standaloneFile");
    // The short form: a file name alone, from which one angle with one video is made.
    if (!anglesTaken && file.isString() && !package.isEmpty() && !item->standaloneAngles) {
        anglesTaken = true;
        auto angles = Angles::create(true);
        angles->delegate = playlistDocument->anglesDelegate();
        auto angle = Angle::create(videos, QStringLiteral("Angle 1"), QUuid::createUuid(), {}, 0);
        angles->append(angle);
        // The angles are attached only once the video has been added. On failure the clip stays
        // without angles and keeps its stored end.
        if (angle->appendVideoFile(QFileInfo(file.toString()).fileName())) {
            item->standaloneAngles = angles;
            item->m_end = item->m_start + angles->duration();
        }
    }
    if (playlistDocument && !anglesTaken) {
        logInternal(QStringLiteral("PlaylistHighlight"),
            "No angle for highlight " + item->m_name + ", " + secondsText(item->m_start) + " - "
                + secondsText(item->m_end));
    }

    const QJsonArray events = dictionary.value(u"events").toArray();
    for (const QJsonValue& each : events) {
        const QJsonObject event = each.toObject();
        const QJsonValue eventName = event.value(u"name");
        // Entries that are no objects end up here too, as toObject makes them empty; they are
        // skipped and the other events are kept.
        if (!eventName.isString())
            continue;
        const QJsonValue time = event.value(u"time");
        if (time.isDouble())
            item->addEventAtTime(eventName.toString(), time.toDouble());
        else
            item->addEventNamed(eventName.toString());
    }

    // A clip with its own angles looks the layout up among theirs, any other clip among the
    // project's. A UUID found in neither place counts as no layout.
    if (const auto layout = uuidValue(dictionary.value(u"angleLayout"))) {
        std::shared_ptr<AngleLayout> found;
        if (item->standaloneAngles && item->standaloneAngles->layouts())
            found = item->standaloneAngles->layouts()->layout(*layout);
        else if (document && document->angleLayouts())
            found = document->angleLayouts()->layout(*layout);
        if (found)
            item->m_angleLayout = found;
    }
    // Falls back to the first layout available to the clip when the stored one is missing or
    // unknown.
    if (!item->m_angleLayout)
        item->m_angleLayout = item->angleLayouts()->firstLayout();

    const QJsonValue sportName = dictionary.value(u"detectedSport");
    std::optional<SportDetectorType> sport;
    if (sportName.isString())
        sport = sportDetectorTypeFromRawValue(sportName.toString());
    const auto version = integerValue(dictionary.value(u"detectedSportVersion"));
    const QJsonValue confidence = dictionary.value(u"detectedSportConfidence");
    // The stored result is taken as a whole or not at all: a known sport other than the default, a
    // version of at least 1 and a numeric confidence. If one part is missing, a standalone clip
    // runs detection again and a project clip takes over the project's result.
    if (sport && *sport != SportDetectorType::Default && version && *version >= 1 && confidence.isDouble()) {
        item->detectedSport = *sport;
        item->detectedSportVersion = *version;
        item->detectedSportConfidence = confidence.toDouble();
    } else if (item->playlistDocument()) {
        item->detectSport();
    } else if (document && document->detectedSport() != SportDetectorType::Default) {
        item->detectedSport = document->detectedSport();
        item->detectedSportVersion = document->detectedSportVersion();
        item->detectedSportConfidence = document->detectedSportConfidence();
    }
    return item;
}

// Runs on an item that its reader has already built. A value that is missing or of the wrong type
// never refuses the item; it gives a default or leaves the field as it was.
void PlaylistHighlight::importCommonKeys(
    const QJsonObject& dictionary, PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document)
{
    const auto boolOr = [&](QStringView key, bool fallback) {
        const QJsonValue value = dictionary.value(key);
        return value.isBool() ? value.toBool() : fallback;
    };
    presentationEnabled = boolOr(u"presentationEnabled", true);
    const QJsonValue speed = dictionary.value(u"presentationSpeed");
    presentationSpeed = speed.isDouble() ? float(speed.toDouble()) : 1.0f;
    presentationPauseAfterHighlight = boolOr(u"presentationPauseAfterHighlight", false);
    important = boolOr(u"important", false);
    if (const auto mode = integerValue(dictionary.value(u"presentationPlaybackMode"))) {
        // An unknown mode number leaves the mode the item was created with.
        if (const auto known = playlistHighlightPlaybackModeFromRaw(*mode))
            presentationPlaybackMode = *known;
    }

    const QJsonValue drawings = dictionary.value(u"animatedDrawingInAngle");
    if (drawings.isObject()) {
        const QJsonObject table = drawings.toObject();
        for (auto entry = table.begin(); entry != table.end(); ++entry) {
            const auto stored = uuidValue(entry.key());
            // A key that is no UUID or a value that is no array costs only that entry.
            if (!stored || !entry.value().isArray())
                continue;
            const QUuid key = layoutKeyFor(type, *stored);
            if (!m_animatedDrawingInAngle)
                m_animatedDrawingInAngle.emplace();
            // An unreadable drawing also removes one filed earlier under the same key. That can
            // happen for images and title slides, where different stored keys become one.
            if (auto drawing = AnimatedDrawing::fromDictionaries(entry.value().toArray().toVariantList()))
                (*m_animatedDrawingInAngle)[key] = drawing;
            else
                m_animatedDrawingInAngle->erase(key);
        }
    } else if (const QJsonValue single = dictionary.value(u"animatedDrawing");
               single.isArray() && m_angleLayout) {
        // Without a table, the single drawing becomes the only entry, under the current layout.
        if (auto drawing = AnimatedDrawing::fromDictionaries(single.toArray().toVariantList()))
            m_animatedDrawingInAngle = AnimatedDrawingInAngle { { m_angleLayout->uuid, drawing } };
    }

    QString package;
    // Frames are resolved against one package: the standalone document's if it has a location,
    // otherwise the project's, otherwise none.
    if (playlistDocument && !playlistDocument->fileUrl().isEmpty())
        package = playlistDocument->fileUrl();
    else if (document && !document->fileUrl().isEmpty())
        package = document->fileUrl();
    const auto readFrames = [&](const QJsonArray& entries) {
        StillFrameList frames;
        for (const QJsonValue& entry : entries) {
            if (!entry.isObject())
                continue;
            if (auto frame = StillFrameTimeRange::fromJson(entry.toObject(), package))
                frames.push_back(frame);
        }
        // Puts the frames in order of start time whatever order they were stored in. The sort is
        // stable, so starts of 4, 1, 4 become 1, 4, 4 with the two equal ones in stored order.
        std::stable_sort(frames.begin(), frames.end(),
            [](const auto& a, const auto& b) { return MediaTime::compare(a->start, b->start) < 0; });
        return frames;
    };
    const QJsonValue stillFrames = dictionary.value(u"stillFramesInAngle");
    if (stillFrames.isObject()) {
        const QJsonObject table = stillFrames.toObject();
        for (auto entry = table.begin(); entry != table.end(); ++entry) {
            const auto stored = uuidValue(entry.key());
            if (!stored || !entry.value().isArray())
                continue;
            // Assigns rather than appends: if two stored keys lead to the same layout, the later
            // list replaces the earlier one.
            m_stillFramesInAngle[layoutKeyFor(type, *stored)] = readFrames(entry.value().toArray());
        }
    } else if (const QJsonValue single = dictionary.value(u"stillFrames");
               single.isArray() && m_angleLayout) {
        m_stillFramesInAngle[m_angleLayout->uuid] = readFrames(single.toArray());
    }
}

// Copies by writing the item and reading it back into the same playlist. It needs the playlist and
// at least one host, and gives null if either is missing or the record is refused. A picture is
// passed on by UUID, so an image copy refers to the same file.
std::shared_ptr<PlaylistHighlight> PlaylistHighlight::duplicate(bool copyStillFrameFiles) const
{
    auto list = playlist();
    auto* standalone = playlistDocument();
    auto* project = document();
    if (!list || (!standalone && !project))
        return nullptr;
    auto copy = importJSON(jsonObject(false, false), standalone, project, list);
    if (!copy || !copyStillFrameFiles)
        return copy;
    const auto packageOf = [](const PlaylistHighlight& item) {
        if (auto* host = item.document(); host && !host->fileUrl().isEmpty())
            return host->fileUrl();
        if (auto* host = item.playlistDocument(); host && !host->fileUrl().isEmpty())
            return host->fileUrl();
        return QString();
    };
    const QString source = packageOf(*this);
    const QString target = packageOf(*copy);
    // Files are copied only when both items have a package with a location; otherwise the copy is
    // returned with just what the record gave it.
    if (!source.isEmpty() && !target.isEmpty())
        copy->copyStillFrames(source, target);
    return copy;
}
