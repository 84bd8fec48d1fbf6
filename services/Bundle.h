#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The information texts of the application: its version, build and display name, under the keys saved
// documents and reports have always used ("CFBundleShortVersionString", "CFBundleVersion", "CFBundleDisplayName").
class Bundle {
public:
    explicit Bundle(QVariantMap info = {});

    // The running application: what start-up registered, else the application's own version as short version.
    static Bundle main();
    static void registerMainInfo(const QVariantMap& info);

    // The value of the key when it is a text; nothing otherwise.
    std::optional<QString> infoText(const QString& key) const;
    std::optional<QString> shortVersion() const;
    std::optional<QString> buildVersion() const;
    // "Quorlane" when the bundle names none.
    QString displayName() const;

    // The path of the application's resource `name`.`extension`, looked up in the "resources" folder next to
    // the executable (or one folder up, where the build puts the test and benchmark programs), then in an
    // installed tree's "../share/quorlane"; nothing when it is in none of them.
    static std::optional<QString> pathForResource(const QString& name, const QString& extension);
    // Looks in `folder` first (an installed layout that keeps its resources elsewhere).
    static void registerResourceFolder(const QString& folder);

private:
    QVariantMap m_info;
};
