/*
 * Turns a board's variables into a three-column table and gives values from such a table back to
 * them. An import passes through applyFile(), which limits what is read, and then apply(), which
 * decodes, parses and checks the lines, collecting the assignments as closures. These run after
 * the last line has passed, so an early return with an error leaves the board as it was. Unknown
 * variables are no error: they end up in the skipped list.
 */
#include "scheme/VariableReplacementsCSV.h"

#include "platform/Localized.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

QString replacementsColourText(const QColor& color)
{
    // An opaque red becomes "#ff0000"; with alpha 128 it becomes "#80ff0000", the alpha coming
    // first.
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString replacementsLineError(qsizetype line, const QString& reason)
{
    return localized("Line %1: %2", "variables CSV import error").arg(line).arg(reason);
}

} // namespace

CSV VariableReplacementsCSV::table(Highlightscheme& scheme)
{
    CSV csv({ localized("Variable", "CSV header variables"), localized("Replacement value", "CSV header variables"),
        localized("Kind", "CSV header variables") });
    // A variable without a replacement gets an empty value cell. The kind is a fixed word, unlike
    // the localized headers, because apply() compares it.
    for (const auto& variable : scheme.variables())
        csv.data << QVariantList { variable->name(), variable->replacementName().value_or(QString()),
            QString::fromLatin1(variableKind) };
    for (const auto& variable : scheme.variablesColor())
        csv.data << QVariantList { variable->name(), replacementsColourText(variable->effectiveColor()),
            QString::fromLatin1(colourKind) };
    return csv;
}

bool VariableReplacementsCSV::write(Highlightscheme& scheme, const QString& path)
{
    return table(scheme).write(path);
}

VariableReplacementsCSV::Import VariableReplacementsCSV::apply(Highlightscheme& scheme, const QByteArray& bytes)
{
    Import result;
    // Checked here as well as through applyFile()'s limited read, since bytes can also be passed
    // in directly. Exactly maximumFileSize bytes are still accepted.
    if (bytes.size() > maximumFileSize) {
        result.error = localized("The file is larger than 1 MB.", "variables CSV import error");
        return result;
    }
    const auto text = CSV::decode(bytes);
    if (!text) {
        result.error = csvErrorDescription(CSVError::UnableToRead);
        return result;
    }
    // The delimiter comes from the header line, as for every CSV file read.
    CSV::Dialect dialect;
    dialect.encapsulater = QStringLiteral("\"");
    const CSV csv = CSV::fromText(*text, dialect);
    if (csv.error) {
        result.error = csvErrorDescription(*csv.error);
        return result;
    }
    if (csv.headers.isEmpty()) {
        result.error = replacementsLineError(1, localized("the header line is missing.", "variables CSV import error"));
        return result;
    }
    if (csv.data.size() > maximumRows) {
        result.error = localized("The file has more than 10,000 lines.", "variables CSV import error");
        return result;
    }
    if (!csv.unclosedLines.isEmpty()) {
        result.error
            = replacementsLineError(csv.unclosedLines.front(), localized("a quoted field does not end.", "variables CSV import error"));
        return result;
    }

    // Every line is checked before any value is given, so that a damaged file changes nothing.
    std::vector<std::function<void()>> changes;
    // Compared exactly, apart from surrounding spaces, so a "Colour" with a capital is not taken
    // for this kind.
    const QString colour = QString::fromLatin1(colourKind);
    for (qsizetype index = 0; index < csv.data.size(); ++index) {
        const QVariantList& row = csv.data[index];
        const qsizetype line = index < csv.dataLines.size() ? csv.dataLines[index] : index + 2;
        if (row.size() < 2) {
            result.error = replacementsLineError(line, localized("a variable and its value are expected.", "variables CSV import error"));
            return result;
        }
        // The reader has taken off the apostrophe the writer puts before a formula-like text.
        const QString name = row[0].toString();
        const QString value = row[1].toString();
        // The third field may be absent; such a row, like one of another kind, is looked up among
        // the name variables.
        if (row.size() > 2 && row[2].toString().trimmed() == colour) {
            // Checked before the variable is looked up, so a bad colour refuses the file even when
            // the board lacks that variable.
            const QColor color = QColor::fromString(value.trimmed());
            if (!color.isValid()) {
                result.error = replacementsLineError(line,
                    localized("“%1” is not a colour.", "variables CSV import error").arg(value.left(40)));
                return result;
            }
            auto& colors = scheme.variablesColor();
            auto found = std::find_if(
                colors.begin(), colors.end(), [&name](const auto& variable) { return variable->name() == name; });
            if (found == colors.end()) {
                result.skipped << replacementsLineError(line,
                    localized("the board has no colour variable “%1”.", "variables CSV import").arg(name.left(80)));
                continue;
            }
            // The closure keeps its own copies of the list element and the colour, as the row's
            // locals are gone by the time it runs.
            changes.push_back([variable = *found, color] { variable->setReplacementColor(color); });
            continue;
        }
        const auto& variables = scheme.variables();
        auto found = std::find_if(
            variables.begin(), variables.end(), [&name](const auto& variable) { return variable->name() == name; });
        if (found == variables.end()) {
            result.skipped << replacementsLineError(
                line, localized("the board has no variable “%1”.", "variables CSV import").arg(name.left(80)));
            continue;
        }
        changes.push_back([variable = *found, value] { variable->setReplacementName(value); });
    }
    // Runs in file order, so when two lines name the same variable the later value stands. Both
    // lines are counted in applied.
    for (const auto& change : changes)
        change();
    result.applied = static_cast<int>(changes.size());
    return result;
}

VariableReplacementsCSV::Import VariableReplacementsCSV::applyFile(Highlightscheme& scheme, const QString& path)
{
    QFile file(path);
    // A directory is turned away here, before opening is tried.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        Import result;
        result.error = csvErrorDescription(CSVError::UnableToRead);
        return result;
    }
    // One byte past the limit, so that a larger file is refused without reading it whole.
    const QByteArray bytes = file.read(maximumFileSize + 1);
    // A read that broke off may still have returned some bytes; parsing them could pass a
    // shortened file off as a whole one.
    if (file.error() != QFileDevice::NoError) {
        Import result;
        result.error = csvErrorDescription(CSVError::UnableToRead);
        return result;
    }
    return apply(scheme, bytes);
}
