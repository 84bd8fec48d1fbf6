#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The instance on the session bus: the bus name of the application (and key) with the freedesktop application
// interface at its object path, whose Open and Activate the desktop and later starts call. Main thread only.
class InstanceBus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // `serviceName` is a valid bus name; its object path is the name with dots as slashes.
    explicit InstanceBus(QString serviceName, QObject* parent = nullptr);
    ~InstanceBus() override;

    // Whether a session bus answers in this environment.
    static bool sessionBusAvailable();
    // A process the session bus started for its name knows that bus as its starter's, and its environment may lack
    // the session bus's own address: the starter's is taken as it. Before the first use of the bus.
    static void adoptStarterBus();
    // Takes the name; false when another process holds it (or there is no bus).
    bool registerInstance();
    enum class HandOver { delivered, noInstance, failed };
    // Calls Open (paths as file URIs) or, without paths, Activate of the instance holding the name.
    HandOver handOver(const QStringList& paths, QString* failure) const;

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(
        const QString& name, const QVariantList& parameter, const QVariantMap& platformData);

signals:
    void documentsReceived(const QStringList& paths);

private:
    QString objectPath() const;

    QString m_serviceName;
    bool m_registered = false;
};
