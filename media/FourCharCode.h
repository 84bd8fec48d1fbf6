#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Four-character codes of media formats ("avc1", "soun"), first letter in the most significant byte.

// The code's letters up to the first zero byte, as UTF-8 with replacement characters for invalid bytes, without
// spaces or tabs at either end; 0 gives the empty text.
QString fourCharCodeString(std::uint32_t code);
// The code of a text of exactly four one-byte (ASCII) characters; nothing for any other text.
std::optional<std::uint32_t> fourCharCode(const QString& text);
