/*
 * Finds out from a movie file's box structure whether its first video track refers to data outside
 * the file. readMovieBox() steps over the top-level boxes and loads the "moov" box alone, so the
 * media data is never read into memory. firstVideoTrackHasExternalData() then walks the tracks in
 * that buffer and follows mdia, minf, dinf and dref with child(). Both walks rely on a box's size
 * being checked against its surroundings before they step past it.
 */
#include "media/MovieDataReferences.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <optional>

namespace {

// Bounds what is read of a file's header box; real ones are a few megabytes at most.
constexpr qint64 largestMovieBox = qint64(256) << 20;

// A position, not a copy of the content: both offsets count from the start of the buffer passed to
// boxAt(), and `end` is one past the last byte.
struct Box {
    QByteArray type;
    qint64 contentStart = 0;
    qint64 end = 0;
};

quint32 bigEndian32(const char* bytes)
{
    // Read as unsigned, since a plain char of 0x80 or more could be negative and spread its sign
    // over the higher bits.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

// The box beginning at `offset` inside `data` (up to `limit`); nothing when it is malformed.
std::optional<Box> boxAt(const QByteArray& data, qint64 offset, qint64 limit)
{
    if (offset + 8 > limit)
        return std::nullopt;
    // The size counts the header too. 1 means that a 64-bit size follows the type, and 0 that the
    // box runs to the limit.
    quint64 size = bigEndian32(data.constData() + offset);
    Box box;
    box.type = data.mid(offset + 4, 4);
    box.contentStart = offset + 8;
    if (size == 1) {
        if (offset + 16 > limit)
            return std::nullopt;
        size = (quint64(bigEndian32(data.constData() + offset + 8)) << 32) | bigEndian32(data.constData() + offset + 12);
        box.contentStart = offset + 16;
    } else if (size == 0) {
        size = quint64(limit - offset);
    }
    // The lower bound makes every box at least as long as its header, so a loop stepping to `end`
    // always advances. The upper bound keeps `end` within the limit and makes the cast below fit.
    if (size < quint64(box.contentStart - offset) || size > quint64(limit - offset))
        return std::nullopt;
    box.end = offset + qint64(size);
    return box;
}

std::optional<Box> child(const QByteArray& data, const Box& parent, const char* type)
{
    // Looks at direct children only and takes the first of the type; each child is bounded by its
    // parent's end.
    for (qint64 offset = parent.contentStart; offset < parent.end;) {
        auto box = boxAt(data, offset, parent.end);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        offset = box->end;
    }
    return std::nullopt;
}

// The movie header box, read whole; at the start (streaming layout) or after the media data.
std::optional<QByteArray> readMovieBox(QFile& file)
{
    const qint64 fileSize = file.size();
    for (qint64 offset = 0; offset + 8 <= fileSize;) {
        if (!file.seek(offset))
            return std::nullopt;
        // 16 bytes cover the header with a 64-bit size; close to the end of the file fewer may
        // come, and 8 do for a short header.
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            return std::nullopt;
        quint64 size = bigEndian32(header.constData());
        qint64 headerSize = 8;
        if (size == 1) {
            if (header.size() < 16)
                return std::nullopt;
            size = (quint64(bigEndian32(header.constData() + 8)) << 32) | bigEndian32(header.constData() + 12);
            headerSize = 16;
        } else if (size == 0) {
            size = quint64(fileSize - offset);
        }
        if (size < quint64(headerSize) || size > quint64(fileSize - offset))
            return std::nullopt;
        if (header.mid(4, 4) == "moov") {
            // The size comes from the file, so it is capped before that much memory is asked for.
            // Seeking back makes the buffer begin with the box's own header.
            if (qint64(size) > largestMovieBox || !file.seek(offset))
                return std::nullopt;
            QByteArray movie = file.read(qint64(size));
            if (movie.size() != qint64(size))
                return std::nullopt;
            return movie;
        }
        offset += qint64(size);
    }
    // Empty bytes mean a well-formed file without a movie box, as against nullopt for one that
    // cannot be followed.
    return QByteArray();
}

} // namespace

Expected<bool, MediaError> firstVideoTrackHasExternalData(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return MediaError(MediaErrorCode::FileNotFound, path);
    if (!file.open(QIODevice::ReadOnly))
        return MediaError(MediaErrorCode::UnreadableFile, path, file.errorString());
    const auto movie = readMovieBox(file);
    if (!movie)
        return MediaError(MediaErrorCode::UnreadableFile, path, QStringLiteral("malformed boxes"));
    if (movie->isEmpty())
        return false;
    // The buffer holds the box header, so the box is parsed again at offset 0. A size of 0 still
    // works, as the limit is now the buffer's length.
    const auto root = boxAt(*movie, 0, movie->size());
    if (!root)
        return MediaError(MediaErrorCode::UnreadableFile, path, QStringLiteral("malformed movie box"));
    for (qint64 offset = root->contentStart; offset < root->end;) {
        const auto track = boxAt(*movie, offset, root->end);
        if (!track)
            return MediaError(MediaErrorCode::UnreadableFile, path, QStringLiteral("malformed track box"));
        // Moved on before the tests below, so that each `continue` goes to the next box.
        offset = track->end;
        if (track->type != "trak")
            continue;
        const auto media = child(*movie, *track, "mdia");
        const auto handler = media ? child(*movie, *media, "hdlr") : std::nullopt;
        // Full box: version and flags, pre-defined, then the handler type.
        if (!handler || handler->contentStart + 12 > handler->end
            || movie->mid(handler->contentStart + 8, 4) != "vide")
            continue;
        // `media` is set here, as no handler could have been found without it.
        const auto information = child(*movie, *media, "minf");
        const auto dataInformation = information ? child(*movie, *information, "dinf") : std::nullopt;
        const auto references = dataInformation ? child(*movie, *dataInformation, "dref") : std::nullopt;
        if (!references)
            return false;
        // Version and flags, entry count, then the entries as boxes whose flag 1 means "in this file".
        for (qint64 entryOffset = references->contentStart + 8; entryOffset < references->end;) {
            const auto entry = boxAt(*movie, entryOffset, references->end);
            if (!entry || entry->contentStart + 4 > entry->end)
                return MediaError(MediaErrorCode::UnreadableFile, path, QStringLiteral("malformed data reference"));
            // The first byte is the version and the other three are the flags: 00 00 00 01 gives
            // 1, data in this file. One entry without that bit settles the answer.
            const quint32 flags = bigEndian32(movie->constData() + entry->contentStart) & 0xFFFFFF;
            if (!(flags & 1))
                return true;
            entryOffset = entry->end;
        }
        // The first video track decides; later tracks are not looked at.
        return false;
    }
    return false;
}
