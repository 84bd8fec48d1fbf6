/*
 * Turns the stored text into a connected screen and a screen back into text. The preferences and
 * the system's screen list are read anew on each call, so a plugged or unplugged screen counts at
 * once. The lookups build on each other: selected passes the text from storedNumber to
 * screenWithNumber, and selectedScreenForFullscreen falls back when that gives nothing.
 */
#include "video/ui/Screens.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QString storedNumber()
{
    const QVariant stored
        = Preferences::get(QString::fromLatin1(PreferenceIdentifier::Playback::selectedScreenForFullscreen), QVariant());
    // A value of another type, such as the integer 1, counts as no choice.
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

} // namespace

QList<QScreen*> Screens::available()
{
    return QGuiApplication::screens();
}

std::optional<QString> Screens::screenNumber(const QScreen* screen)
{
    const qsizetype index = available().indexOf(const_cast<QScreen*>(screen));
    if (!screen || index < 0)
        return std::nullopt;
    return QString::number(index);
}

QScreen* Screens::screenWithNumber(const QString& number)
{
    bool ok = false;
    const int index = number.toInt(&ok);
    const QList<QScreen*> screens = available();
    // With two screens "1" gives the second; "2", "-1" and "abc" give none.
    return ok && index >= 0 && index < screens.size() ? screens[index] : nullptr;
}

QScreen* Screens::selected()
{
    const QString number = storedNumber();
    return number.isEmpty() ? nullptr : screenWithNumber(number);
}

void Screens::setSelected(QScreen* screen)
{
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::selectedScreenForFullscreen),
        screenNumber(screen).value_or(QString()));
}

bool Screens::selectedIsMissing()
{
    return !storedNumber().isEmpty() && !selected();
}

QScreen* Screens::selectedScreenForFullscreen(const QWidget* window)
{
    if (QScreen* chosen = selected())
        return chosen;
    if (window && window->screen())
        return window->screen();
    return QGuiApplication::primaryScreen();
}
