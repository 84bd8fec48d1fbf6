#pragma once

#include <QByteArray>
#include <QString>

// Digests of byte strings and their hexadecimal text.

// The 32-byte SHA-256 digest.
QByteArray sha256(const QByteArray& data);

// The 16-byte MD5 digest: a content fingerprint, never a security measure.
QByteArray md5(const QByteArray& data);

// Two lower-case hexadecimal digits per byte, no separators.
QString hexString(const QByteArray& data);
