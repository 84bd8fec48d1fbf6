#include "app/ui/PreferenceBinding.h"

#include "platform/UserDefaults.h"
#include "services/Preferences.h"
#include "widgets/ColorWell.h"

#include <QCheckBox>
#include <QPointer>

#include <memory>

namespace {
// Calls `refresh` whenever the stored value of `key` changes, while `control` lives.
void followSetting(QWidget* control, const QString& key, std::function<void()> refresh)
{
    QPointer<QWidget> guard(control);
    UserDefaults& store = UserDefaults::standard();
    const UserDefaults::ObservationToken token = store.observe(key, [guard, refresh](const QVariant&) {
        if (guard)
            refresh();
    });
    const std::uint64_t storeId = store.instanceId();
    QObject::connect(control, &QObject::destroyed, [token, storeId] {
        // A test may have replaced the store meanwhile; the old one then went with its observers.
        UserDefaults& current = UserDefaults::standard();
        if (current.instanceId() == storeId)
            current.removeObserver(token);
    });
}
} // namespace

void bindCheckBox(QCheckBox* box, const QString& key, std::function<void(bool on)> afterUserChange)
{
    // The registered default decides when nothing is stored.
    const auto show = [box, key] { box->setChecked(Preferences::getBool(key, box->isChecked())); };
    show();
    followSetting(box, key, show);
    QObject::connect(box, &QCheckBox::clicked, box, [key, afterUserChange](bool on) {
        Preferences::set(key, on);
        if (afterUserChange)
            afterUserChange(on);
    });
}

void bindColorWell(ColorWell* well, const QString& key)
{
    // The well announces every new colour, the stored one it is shown as well: only the user's are stored.
    auto showing = std::make_shared<bool>(false);
    const auto show = [well, key, showing] {
        *showing = true;
        well->setColor(Preferences::getColor(key, well->color()));
        *showing = false;
    };
    show();
    followSetting(well, key, show);
    QObject::connect(well, &ColorWell::colorChanged, well, [key, showing](const QColor& color) {
        if (!*showing)
            Preferences::set(key, color);
    });
}
