#pragma once

#include "platform/KeyedCoding.h"
#include "platform/KeyedUnarchiver.h"
#include "remote/RemoteEvent.h"
#include "remote/RemoteHighlight.h"
#include "remote/RemotePlaylistHighlight.h"

#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class KeyedArchiver;

// The archived forms of the link's records. Decoding never refuses a record: a missing or mistyped value takes its
// default (empty name, black, 0 s, no comment, no events, a fresh identity), so a record read from a peer must
// still pass the model's own checks before it is used.

class ArchivedRemoteEvent final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.RemoteEvent";

    explicit ArchivedRemoteEvent(RemoteEvent event)
        : m_event(std::move(event))
    {
    }
    const RemoteEvent& event() const { return m_event; }

    static std::shared_ptr<ArchivedRemoteEvent> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    RemoteEvent m_event;
};

class ArchivedRemoteHighlight : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.RemoteHighlight";

    // Keeps the smaller time as start.
    explicit ArchivedRemoteHighlight(RemoteHighlight highlight);
    const RemoteHighlight& highlight() const { return m_highlight; }

    static std::shared_ptr<ArchivedRemoteHighlight> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // A record as a value of a message dictionary, and back: nothing when the value holds no highlight record
    // (a playlist record is one, its own fields dropped).
    static QVariant toVariant(const RemoteHighlight& highlight);
    static QVariant toVariant(const std::vector<RemoteHighlight>& highlights);
    static std::optional<RemoteHighlight> fromVariant(const QVariant& value);
    // The highlight records of an array, in order; values of other kinds are left out.
    static std::vector<RemoteHighlight> listFromVariant(const QVariant& value);

protected:
    static RemoteHighlight decodeHighlightFields(KeyedUnarchiver& coder);

private:
    RemoteHighlight m_highlight;
};

class ArchivedRemotePlaylistHighlight final : public ArchivedRemoteHighlight {
public:
    static constexpr const char* archivedClassName = "Quorlane.RemotePlaylistHighlight";

    explicit ArchivedRemotePlaylistHighlight(const RemotePlaylistHighlight& item);
    RemotePlaylistHighlight item() const;

    static std::shared_ptr<ArchivedRemotePlaylistHighlight> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    QStringList keyedClassHierarchy() const override;
    void encodeWithCoder(KeyedArchiver& coder) const override;

    static QVariant toVariant(const RemotePlaylistHighlight& item);
    static std::optional<RemotePlaylistHighlight> fromVariant(const QVariant& value);

private:
    QUuid m_uuid;
    std::int64_t m_type = 0;
    std::optional<QUuid> m_parent;
};

// Registers the three records and the legacy records' archived names with the keyed archive; once per process,
// at start-up, and again harmlessly by every reader of the link.
void registerRemoteRecordClasses();

// What a reader of the link may instantiate: dictionaries, arrays, strings, numbers, dates, data, UUIDs, the
// link's records and the scheme's variables.
const KeyedUnarchiver::ClassNames& remoteLinkClasses();

// The values of records and payloads by their type: a number of any kind, a text, a UUID object; nothing for a
// value of another type.
std::optional<double> recordNumber(const QVariant& value);
std::optional<QString> recordText(const QVariant& value);
std::optional<QUuid> recordUuid(const QVariant& value);

// The sRGB components of a colour as the records write them; 0, 0, 0 for a colour without an sRGB form.
void remoteColorComponents(const QColor& color, double& red, double& green, double& blue);
// "colorRed", "colorGreen" and "colorBlue" as number objects, and an event's "name" and "time"; both kinds of record
// write them so.
void encodeRemoteColor(KeyedArchiver& coder, const QColor& color);
void encodeRemoteEvent(KeyedArchiver& coder, const RemoteEvent& event);
// The colour of three numbers of a record; black unless all three are numbers.
QColor remoteColorFromComponents(const QVariant& red, const QVariant& green, const QVariant& blue);
