#include "platform/Alerts.h"

#include <QImage>
#include <QSize>

#include <atomic>

namespace {

std::unique_ptr<Alerts>& installedAlerts()
{
    static std::unique_ptr<Alerts> alerts;
    return alerts;
}

std::atomic<Alerts*> sharedAlerts { nullptr };

} // namespace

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
    showMessage(message, style, window, std::move(completion));
}

Alerts* Alerts::shared()
{
    return sharedAlerts.load(std::memory_order_acquire);
}

void Alerts::install(std::unique_ptr<Alerts> alerts)
{
    sharedAlerts.store(alerts.get(), std::memory_order_release);
    installedAlerts() = std::move(alerts);
}
