#pragma once

#include "platform/UserDefaults.h"

#include <QAction>

#include <optional>

// A menu item whose check mark mirrors a Boolean setting and follows every later change of it, whoever makes it.
// It never writes the setting: its action is wired to a command elsewhere. Main thread only.
class SelectableMenuItem : public QAction {
    Q_OBJECT

public:
    explicit SelectableMenuItem(QObject* parent = nullptr);
    explicit SelectableMenuItem(const QString& title, QObject* parent = nullptr);
    ~SelectableMenuItem() override;

    const std::optional<QString>& preference() const { return m_preference; }
    // Follows the new key (none stops following and keeps the current check mark).
    void setPreference(const std::optional<QString>& key);

    bool isObservingPreference() const { return bool(m_observation); }

private:
    void stopObserving();
    void refreshCheckMark();

    std::optional<QString> m_preference;
    // The store observed, kept so that the observation ends where it began.
    UserDefaults* m_observedStore = nullptr;
    UserDefaults::ObservationToken m_observation;
};
