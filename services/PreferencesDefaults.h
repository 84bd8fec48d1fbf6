#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

// The registered defaults of the settings, made once by Preferences.
namespace PreferencesDefaults {

// A default whose stored form is the keyed archive of `object` (a colour, a hot key, an empty list): kept as the
// object until the archive is needed, so that start-up does not load the archiver's library to pack them.
struct Archived {
    QVariant object;
};
bool isArchived(const QVariant& value);
// The value as the settings store keeps it: an Archived's archive, any other value as it is.
QVariant packed(const QVariant& value);

// Every setting's default, archived ones as Archived; times in it (the first start) are `builtAt`.
QHash<QString, QVariant> table(const QDateTime& builtAt);
// The defaults a user's settings never override: the build's keys and addresses.
QHash<QString, QVariant> builtIn();

} // namespace PreferencesDefaults
