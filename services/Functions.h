#pragma once

#include "platform/AlertStyle.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The application-wide toolbox: alerts and questions, the scratch folders, free file names, random
// strings and time text. No state is kept.
//
// The alerts go through the installed Alerts (the windows' layer puts up skinned alerts); where an
// alert takes a window, a null window makes it modal and otherwise a sheet (a window-modal alert) on
// that window. Modal alerts return the answer of ModalResponse; sheets hand it to their completion on the
// main thread. With no Alerts installed every alert is logged and ends without a button (ModalResponse::stop):
// questions count as not agreed to, input alerts as cancelled. The input alerts with accessories
// of their own, the progress sheet and the main-menu look-up are SkinnedAlerts' (app/ui).
class Functions {
public:
    // Alerts and questions: callable from any thread. A modal alert asked from another thread runs on
    // the main thread while the caller waits; a sheet is built later on the main thread.

    // `width` widens the alert to at least that many pixels.
    static int runModalAlert(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        std::optional<int> width = std::nullopt);
    // Return answers `defaultButton` (0 is the first button) in place of the first.
    static int runModalAlertWithDefault(
        const QString& message, const QStringList& buttonTitles, AlertStyle style, int defaultButton);
    // A modal question with `image` scaled to `size` below the message.
    static int runModalAlertWithImage(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        const QImage& image, const QSize& size);
    static void showMessage(
        const QString& message, AlertStyle style, QWidget* window = nullptr, std::function<void()> completion = {});
    // True when "Yes" was chosen.
    static bool confirm(const QString& message);
    static void confirmAsync(const QString& message, QWidget* window, std::function<void(bool yes)> completion);
    static void showAlertWithButtons(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        QWidget* window, std::function<void(int answer)> completion = {});
    // The completion receives true when the first button was chosen.
    static void showAlertAsync(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        QWidget* window, std::function<void(bool firstButton)> completion);
    // The text reaches the completion only when "Ok" was chosen, an absent text otherwise. Without a
    // window it runs modally and must be called on the main thread.
    static void askTextOkCancel(const QString& message, const QString& text, bool multiline, QWidget* window,
        std::function<void(std::optional<QString> text)> completion);
    // A name and a colour; both absent unless "Ok" was chosen. Without a window it runs modally.
    static void askTextAndColor(const QString& message, const QString& text, const QColor& color, QWidget* window,
        std::function<void(std::optional<QString> text, std::optional<QColor> color)> completion);

    // Folders and files. Folders are created with their parents when missing, for the user only; empty when they
    // cannot be made so. The temporary items are this run's own folder in the user's private scratch folder, the
    // cache items a folder of the user's cache; never the shared temporary folder.
    static QString temporaryItemsURL(const QString& subFolder = {});
    static QString cacheItemsURL();
    // Later on the main thread: removes both folders, then calls `callback`.
    static void clean(std::function<void()> callback);
    // A path in `folder` where nothing exists yet: the name itself, else "base-N.ext" for N up to
    // `highestNumber`, else the same with a random four-character suffix.
    static QString uniqueFileURL(const QString& folder, const QString& fileName, int highestNumber = 99);
    // Where save panels propose new documents: the user's documents folder, or the home folder without one.
    static QString userDocumentsFolder();

    // Text.
    static constexpr const char* randomAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Characters drawn uniformly from a non-empty alphabet with a cryptographically strong source.
    static QString randomString(int length, const QString& alphabet = QString::fromLatin1(randomAlphabet));
    // "hh:mm:ss.mmm" to the nearest millisecond, "-" in front of negative times, "00:00:00.000" for values that are
    // not finite.
    static QString timeString(double seconds);

    // The property of a main-menu action that holds its tag (SkinnedAlerts::menuItem finds actions by it).
    static constexpr const char* menuItemTagProperty = "tag";
};
