/*
 * Reads the overlay preferences into one value, which then decides which events are shown. read()
 * takes the switches first and returns as soon as the remaining values would not be used, so the
 * members it skips keep their defaults. The text size does not belong to that value: two static
 * functions read its title and compute it from the width.
 */
#include "export/OverlaySettings.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <algorithm>

namespace {

using OverlayKeys = PreferenceIdentifier::Overlay;

// Checks the result as well, because a read may give an invalid QColor instead of the fallback.
QColor overlayColor(const char* key, const QColor& fallback)
{
    const QColor color = Preferences::getColor(QString::fromLatin1(key), fallback);
    return color.isValid() ? color : fallback;
}

} // namespace

OverlaySettings OverlaySettings::read()
{
    OverlaySettings settings;
    settings.commentEnabled = Preferences::getBool(OverlayKeys::Comment::overlayCommentEnabled, false);
    settings.eventsEnabled = Preferences::getBool(OverlayKeys::Event::overlayEventEnabled, false);
    settings.titleEnabled = Preferences::getBool(OverlayKeys::Highlight::overlayHighlightEnabled, false);
    if (!settings.anyEnabled())
        return settings;
    settings.commentBackgroundColor = overlayColor(OverlayKeys::Comment::overlayCommentBackgroundColor, Qt::black);
    settings.commentTextColor = overlayColor(OverlayKeys::Comment::overlayCommentTextColor, Qt::white);
    settings.eventBackgroundColor = overlayColor(OverlayKeys::Event::overlayEventBackgroundColor, Qt::black);
    settings.eventTextColor = overlayColor(OverlayKeys::Event::overlayEventTextColor, Qt::white);
    settings.titleBackgroundColor = overlayColor(OverlayKeys::Highlight::overlayHighlightBackgroundColor, Qt::black);
    settings.titleTextColor = overlayColor(OverlayKeys::Highlight::overlayHighlightTextColor, Qt::white);
    if (!settings.eventsEnabled)
        return settings;
    // The number is mapped rather than cast, so a stored 7 becomes `all` and not a value without
    // an enumerator.
    const qint64 when = Preferences::getInt(OverlayKeys::Event::overlayShowEventsWhen, 0);
    settings.eventsShown = when == 1 ? EventsShown::onlyListed
        : when == 2                  ? EventsShown::allButListed
                                     : EventsShown::all;
    const QVariant list
        = Preferences::get(QString::fromLatin1(OverlayKeys::Event::overlayShowEventsList), QVariantList());
    // Entries that are not strings are skipped one by one; the others still count.
    if (list.canConvert<QVariantList>()) {
        for (const QVariant& name : list.toList())
            if (name.typeId() == QMetaType::QString)
                settings.eventsList.append(name.toString());
    }
    return settings;
}

QStringList OverlaySettings::shownEventNames(const QStringList& names) const
{
    if (eventsShown == EventsShown::all)
        return names;
    QStringList shown;
    // One comparison serves both modes. With the names A, B, C and a list of B, onlyListed keeps B
    // and allButListed keeps A and C.
    const bool keepListed = eventsShown == EventsShown::onlyListed;
    for (const QString& name : names)
        if (eventsList.contains(name) == keepListed)
            shown.append(name);
    return shown;
}

double OverlaySettings::fontSize(const QString& sizeTitle, double renderWidth)
{
    double divisor = 50;
    if (sizeTitle == QLatin1String("Small"))
        divisor = 70;
    else if (sizeTitle == QLatin1String("Large"))
        divisor = 30;
    // "Medium" gives 38.4 at a width of 1920; at 320 it would give 6.4, which is raised to 8.
    return std::max(8.0, renderWidth / divisor);
}

QString OverlaySettings::fontSizeTitle()
{
    const QVariant title
        = Preferences::get(QString::fromLatin1(OverlayKeys::overlayFontSize), QStringLiteral("Medium"));
    // The type check keeps toString() from turning a stored number into a title.
    return title.typeId() == QMetaType::QString ? title.toString() : QStringLiteral("Medium");
}
