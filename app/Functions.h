#pragma once

#include "platform/AlertStyle.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QWidget;
class SkinnedAlert;

// The application-wide toolbox: alerts and questions, input alerts, the progress sheet, the scratch
// folders, free file names, random strings, time text and main-menu look-up. No state is kept.
//
// Where an alert takes a window, a null window makes it modal and otherwise a sheet (a window-modal
// alert) on that window. Modal alerts return the answer of ModalResponse; sheets hand it to their
// completion on the main thread. The alerts, menus and input alerts live in app/ui/FunctionsAlerts.cpp;
// the folder, file and text helpers in app/Functions.cpp need no widgets.
class Functions {
public:
    // Alerts and questions: callable from any thread. A modal alert asked from another thread runs on
    // the main thread while the caller waits; a sheet is built later on the main thread.

    // `width` widens the alert to at least that many pixels.
    static int runModalAlert(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        std::optional<int> width = std::nullopt);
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

    // Input alerts: values reach the completion only when the first button was chosen, absent values
    // otherwise. Without a window they run modally and must be called on the main thread.

    // With `keepFirstButton` false and an `action`, the first button calls the action and leaves the
    // alert open; only the other buttons end it.
    static void askTextFields(const QString& message, const QString& text, bool multiline,
        const QStringList& buttonTitles, bool keepFirstButton, std::function<void(SkinnedAlert& alert)> action,
        QWidget* window, std::function<void(std::optional<QString> text)> completion);
    static void askTextOkCancel(const QString& message, const QString& text, bool multiline, QWidget* window,
        std::function<void(std::optional<QString> text)> completion);
    // A name and a colour together.
    static void askText(const QString& message, const QString& text, const QColor& color, QWidget* window,
        std::function<void(std::optional<QString> text, std::optional<QColor> color)> completion);
    static void askColor(const QString& message, const QColor& color, QWidget* window,
        std::function<void(std::optional<QColor> color)> completion);
    static void askFloat(const QString& message, float value, QWidget* window,
        std::function<void(std::optional<float> value)> completion);

    // Builders (main thread): the caller runs the alert, modally or as a sheet, and reads its accessory.
    static std::unique_ptr<SkinnedAlert> askNumbers(
        const QString& message, const QString& label1, const QString& label2, float value1, float value2);
    // Completion for the sheet form of askNumbers: both values, or two absent values unless the first
    // button was chosen.
    static std::function<void(int answer)> askNumbersCompletion(SkinnedAlert* alert,
        std::function<void(std::optional<double> value1, std::optional<double> value2)> completion);
    static std::unique_ptr<SkinnedAlert> makeOkCancelAlert(const QString& message, const QStringList& itemTitles);

    // Begins a sheet with a busy bar and "Cancel" on `window` (main thread). The completion receives the
    // answer when the sheet ends, by "Cancel" or by SkinnedAlert::endSheet(window).
    static void showProgressAlert(const QString& message, QWidget* window, std::function<void(int answer)> completion);

    // Folders and files. Folders are created with their parents when missing; failures are ignored.
    static QString temporaryItemsURL(const QString& subFolder = {});
    static QString cacheItemsURL();
    // Later on the main thread: removes both folders, then calls `callback`.
    static void clean(std::function<void()> callback);
    // A path in `folder` where nothing exists yet: the name itself, else "base-N.ext" for N up to
    // `highestNumber`, else the same with a random four-character suffix.
    static QString uniqueFileURL(const QString& folder, const QString& fileName, int highestNumber = 99);

    // Text.
    static constexpr const char* randomAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Characters drawn uniformly from a non-empty alphabet with a cryptographically strong source.
    static QString randomString(int length, const QString& alphabet = QString::fromLatin1(randomAlphabet));
    // "hh:mm:ss.mmm", "-" in front of negative times, "00:00:00.000" for values that are not finite.
    static QString timeString(float seconds);

    // Menus: the first action carrying `tag` (its "tag" property) in the main menu bar, searched four
    // levels deep. The main menu bar is that of the active main window, else of the first one.
    static constexpr const char* menuItemTagProperty = "tag";
    static QAction* menuItem(int tag);
    // From any thread; nothing happens when no item carries the tag.
    static void setMenuItemTitle(int tag, const QString& title);
};
