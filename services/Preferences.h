#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class HotKey;

// The registry of user settings: every key with its default, over the per-user defaults store. Reads choose
// their way by the kind of the key's registered default; writes store plain values as they are and objects as
// keyed archives (a list element by element). Keys outside the table are neither read nor written. All members
// may be called from any thread.
//
// Values are QVariants: QString, bool, qint64, double, float, QDateTime; archived objects read back as what the
// archive holds (QColor, a KeyedCoding object such as a hot key or a network camera connection, a list of those).
class Preferences {
public:
    Preferences() = delete;

    // The user settings, key to default; built once, on first use.
    static const QHash<QString, QVariant>& defaults();
    // Built-in keys of the application (cipher keys) that can be overridden in the settings file; read and
    // written like the user settings but never reset.
    static const QHash<QString, QVariant>& builtInDefaults();
    static const QStringList& keysKeptOnReset();
    // When the table was built: the default of the launch marker.
    static QDateTime tableBuildTime();

    // Hands both tables to the registration domain of the standard store. Start-up calls it before any read.
    static void registerDefaults();

    static QVariant get(const QString& name, const QVariant& defaultValue);
    static qint64 getInt(const QString& name, qint64 defaultValue);
    static bool getBool(const QString& name, bool defaultValue);
    static double getDouble(const QString& name, double defaultValue);
    static float getFloat(const QString& name, float defaultValue);
    static QString getString(const QString& name, const QString& defaultValue);
    static QColor getColor(const QString& name, const QColor& defaultValue);
    static std::optional<HotKey> getHotKey(const QString& name);

    static void set(const QString& name, const QVariant& value);
    static void set(const QString& name, const HotKey& hotKey);
    // Forgets the stored value, so the key reads as its default again.
    static void remove(const QString& name);

    // Writes every default back except for the kept keys.
    static void resetToDefaults();

    // The classes that archived settings may hold.
    static QSet<QString> archivedClasses();
};
