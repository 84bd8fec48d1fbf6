/*
 * Writes highlights and events in the form older peers read, and converts dictionary colours to
 * hexadecimal text and back. Colour parts and events go through the same helpers as the current
 * records, so a change to those helpers alters both forms. What differs for a highlight is that
 * its times are encoded as objects.
 */
#include "remote/RemoteHighlightOld.h"

#include "platform/KeyedArchiver.h"
#include "remote/RemoteRecordCoding.h"
#include "services/ColorExtensions.h"

#include <cmath>

void RemoteEventOld::encodeWithCoder(KeyedArchiver& coder) const
{
    encodeRemoteEvent(coder, m_event);
}

RemoteHighlightOld::RemoteHighlightOld(const RemoteHighlight& highlight)
    : m_highlight(highlight)
{
}

void RemoteHighlightOld::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("name"), m_highlight.name);
    encodeRemoteColor(coder, m_highlight.color);
    coder.encodeObject(QStringLiteral("start"), QVariant(m_highlight.start));
    coder.encodeObject(QStringLiteral("end"), QVariant(m_highlight.end));
    // Without a comment the key is left out, which keeps no comment apart from an empty one.
    if (m_highlight.comment)
        coder.encode(QStringLiteral("comment"), *m_highlight.comment);
    QVariantList events;
    events.reserve(static_cast<qsizetype>(m_highlight.events.size()));
    for (const RemoteEvent& event : m_highlight.events)
        events.append(KeyedCoding::toVariant(std::make_shared<RemoteEventOld>(event)));
    coder.encode(QStringLiteral("events"), events);
}

QVariantMap RemoteHighlightOld::dictionaryWithHexColor(const QVariantMap& dictionary)
{
    QVariantMap copy = dictionary;
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        // Looks at top-level values only; a colour inside a nested map or list stays as it is.
        if (it.value().typeId() != QMetaType::QColor)
            continue;
        double red = 0, green = 0, blue = 0;
        remoteColorComponents(it.value().value<QColor>(), red, green, blue);
        // Rounds to the nearest step: 0.2 * 255 = 51, written as "33". The unsigned long result
        // matches the %lX conversions.
        const auto byte = [](double component) { return static_cast<unsigned long>(std::lround(component * 255)); };
        it.value() = QString::asprintf("%02lX%02lX%02lX", byte(red), byte(green), byte(blue));
    }
    return copy;
}

QVariantMap RemoteHighlightOld::dictionaryWithColor(const QVariantMap& dictionary)
{
    QVariantMap copy = dictionary;
    const auto entry = copy.find(QStringLiteral("color"));
    if (entry != copy.end() && entry.value().typeId() == QMetaType::QString) {
        // Text that gives no colour stays in the copy as text.
        if (const auto color = fromHex(entry.value().toString()))
            entry.value() = *color;
    }
    return copy;
}
