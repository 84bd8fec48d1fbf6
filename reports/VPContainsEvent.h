#pragma once

#include "reports/VP.h"

#include <QString>
#include <QVariantMap>

// The "ContainsEvent" and "ContainsTimedEvent" blocks: the highlights of the input (the data source's inside the
// report window when the input has chosen none) holding an untimed, respectively timed, event of the name; the
// no-event name keeps those without such events, the empty name keeps all. The timed kind lists a highlight once per
// matching timed event. The output names the event and leaves counting to the end point.
class VPContainsEvent : public VP {
public:
    // Nothing without an input or without a text "name".
    static std::unique_ptr<VPContainsEvent> make(std::shared_ptr<VPData> record, const QVariantMap& params, bool timed);
    std::shared_ptr<VPData> evaluate() override;

    // The first entry of the canvas's event lists, which a block stores as its name.
    static QString noEventName();
    // The stored name means "no event": the English text or the current language's, so a report made in another
    // language does not take it for an event's name.
    static bool isNoEvent(const QString& name);

    QString eventName;
    bool timed = false;
};
