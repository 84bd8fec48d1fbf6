#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

// The registered defaults of the settings, made once by Preferences.
namespace PreferencesDefaults {

// Every setting's default; times in it (the first start) are `builtAt`.
QHash<QString, QVariant> table(const QDateTime& builtAt);
// The defaults a user's settings never override: the build's keys and addresses.
QHash<QString, QVariant> builtIn();

} // namespace PreferencesDefaults
