#pragma once

#include "platform/Localized.h"

#include <QString>

#include <optional>

// Looks `key` up in the main string table and always runs the result through the
// printf-style formatter, so a doubled percent sign in a translation becomes one.
QString localizedString(const char* key, const char* comment);
QString localizedString(const char* key, const char* comment, const FormatArgument& argument);
QString localizedString(const char* key, const char* comment, const std::optional<FormatArgument>& argument);
