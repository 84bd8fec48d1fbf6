#pragma once

#include "services/CSV.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class Highlightscheme;

// The variables CSV: the analyst's replacement values of a board's variables, in a file that a staff shares.
// Columns "Variable", "Replacement value" and "Kind"; one line per name variable (kind "variable"), then one per
// colour variable (kind "colour", the colour as "#rrggbb" or "#aarrggbb"). Calculation variables are not written.
//
// A file to import is outside input: at most maximumFileSize bytes and maximumRows data lines. It is applied
// whole or not at all: a line that does not read (an unclosed quote, fewer than two fields, a colour that is
// none) refuses the file, naming the line. A line whose variable the board lacks is skipped and reported. The
// header line is never applied, so its language does not matter. Main thread only.
class VariableReplacementsCSV {
public:
    static constexpr std::int64_t maximumFileSize = 1024 * 1024;
    static constexpr qsizetype maximumRows = 10'000;
    static constexpr const char* colourKind = "colour";
    static constexpr const char* variableKind = "variable";

    // The table of the board's replacements.
    static CSV table(Highlightscheme& scheme);
    // Writes the table atomically; false (after the writer's alert) when it could not be written.
    static bool write(Highlightscheme& scheme, const QString& path);

    struct Import {
        // Why nothing was applied, with the line when one line is to blame.
        std::optional<QString> error;
        // The lines that were skipped, each with its reason.
        QStringList skipped;
        int applied = 0;
    };
    // Reads the bytes and, when they read, gives the board's variables their values (in memory: the settings
    // take them when the analyst confirms).
    static Import apply(Highlightscheme& scheme, const QByteArray& bytes);
    static Import applyFile(Highlightscheme& scheme, const QString& path);
};
