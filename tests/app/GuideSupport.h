#pragma once

#include <QString>

// Builds the help from a guide folder as the build does: the layout tool beside the test programs, then the
// outline. Returns an empty text, or what went wrong.
namespace guidetest {
QString buildHelp(const QString& guideFolder, const QString& pdf);
// A Markdown paragraph as the reader sees it: links by their text, no emphasis or code marks.
QString plainText(const QString& markdown);
} // namespace guidetest
