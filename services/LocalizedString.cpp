/*
 * Looks a text up and formats it, with an empty argument list when none is given; an absent
 * optional argument takes that same path.
 */
#include "services/LocalizedString.h"

QString localizedString(const char* key, const char* comment)
{
    return formatString(localized(key, comment), {});
}

QString localizedString(const char* key, const char* comment, const FormatArgument& argument)
{
    return formatString(localized(key, comment), { argument });
}

QString localizedString(const char* key, const char* comment, const std::optional<FormatArgument>& argument)
{
    return argument ? localizedString(key, comment, *argument) : localizedString(key, comment);
}
