#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

// The overlay preferences that an export lays its text boxes out with, read once per layer tree. A setting that
// cannot be read counts as its row's fallback: a switch as off, a colour as its default, the event mode as 0 (all
// events) and the event list as empty.
struct OverlaySettings {
    // "overlayShowEventsWhen"; any other stored number shows every event.
    enum class EventsShown { all = 0, onlyListed = 1, allButListed = 2 };

    bool commentEnabled = false;
    bool eventsEnabled = false;
    bool titleEnabled = false;
    QColor commentBackgroundColor = Qt::black;
    QColor commentTextColor = Qt::white;
    QColor eventBackgroundColor = Qt::black;
    QColor eventTextColor = Qt::white;
    QColor titleBackgroundColor = Qt::black;
    QColor titleTextColor = Qt::white;
    EventsShown eventsShown = EventsShown::all;
    QStringList eventsList;

    bool anyEnabled() const { return commentEnabled || eventsEnabled || titleEnabled; }
    // The switches; the colours only when a switch is on, the event filter only when the events box is.
    static OverlaySettings read();
    // The names the events box shows, in their order.
    QStringList shownEventNames(const QStringList& names) const;

    // The text size of an export `renderWidth` wide for a "overlayFontSize" title: "Small" W / 70, "Large" W / 30,
    // anything else W / 50; never below 8.
    static double fontSize(const QString& sizeTitle, double renderWidth);
    // The stored title, "Medium" when it cannot be read.
    static QString fontSizeTitle();
};
