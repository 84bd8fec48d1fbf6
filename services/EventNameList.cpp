#include "services/EventNameList.h"

#include <optional>
#include <utility>

namespace {

const QChar eventNameQuote = u'"';
const QChar eventNameSeparator = u',';

// The enclosed name that begins at `start` (on a quote) and ends at a comma or the end of the text, and the position
// after it; none when the quote does not enclose a name so.
std::optional<std::pair<QString, qsizetype>> enclosedName(const QString& text, qsizetype start)
{
    QString name;
    qsizetype i = start + 1;
    while (i < text.size()) {
        if (text[i] != eventNameQuote) {
            name += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == eventNameQuote) {
            name += eventNameQuote;
            i += 2;
            continue;
        }
        ++i;
        if (i == text.size() || text[i] == eventNameSeparator)
            return std::make_pair(name, i);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString EventNameList::join(const QStringList& names)
{
    QStringList written;
    written.reserve(names.size());
    for (const QString& name : names) {
        if (name.contains(eventNameSeparator) || name.startsWith(eventNameQuote)) {
            QString doubled = name;
            doubled.replace(eventNameQuote, QStringLiteral("\"\""));
            written << eventNameQuote + doubled + eventNameQuote;
        } else {
            written << name;
        }
    }
    return written.join(eventNameSeparator);
}

QStringList EventNameList::split(const QString& text)
{
    QStringList names;
    qsizetype start = 0;
    while (start < text.size()) {
        if (text[start] == eventNameQuote) {
            if (const auto enclosed = enclosedName(text, start)) {
                if (!enclosed->first.isEmpty())
                    names << enclosed->first;
                start = enclosed->second + 1;
                continue;
            }
        }
        qsizetype end = text.indexOf(eventNameSeparator, start);
        if (end < 0)
            end = text.size();
        if (end > start)
            names << text.mid(start, end - start);
        start = end + 1;
    }
    return names;
}
