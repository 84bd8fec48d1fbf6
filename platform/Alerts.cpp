/*
 * Gives the richer alert forms a default behaviour by dropping their extra arguments and calling
 * the plain virtual form, so an implementation that overrides only the pure virtual methods still
 * answers them. The static pair hands the one installed object to and from ApplicationScoped.
 */
#include "platform/Alerts.h"

#include "platform/ApplicationScoped.h"

#include <QImage>
#include <QSize>

Alerts::~Alerts() = default;

int Alerts::runModalAlertWithDefault(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, int defaultButton)
{
    (void)defaultButton;
    return runModalAlert(message, buttonTitles, style, std::nullopt);
}

int Alerts::runModalAlertWithImage(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, const QImage& image, const QSize& size)
{
    (void)image;
    (void)size;
    return runModalAlert(message, buttonTitles, style, std::nullopt);
}

int Alerts::runModalAlertWithHelp(
    const QString& message, const QStringList& buttonTitles, AlertStyle style, const QString& helpAnchor)
{
    (void)helpAnchor;
    return runModalAlert(message, buttonTitles, style, std::nullopt);
}

void Alerts::showMessageWithHelp(const QString& message, AlertStyle style, QWidget* window,
    const QString& helpAnchor, std::function<void()> completion)
{
    (void)helpAnchor;
    // The completion is moved on, so running it is left entirely to showMessage.
    showMessage(message, style, window, std::move(completion));
}

Alerts* Alerts::shared()
{
    return ApplicationScoped<Alerts>::get();
}

void Alerts::install(std::unique_ptr<Alerts> alerts)
{
    ApplicationScoped<Alerts>::install(std::move(alerts));
}
