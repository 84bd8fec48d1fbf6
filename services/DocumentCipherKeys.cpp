/*
 * Looks up each cipher key by its preference name, with the built-in default as the fallback
 * handed to the settings. Nothing is cached, and the three accessors differ only in the name they
 * pass.
 */
#include "services/DocumentCipherKeys.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

namespace {
QString keyOf(const char* name)
{
    const QString key = QString::fromLatin1(name);
    return Preferences::getString(key, Preferences::builtInDefaults().value(key).toString());
}
} // namespace

QString DocumentCipherKeys::highlightscheme()
{
    return keyOf(PreferenceIdentifier::Cipher::HighlightschemeReadOnlyCipherKey);
}

QString DocumentCipherKeys::report()
{
    return keyOf(PreferenceIdentifier::Cipher::ReportReadOnlyCipherKey);
}

QString DocumentCipherKeys::heskLoginReply()
{
    return keyOf(PreferenceIdentifier::Cipher::HeskLoginReplyCipherKey);
}
