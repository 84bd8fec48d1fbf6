#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The answer of a public-address look-up, {"ip": "…"}: the address in its own spelling when the member is a
// well-formed IPv4 or IPv6 address; nothing for anything else. The caller bounds the answer's size.
std::optional<QString> publicAddressFromAnswer(const QByteArray& body);
