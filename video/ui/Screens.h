#pragma once

#include <QList>
#include <QString>

#include <optional>

class QScreen;
class QWidget;

// The screen the video goes full screen on, kept in the setting "selectedScreenForFullscreen" as the screen's
// number: its place in the system's list of screens, as text (empty: no choice). A stored number whose screen
// is not connected now chooses nothing; the setting keeps it, so that the screen is used again when it comes back.
// Main thread only.
class Screens {
public:
    Screens() = delete;

    static QList<QScreen*> available();
    // The chosen screen; none without a choice or when it is not connected.
    static QScreen* selected();
    // Stores the screen's number, or the empty text for none (also for a screen that is not connected).
    static void setSelected(QScreen* screen);
    // The number text of `screen`; none for a screen that is not connected.
    static std::optional<QString> screenNumber(const QScreen* screen);
    // The connected screen whose number is `number`; none when none is.
    static QScreen* screenWithNumber(const QString& number);
    // The chosen screen, else `window`'s own (the primary screen without a window).
    static QScreen* selectedScreenForFullscreen(const QWidget* window);
    // A choice is stored whose screen is not connected now.
    static bool selectedIsMissing();
};
