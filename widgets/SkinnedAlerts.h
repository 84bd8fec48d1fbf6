#pragma once

#include "platform/Alerts.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QWidget;
class SkinnedAlert;

// The alerts of the application as skinned alert windows: the implementation of Alerts that start-up
// installs, and the input alerts with accessories, the progress sheet and the main-menu look-up that
// only windows use.
class SkinnedAlerts : public Alerts {
public:
    int runModalAlert(
        const QString& message, const QStringList& buttonTitles, AlertStyle style, std::optional<int> width) override;
    int runModalAlertWithImage(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        const QImage& image, const QSize& size) override;
    int runModalAlertWithDefault(
        const QString& message, const QStringList& buttonTitles, AlertStyle style, int defaultButton) override;
    void showMessage(
        const QString& message, AlertStyle style, QWidget* window, std::function<void()> completion) override;
    void showAlertWithButtons(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        QWidget* window, std::function<void(int answer)> completion) override;
    int runModalAlertWithHelp(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        const QString& helpAnchor) override;
    void showMessageWithHelp(const QString& message, AlertStyle style, QWidget* window, const QString& helpAnchor,
        std::function<void()> completion) override;
    void askTextOkCancel(const QString& message, const QString& text, bool multiline, QWidget* window,
        std::function<void(std::optional<QString> text)> completion) override;
    void askTextAndColor(const QString& message, const QString& text, const QColor& color, QWidget* window,
        std::function<void(std::optional<QString> text, std::optional<QColor> color)> completion) override
    {
        askText(message, text, color, window, std::move(completion));
    }

    // Input alerts: values reach the completion only when the first button was chosen, absent values
    // otherwise. Without a window they run modally and must be called on the main thread.

    // With `keepFirstButton` false and an `action`, the first button calls the action and leaves the
    // alert open; only the other buttons end it.
    static void askTextFields(const QString& message, const QString& text, bool multiline,
        const QStringList& buttonTitles, bool keepFirstButton, std::function<void(SkinnedAlert& alert)> action,
        QWidget* window, std::function<void(std::optional<QString> text)> completion);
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

    // Menus: the first action carrying `tag` (its Functions::menuItemTagProperty) in the main menu bar,
    // searched four levels deep. The main menu bar is that of the active main window, else of the first one.
    static QAction* menuItem(int tag);
    // From any thread; nothing happens when no item carries the tag.
    static void setMenuItemTitle(int tag, const QString& title);
};
