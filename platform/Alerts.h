#pragma once

#include "platform/AlertStyle.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QImage;
class QSize;
class QWidget;

// The messages and questions that code below the windows puts to the user. The windows' layer installs
// its implementation at start-up; without one (a program or test without windows) nothing can be shown,
// and callers get the answer of an alert that ended without a button.
//
// A null window makes an alert modal, otherwise a sheet (window-modal) on that window whose completion
// runs on the main thread. Modal alerts may be asked from any thread and answer ModalResponse values.
class Alerts {
public:
    virtual ~Alerts();

    // `width` widens the alert to at least that many pixels.
    virtual int runModalAlert(
        const QString& message, const QStringList& buttonTitles, AlertStyle style, std::optional<int> width)
        = 0;
    // The same with `defaultButton` (0 is the first) answering Return in place of the first button, for questions
    // whose first answer destroys something. Implementations without a keyboard answer as runModalAlert.
    virtual int runModalAlertWithDefault(
        const QString& message, const QStringList& buttonTitles, AlertStyle style, int defaultButton);
    // The same with a picture shown at `size` below the message. Implementations without pictures answer as
    // runModalAlert.
    virtual int runModalAlertWithImage(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        const QImage& image, const QSize& size);
    virtual void showMessage(
        const QString& message, AlertStyle style, QWidget* window, std::function<void()> completion)
        = 0;
    // The same two with a help button that opens the manual at the topic whose heading contains `helpAnchor`
    // (blank: the manual where it was). Implementations without a manual answer as the plain forms.
    virtual int runModalAlertWithHelp(
        const QString& message, const QStringList& buttonTitles, AlertStyle style, const QString& helpAnchor);
    virtual void showMessageWithHelp(const QString& message, AlertStyle style, QWidget* window,
        const QString& helpAnchor, std::function<void()> completion);
    virtual void showAlertWithButtons(const QString& message, const QStringList& buttonTitles, AlertStyle style,
        QWidget* window, std::function<void(int answer)> completion)
        = 0;
    // The text reaches the completion only when the first button ("Ok") was chosen.
    virtual void askTextOkCancel(const QString& message, const QString& text, bool multiline, QWidget* window,
        std::function<void(std::optional<QString> text)> completion)
        = 0;
    // A name and a colour together; both reach the completion only when "Ok" was chosen.
    virtual void askTextAndColor(const QString& message, const QString& text, const QColor& color, QWidget* window,
        std::function<void(std::optional<QString> text, std::optional<QColor> color)> completion)
        = 0;

    // The installed implementation, or nullptr. Installed once at start-up, before other threads ask.
    static Alerts* shared();
    static void install(std::unique_ptr<Alerts> alerts);
};
