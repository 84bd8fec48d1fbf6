#pragma once

#include "platform/KeyedCoding.h"

#include <QString>

#include <memory>
#include <optional>

class KeyedUnarchiver;

// A peer host as archived: an optional name, its address and port.
class RemoteHost final : public KeyedCoding {
public:
    static constexpr const char* archivedClassName = "Quorlane.RemoteHost";

    RemoteHost(std::optional<QString> name, QString ip, qint64 port);

    const std::optional<QString>& name() const { return m_name; }
    const QString& ip() const { return m_ip; }
    qint64 port() const { return m_port; }

    // Names (two absent names are equal), addresses and ports.
    bool operator==(const RemoteHost& other) const
    {
        return m_name == other.m_name && m_ip == other.m_ip && m_port == other.m_port;
    }

    static void registerKeyedClass();
    // A missing or mistyped name is none, the address empty, the port 0.
    static std::shared_ptr<RemoteHost> decode(KeyedUnarchiver& coder);
    QString keyedClassName() const override { return QString::fromLatin1(archivedClassName); }
    void encodeWithCoder(KeyedArchiver& coder) const override;

private:
    std::optional<QString> m_name;
    QString m_ip;
    qint64 m_port = 0;
};
