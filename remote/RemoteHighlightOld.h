#pragma once

#include "platform/KeyedCoding.h"
#include "remote/RemoteHighlight.h"

#include <QVariantMap>

#include <memory>
#include <vector>

// The records that peers of build 2999 and lower read: every value an object, times as number objects. They are
// archived under the current records' names, so such a peer finds the classes it knows; reading either form goes
// through the current records.
class RemoteEventOld final : public KeyedCoding {
public:
    static constexpr const char* className = "Quorlane.RemoteEventOld";

    explicit RemoteEventOld(RemoteEvent event)
        : m_event(std::move(event))
    {
    }
    const RemoteEvent& event() const { return m_event; }

    QString keyedClassName() const override { return QString::fromLatin1(className); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    RemoteEvent m_event;
};

class RemoteHighlightOld final : public KeyedCoding {
public:
    static constexpr const char* className = "Quorlane.RemoteHighlightOld";

    // Name, colour, times, comment and one legacy event per event, in order.
    explicit RemoteHighlightOld(const RemoteHighlight& highlight);
    const RemoteHighlight& highlight() const { return m_highlight; }

    QString keyedClassName() const override { return QString::fromLatin1(className); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    // Copies of `dictionary` with every colour value as "RRGGBB" text (alpha dropped; "000000" for a colour
    // without an sRGB form), and with a "color" text that is valid hexadecimal as a colour again.
    static QVariantMap dictionaryWithHexColor(const QVariantMap& dictionary);
    static QVariantMap dictionaryWithColor(const QVariantMap& dictionary);

private:
    RemoteHighlight m_highlight;
};
