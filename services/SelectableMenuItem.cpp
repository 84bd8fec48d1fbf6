/*
 * Ties an action's check mark to one settings key. setPreference ends the old observation, reads
 * the value once and then listens for changes; the destructor ends the observation.
 */
#include "services/SelectableMenuItem.h"

#include "services/Preferences.h"

#include <QPointer>

SelectableMenuItem::SelectableMenuItem(QObject* parent)
    : QAction(parent)
{
    setCheckable(true);
}

SelectableMenuItem::SelectableMenuItem(const QString& title, QObject* parent)
    : QAction(title, parent)
{
    setCheckable(true);
}

SelectableMenuItem::~SelectableMenuItem()
{
    stopObserving();
}

void SelectableMenuItem::setPreference(const std::optional<QString>& key)
{
    stopObserving();
    m_preference = key;
    if (!m_preference)
        return;
    refreshCheckMark();

    QPointer<SelectableMenuItem> item(this);
    // The callback owns a copy of the key to compare with the current one, and the QPointer turns
    // null once the item is deleted.
    const QString observedKey = *m_preference;
    m_observedStore = &UserDefaults::standard();
    m_observation = m_observedStore->observe(observedKey, [item, observedKey](const QVariant&) {
        // A change that was already queued when the item moved on to another key is not its concern.
        if (item && item->m_preference == observedKey)
            item->refreshCheckMark();
    });
}

void SelectableMenuItem::stopObserving()
{
    if (!m_observation)
        return;
    m_observedStore->removeObserver(m_observation);
    m_observation = {};
    m_observedStore = nullptr;
}

void SelectableMenuItem::refreshCheckMark()
{
    const QVariant value = Preferences::get(*m_preference, false);
    // Only a Boolean true sets the mark; a number 1 or the text "true" leaves it off.
    setChecked(value.typeId() == QMetaType::Bool && value.toBool());
}
