#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Digests of byte strings and their hexadecimal text.

// The 32-byte SHA-256 digest.
QByteArray sha256(const QByteArray& data);

// The SHA-256 digest of a file's contents as 64 lower-case hexadecimal digits, read 1 MiB at a time (constant
// memory for any size); none when the file cannot be opened or read. Any thread.
std::optional<QString> sha256HexOfFile(const QString& path);

// The 16-byte MD5 digest: a content fingerprint, never a security measure.
QByteArray md5(const QByteArray& data);

// Two lower-case hexadecimal digits per byte, no separators.
QString hexString(const QByteArray& data);

// The MD5 digest as 32 lower-case hexadecimal digits; names and identifies picture files.
QString md5HexString(const QByteArray& data);

// Bytes of hexadecimal text (0-9, a-f, A-F, two digits a byte); nothing for an odd length or any other
// character. The empty text gives empty bytes.
std::optional<QByteArray> dataFromHexString(const QString& text);
