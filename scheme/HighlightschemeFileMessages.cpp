// What the highlight scheme reader tells the analyst about a file it opened.
#include "scheme/HighlightschemeFile.h"

#include "platform/Localized.h"

#include <QFileInfo>

QString HighlightschemeFile::newerVersionMessage()
{
    return localized("This highlight scheme was build in a newer version of Qorl. Please update your Qorl to make "
                     "sure that the highlight scheme will work as expected. Do you want to open it anyway?",
        "load highlight scheme");
}

QString HighlightschemeFile::skippedEntriesMessage(const QString& path, const QStringList& entries)
{
    // Both values go into one arg call, which fills %1 and %2 in a single pass; with two chained
    // calls a file named "a%2" would have its own %2 replaced by the entries. The folder is not
    // shown.
    return localized("Some entries of the highlight scheme \"%1\" are no buttons and were left out: %2.",
        "entries of a highlight scheme file that could not be read")
        .arg(QFileInfo(path).fileName(), entries.join(QStringLiteral(", ")));
}
