#include "widgets/PreferenceBinding.h"

#include "platform/UserDefaults.h"
#include "services/Preferences.h"
#include "widgets/ColorWell.h"

#include <QCheckBox>
#include <QPointer>
#include <QSpinBox>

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

void bindSpinBox(QSpinBox* field, const QString& key, std::function<int(int wanted)> keep,
    std::function<void(int wanted, int kept)> shown)
{
    // Only the values the user ends an edit with are stored, not those the field is given to show.
    auto showing = std::make_shared<bool>(false);
    const auto present = [field, keep, shown, showing](int wanted) {
        const int kept = keep ? keep(wanted) : wanted;
        *showing = true;
        field->setValue(kept);
        *showing = false;
        if (shown)
            shown(wanted, kept);
    };
    const auto show = [field, key, present] { present(int(Preferences::getInt(key, field->value()))); };
    field->setKeyboardTracking(false);
    show();
    followSetting(field, key, show);
    QObject::connect(field, &QSpinBox::valueChanged, field, [key, keep, showing, present](int wanted) {
        if (*showing)
            return;
        Preferences::set(key, qlonglong(keep ? keep(wanted) : wanted));
        // After the store, whose observation showed the kept value as wanted.
        present(wanted);
    });
}
