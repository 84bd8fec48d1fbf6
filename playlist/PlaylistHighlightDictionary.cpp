#include "playlist/PlaylistHighlight.h"

#include "playlist/Playlist.h"
#include "services/ColorExtensions.h"
#include "services/ImageExtensions.h"
#include "services/Logging.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/VariantExtensions.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {
const QString importPlace = QStringLiteral("importJSON(_:playlistDocument:document:playlist:updateCount:)");

QString itemUuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidValue(const QVariant& value)
{
    if (!isStringValue(value))
        return std::nullopt;
    const QUuid parsed = QUuid::fromString(value.toString());
    if (parsed.isNull())
        return std::nullopt;
    return parsed;
}

// A whole number, also when the reader gave it as a floating-point value.
std::optional<qint64> integerValue(const QVariant& value)
{
    if (!isNumberValue(value))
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
    if (std::isfinite(seconds) && !text.contains('.') && !text.contains('e'))
        text += ".0";
    return text;
}

QVariantList stillFrameDictionaries(const StillFrameList& frames)
{
    QVariantList list;
    for (const auto& frame : frames)
        list.append(frame->dictionary());
    return list;
}

// The angles' stored form with every video named by its plain file name: the files resolve inside the package's
// "videos" folder only.
QVariantList anglesInsidePackage(const QVariantList& entries)
{
    QVariantList result;
    for (const QVariant& entry : entries) {
        QVariantMap angle = entry.toMap();
        QVariantList videos;
        for (const QVariant& each : angle.value("videos").toList()) {
            QVariantMap video = each.toMap();
            video.insert("filename", QFileInfo(video.value("filename").toString()).fileName());
            videos.append(video);
        }
        angle.insert("videos", videos);
        result.append(angle);
    }
    return result;
}

// The layout a stored layout key stands for: image items and title slides have their own fixed layouts.
QUuid layoutKeyFor(PlaylistHighlightItemType type, const QUuid& stored)
{
    if (type == PlaylistHighlightItemType::Image)
        return AngleLayout::imageLayout()->uuid;
    if (type == PlaylistHighlightItemType::TitleSlide)
        return AngleLayout::stillImageLayout()->uuid;
    return stored;
}

std::optional<QImage> loadPicture(const QString& path)
{
    const QImage picture(path);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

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
} // namespace

// --- writing

QVariantMap PlaylistHighlight::dictionary(bool reduced, bool embedImages) const
{
    QVariantMap result { { "name", m_name }, { "type", qint64(type) }, { "color", hexString(m_color) } };
    switch (type) {
    case PlaylistHighlightItemType::Header: {
        QVariantList children;
        for (const auto& child : m_children)
            children.append(child->dictionary(false, false));
        result.insert("state", qint64(state));
        result.insert("children", children);
        return result;
    }
    case PlaylistHighlightItemType::Image:
        result.insert("duration", m_end - m_start);
        if (!reduced) {
            if (embedImages) {
                if (image) {
                    if (const auto encoded = base64PNG(*image))
                        result.insert("image", *encoded);
                }
            } else if (imageUUID) {
                result.insert("imageUUID", itemUuidText(*imageUUID));
            }
        }
        break;
    case PlaylistHighlightItemType::TitleSlide:
        result.insert("duration", m_end - m_start);
        if (titleSlideData)
            result.insert("titleSlideData", titleSlideData->dictionary());
        if (titleSlideLayout)
            result.insert("titleSlideLayout", *titleSlideLayout);
        break;
    case PlaylistHighlightItemType::Highlight: {
        if (std::isfinite(m_start))
            result.insert("start", m_start);
        if (std::isfinite(m_end))
            result.insert("end", m_end);
        if (m_comment && !m_comment->isEmpty())
            result.insert("comment", *m_comment);
        if (!m_events.empty()) {
            QVariantList events;
            for (const auto& each : m_events) {
                QVariantMap event { { "name", each->name } };
                if (each->time)
                    event.insert("time", *each->time);
                events.append(event);
            }
            result.insert("events", events);
        }
        if (standaloneAngles) {
            result.insert("standaloneAngles", standaloneAngles->dictionaryRepresentation());
            if (!standaloneAngles->items.empty() && !standaloneAngles->items.front()->videos().empty())
                result.insert("standaloneFile", standaloneAngles->items.front()->videos().front()->fileName());
        }
        if (!(trimmed.start == 0 && trimmed.end == 1) && std::isfinite(trimmed.start) && std::isfinite(trimmed.end))
            result.insert("trimmed", QVariantMap { { "start", trimmed.start }, { "end", trimmed.end } });
        if (m_angleLayout)
            result.insert("angleLayout", itemUuidText(m_angleLayout->uuid));
        if (standaloneAngles && playlistDocument()) {
            result.insert("detectedSport", rawValue(detectedSport));
            result.insert("detectedSportVersion", qint64(detectedSportVersion));
            result.insert("detectedSportConfidence", detectedSportConfidence);
        }
        break;
    }
    }
    if (reduced)
        return result;

    result.insert("presentationEnabled", presentationEnabled);
    result.insert("presentationPlaybackMode", qint64(presentationPlaybackMode));
    result.insert("presentationSpeed", double(presentationSpeed));
    result.insert("presentationPauseAfterHighlight", presentationPauseAfterHighlight);
    result.insert("important", important);

    QVariantMap stillFrames;
    for (const auto& [layout, frames] : m_stillFramesInAngle) {
        if (!frames.empty())
            stillFrames.insert(itemUuidText(layout), stillFrameDictionaries(frames));
    }
    if (!stillFrames.isEmpty()) {
        result.insert("stillFramesInAngle", stillFrames);
        if (m_angleLayout) {
            if (const auto found = m_stillFramesInAngle.find(m_angleLayout->uuid); found != m_stillFramesInAngle.end())
                result.insert("stillFrames", stillFrameDictionaries(found->second));
        }
    }

    if (m_animatedDrawingInAngle) {
        QVariantMap drawings;
        for (const auto& [layout, drawing] : *m_animatedDrawingInAngle) {
            if (!drawing || drawing->objects.empty())
                continue;
            if (const auto stored = drawing->dictionaries())
                drawings.insert(itemUuidText(layout), *stored);
        }
        if (!drawings.isEmpty()) {
            result.insert("animatedDrawingInAngle", drawings);
            if (m_angleLayout) {
                const auto found = m_animatedDrawingInAngle->find(m_angleLayout->uuid);
                if (found != m_animatedDrawingInAngle->end() && found->second) {
                    if (const auto stored = found->second->dictionaries())
                        result.insert("animatedDrawing", *stored);
                }
            }
        }
    }
    return result;
}

QVariantMap PlaylistHighlight::dictionaryWithImages() const
{
    QVariantMap result = dictionary(false, false);
    if (type != PlaylistHighlightItemType::Image || !imageUUID)
        return result;
    auto list = playlist();
    auto* project = list ? list->document() : nullptr;
    if (!project || project->fileUrl().isEmpty())
        return result;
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
    const auto raw = integerValue(dictionary.value("type"));
    const auto kind = raw ? playlistHighlightItemTypeFromRaw(*raw) : std::nullopt;
    const auto refused = [&] {
        // A stopped import is no fault of the entry.
        if (!importStopped(playlist))
            logInternalParts({ QStringLiteral("PlaylistHighlight"),
                                 QStringLiteral("Playlist entry not read: ") + dictionary.value("name").toString() },
                importPlace);
        return nullptr;
    };
    std::shared_ptr<PlaylistHighlight> item;
    switch (kind.value_or(PlaylistHighlightItemType::Highlight)) {
    case PlaylistHighlightItemType::Header:
        item = importHeader(dictionary, playlistDocument, document, playlist, updateCount, trustImagePath);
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
    item->importCommonKeys(dictionary, playlistDocument, document);
    item->remoteDispatchEnabled = true;
    return item;
}

namespace {
QColor colorValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QColor)
        return value.value<QColor>();
    if (isStringValue(value)) {
        if (const auto color = fromHex(value.toString()))
            return *color;
    }
    return Qt::black;
}
} // namespace

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importHeader(const QVariantMap& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
    const UpdateCount& updateCount, bool trustImagePath)
{
    const QVariant name = dictionary.value("name");
    if (!isStringValue(name))
        return nullptr;
    int state = 0;
    if (Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::General::restorePlaylistGroupState), false)) {
        if (const auto stored = integerValue(dictionary.value("state")))
            state = int(*stored);
    }
    auto header = initHeader(name.toString(), state, colorValue(dictionary.value("color")), playlist);
    header->remoteDispatchEnabled = false;
    const QVariant children = dictionary.value("children");
    if (children.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& child : children.toList()) {
            if (importStopped(playlist))
                return nullptr;
            if (child.metaType().id() != QMetaType::QVariantMap)
                continue;
            auto item = importJSON(child.toMap(), playlistDocument, document, playlist, updateCount, trustImagePath);
            if (!item)
                continue;
            // Straight into the list: reading is no edit of the document.
            item->m_parent = header;
            header->m_children.push_back(item);
            if (updateCount)
                updateCount();
        }
    }
    header->remoteDispatchEnabled = true;
    return header;
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importImage(const QVariantMap& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist,
    bool trustImagePath)
{
    const QVariant duration = dictionary.value("duration");
    if (!isNumberValue(duration))
        return nullptr;
    const QVariant name = dictionary.value("name");
    const auto identity = uuidValue(dictionary.value("imageUUID"));
    const QString standalonePackage = playlistDocument ? playlistDocument->fileUrl() : QString();
    const QString projectPackage = document ? document->fileUrl() : QString();

    std::optional<QImage> picture;
    if (const QVariant path = dictionary.value("imagePath"); trustImagePath && isStringValue(path)) {
        picture = loadPicture(path.toString());
    } else if (identity && !standalonePackage.isEmpty()) {
        const QDir images(QDir(standalonePackage).filePath("images"));
        const QString file = images.filePath(itemUuidText(*identity) + ".png");
        const QString setAside = images.filePath("deleted/" + itemUuidText(*identity) + ".png");
        if (!QFileInfo::exists(file) && QFileInfo::exists(setAside)) {
            QFile restored(setAside);
            if (!restored.rename(file)) {
                logInternalParts({ QStringLiteral("AngleVideo"), QStringLiteral("Issue restoring image from deleted folder"),
                                     restored.errorString() },
                    importPlace);
            }
        }
        picture = loadPicture(file);
    } else if (identity && !projectPackage.isEmpty()) {
        const QString folder = playlist ? QFileInfo(playlist->filename).fileName() : QString();
        picture = loadPicture(
            QDir(projectPackage).filePath("images/" + folder + "/" + itemUuidText(*identity) + ".png"));
    } else if (const QVariant embedded = dictionary.value("image"); isStringValue(embedded)) {
        picture = imageFromBase64(embedded.toString());
    }
    auto item = initImage(picture, identity, isStringValue(name) ? name.toString() : QStringLiteral("Image"),
        colorValue(dictionary.value("color")), playlist, duration.toDouble());
    item->remoteDispatchEnabled = false;
    item->m_angleLayout = AngleLayout::imageLayout();
    return item;
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importTitleSlide(
    const QVariantMap& dictionary, const std::shared_ptr<Playlist>& playlist)
{
    QString folder;
    if (auto* standalone = playlist ? playlist->playlistDocument() : nullptr; standalone && !standalone->fileUrl().isEmpty())
        folder = QDir(standalone->fileUrl()).filePath("titleSlides");
    else if (auto* project = playlist ? playlist->document() : nullptr; project && !project->fileUrl().isEmpty())
        folder = QDir(project->fileUrl()).filePath("titleSlides");
    const QVariant duration = dictionary.value("duration");
    const QVariant layout = dictionary.value("titleSlideLayout");
    if (!isNumberValue(duration) || layout.metaType().id() != QMetaType::QVariantMap)
        return nullptr;
    const QVariantMap layoutMap = layout.toMap();
    if (!isStringValue(layoutMap.value("name")) || layoutMap.value("config").metaType().id() != QMetaType::QVariantMap
        || layoutMap.value("items").metaType().id() != QMetaType::QVariantList)
        return nullptr;
    const QVariant name = dictionary.value("name");
    const QVariant content = dictionary.value("titleSlideData");
    const PlaylistTitleSlideData data = content.metaType().id() == QMetaType::QVariantMap
        ? PlaylistTitleSlideData::fromDictionary(content.toMap(), folder)
        : PlaylistTitleSlideData {};
    auto item = initTitleSlide(isStringValue(name) ? name.toString() : QStringLiteral("Title slide"), layoutMap, data,
        colorValue(dictionary.value("color")), playlist, duration.toDouble());
    item->remoteDispatchEnabled = false;
    return item;
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::importClip(const QVariantMap& dictionary,
    PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document, const std::shared_ptr<Playlist>& playlist)
{
    const QVariant name = dictionary.value("name");
    const QVariant start = dictionary.value("start");
    const QVariant end = dictionary.value("end");
    if (!isStringValue(name) || !isNumberValue(start) || !isNumberValue(end))
        return nullptr;
    const QVariant commentValue = dictionary.value("comment");
    const std::optional<QString> comment
        = isStringValue(commentValue) ? std::optional<QString>(commentValue.toString()) : std::nullopt;
    const QColor color = colorValue(dictionary.value("color"));
    std::shared_ptr<PlaylistHighlight> item;
    if (playlistDocument) {
        item = initHighlight(name.toString(), color, comment, nullptr, start.toDouble(), end.toDouble(), nullptr,
            playlistDocument, playlist);
        item->remoteDispatchEnabled = false;
        const QVariantMap trim = dictionary.value("trimmed").toMap();
        if (isNumberValue(trim.value("start")) && isNumberValue(trim.value("end")))
            item->trimmed = TrimRange { trim.value("start").toDouble(), trim.value("end").toDouble() };
    } else if (document) {
        item = initHighlight(name.toString(), color, comment, nullptr, start.toDouble(), end.toDouble(), document,
            nullptr, playlist);
        item->remoteDispatchEnabled = false;
    } else {
        return nullptr;
    }

    const QString package = playlistDocument ? playlistDocument->fileUrl() : QString();
    const QString videos = package.isEmpty() ? QString() : QDir(package).filePath("videos");
    bool anglesTaken = false;
    const QVariant storedAngles = dictionary.value("standaloneAngles");
    if (storedAngles.metaType().id() == QMetaType::QVariantList && !package.isEmpty()) {
        anglesTaken = true;
        if (auto angles = Angles::fromDictionaries(anglesInsidePackage(storedAngles.toList()), videos)) {
            item->standaloneAngles = angles;
            if (angles->videoURLs().isEmpty())
                logInternal(QStringLiteral("PlaylistHighlight"), "No video's for highlight " + item->m_name);
            item->m_end = item->m_start + angles->duration();
        }
    }
    const QVariant file = dictionary.value("standaloneFile");
    if (!anglesTaken && isStringValue(file) && !package.isEmpty() && !item->standaloneAngles) {
        anglesTaken = true;
        auto angles = Angles::create(true);
        auto angle = Angle::create(videos, QStringLiteral("Angle 1"), QUuid::createUuid(), {}, 0);
        angles->append(angle);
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

    for (const QVariant& each : dictionary.value("events").toList()) {
        if (each.metaType().id() != QMetaType::QVariantMap)
            continue;
        const QVariantMap event = each.toMap();
        const QVariant eventName = event.value("name");
        if (!isStringValue(eventName))
            continue;
        const QVariant time = event.value("time");
        if (isNumberValue(time))
            item->addEventAtTime(eventName.toString(), time.toDouble());
        else
            item->addEventNamed(eventName.toString());
    }

    if (const auto layout = uuidValue(dictionary.value("angleLayout"))) {
        std::shared_ptr<AngleLayout> found;
        if (item->standaloneAngles && item->standaloneAngles->layouts())
            found = item->standaloneAngles->layouts()->layout(*layout);
        else if (document && document->angleLayouts())
            found = document->angleLayouts()->layout(*layout);
        if (found)
            item->m_angleLayout = found;
    }
    if (!item->m_angleLayout)
        item->m_angleLayout = item->angleLayouts()->firstLayout();

    const auto sport = sportDetectorTypeFromRawValue(dictionary.value("detectedSport").toString());
    const auto version = integerValue(dictionary.value("detectedSportVersion"));
    const QVariant confidence = dictionary.value("detectedSportConfidence");
    if (isStringValue(dictionary.value("detectedSport")) && sport && *sport != SportDetectorType::Default && version
        && *version >= 1 && isNumberValue(confidence)) {
        item->detectedSport = *sport;
        item->detectedSportVersion = int(*version);
        item->detectedSportConfidence = confidence.toDouble();
    } else if (!item->playlistDocument() && document && document->detectedSport() != SportDetectorType::Default) {
        // A stand-alone item would run the sport detector here; it has none yet.
        item->detectedSport = document->detectedSport();
        item->detectedSportVersion = document->detectedSportVersion();
        item->detectedSportConfidence = document->detectedSportConfidence();
    }
    return item;
}

void PlaylistHighlight::importCommonKeys(
    const QVariantMap& dictionary, PlaylistDocumentHost* playlistDocument, PlaylistProjectHost* document)
{
    const auto boolOr = [&](const char* key, bool fallback) {
        const QVariant value = dictionary.value(QString::fromLatin1(key));
        return value.metaType().id() == QMetaType::Bool ? value.toBool() : fallback;
    };
    presentationEnabled = boolOr("presentationEnabled", true);
    const QVariant speed = dictionary.value("presentationSpeed");
    presentationSpeed = isNumberValue(speed) ? speed.toFloat() : 1.0f;
    presentationPauseAfterHighlight = boolOr("presentationPauseAfterHighlight", false);
    important = boolOr("important", false);
    if (const auto mode = integerValue(dictionary.value("presentationPlaybackMode"))) {
        if (const auto known = playlistHighlightPlaybackModeFromRaw(*mode))
            presentationPlaybackMode = *known;
    }

    const QVariant drawings = dictionary.value("animatedDrawingInAngle");
    if (drawings.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap table = drawings.toMap();
        for (auto entry = table.begin(); entry != table.end(); ++entry) {
            const auto stored = uuidValue(entry.key());
            if (!stored || entry.value().metaType().id() != QMetaType::QVariantList)
                continue;
            const QUuid key = layoutKeyFor(type, *stored);
            if (!m_animatedDrawingInAngle)
                m_animatedDrawingInAngle.emplace();
            if (auto drawing = AnimatedDrawing::fromDictionaries(entry.value().toList()))
                (*m_animatedDrawingInAngle)[key] = drawing;
            else
                m_animatedDrawingInAngle->erase(key);
        }
    } else if (const QVariant single = dictionary.value("animatedDrawing");
               single.metaType().id() == QMetaType::QVariantList && m_angleLayout) {
        if (auto drawing = AnimatedDrawing::fromDictionaries(single.toList()))
            m_animatedDrawingInAngle = AnimatedDrawingInAngle { { m_angleLayout->uuid, drawing } };
    }

    QString package;
    if (playlistDocument && !playlistDocument->fileUrl().isEmpty())
        package = playlistDocument->fileUrl();
    else if (document && !document->fileUrl().isEmpty())
        package = document->fileUrl();
    const auto readFrames = [&](const QVariantList& entries) {
        StillFrameList frames;
        for (const QVariant& entry : entries) {
            if (entry.metaType().id() != QMetaType::QVariantMap)
                continue;
            auto frame = StillFrameTimeRange::fromDictionary(entry.toMap(), QUrl());
            if (!frame)
                continue;
            frame->url = frame->uuid && !package.isEmpty()
                ? QUrl::fromLocalFile(QDir(package).filePath("stillFrames/" + itemUuidText(*frame->uuid)))
                : QUrl();
            frames.push_back(frame);
        }
        std::stable_sort(frames.begin(), frames.end(),
            [](const auto& a, const auto& b) { return MediaTime::compare(a->start, b->start) < 0; });
        return frames;
    };
    const QVariant stillFrames = dictionary.value("stillFramesInAngle");
    if (stillFrames.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap table = stillFrames.toMap();
        for (auto entry = table.begin(); entry != table.end(); ++entry) {
            const auto stored = uuidValue(entry.key());
            if (!stored || entry.value().metaType().id() != QMetaType::QVariantList)
                continue;
            m_stillFramesInAngle[layoutKeyFor(type, *stored)] = readFrames(entry.value().toList());
        }
    } else if (const QVariant single = dictionary.value("stillFrames");
               single.metaType().id() == QMetaType::QVariantList && m_angleLayout) {
        m_stillFramesInAngle[m_angleLayout->uuid] = readFrames(single.toList());
    }
}

std::shared_ptr<PlaylistHighlight> PlaylistHighlight::duplicate(bool copyStillFrameFiles) const
{
    auto list = playlist();
    auto* standalone = playlistDocument();
    auto* project = document();
    if (!list || (!standalone && !project))
        return nullptr;
    auto copy = importJSON(dictionary(false, false), standalone, project, list);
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
    if (!source.isEmpty() && !target.isEmpty())
        copy->copyStillFrames(source, target);
    return copy;
}
