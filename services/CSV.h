#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <optional>

enum class CSVError { UnableToRead };

// "The CSV file was unreadable by the system."
QString csvErrorDescription(CSVError error);

// The one CSV table of the application: every CSV file it reads or writes goes through this class. A header row and
// data rows, with the strings that separate fields, enclose fields and end lines.
//
// Reading detects the encoding (a UTF-32 or UTF-16 byte-order mark, else UTF-8, else Latin-1 for text without NUL
// bytes), the delimiter (the candidate found most often in the header line, the first that is not blank, outside
// double-quoted fields; the earlier on a tie: the header holds no text of the analyst's, so comments full of
// semicolons or tabs cannot outnumber it) and the encapsulater (a quote character only when it splits the whole text
// more than twice as often as the delimiter). Lines that are empty or one space are skipped, though line 0 stays the
// header line. Fields are not trimmed. A field that begins with the encapsulater, or with a double quote whatever the
// encapsulater (as other writers enclose only the fields that need it), runs to its closing one, so delimiters, line
// breaks and doubled quotes inside it stay part of the field; the encapsulater anywhere else is dropped (a double quote
// that is not it is kept), and a record whose enclosure never closes is read as its one line with every encapsulater
// dropped. The apostrophe the writer puts before a formula-like text is taken off again, so what the application writes
// reads back field for field.
//
// Files are outside input: at most maximumFileSize bytes, maximumLines lines and maximumFields fields; beyond,
// the table is unreadable. One thread at a time.
class CSV {
public:
    static constexpr std::int64_t maximumFileSize = 256LL * 1024 * 1024;
    static constexpr qsizetype maximumLines = 1'000'000;
    static constexpr qsizetype maximumFields = 20'000'000;

    // Set by the reader when the file cannot be read or decoded; the table is then empty.
    std::optional<CSVError> error;
    QStringList headers;
    // Rows of strings when read; writers may put in strings, integers and floating-point numbers.
    QList<QVariantList> data;
    // Set by the reader: the line (from 1) on which each row of `data` begins, and the lines whose enclosure
    // never closes (read on their own, see above), so that importers can name the line they refuse.
    QList<qsizetype> dataLines;
    QList<qsizetype> unclosedLines;
    QString delimiter = QStringLiteral(",");
    QStringList possibleDelimiters { QStringLiteral(","), QStringLiteral(";"), QStringLiteral("\t") };
    QString endLine = QStringLiteral("\n");
    QString encapsulater = QStringLiteral("\"");
    QStringList possibleEncapsulaters { QStringLiteral("\""), QStringLiteral("'") };
    // Spreadsheets run a cell that begins with "=", "+", "-", "@", a tab or a carriage return as a formula: such a
    // text value (other than a plain number), after any apostrophes of its own, is written with one more leading
    // apostrophe, which the reader takes off. Switched off, nothing is added, and a text of an apostrophe and such
    // a character reads back without its apostrophe.
    bool guardsFormulas = true;

    CSV() = default;
    explicit CSV(QStringList headers, QList<QVariantList> data = {});

    // Reads the file; never fails, but sets `error`.
    static CSV read(const QString& path);
    // What a reader of one known kind of file fixes in place of the detection; unset parts are detected.
    struct Dialect {
        std::optional<QString> delimiter;
        std::optional<QString> encapsulater;
    };
    // The same reading on bytes already in memory.
    static CSV fromBytes(const QByteArray& bytes, const Dialect& dialect = {});
    // The same reading on decoded text.
    static CSV fromText(const QString& text, const Dialect& dialect = {});
    // The text of the bytes in the detected encoding, or none.
    static std::optional<QString> decode(const QByteArray& bytes);

    // Writes the table atomically as UTF-8 without byte-order mark; true when written. Without headers nothing is
    // written and `data` is emptied; rows of another length than `headers` are removed from `data` first. A failed
    // write shows "Error creating the CSV file." and leaves any file at `path` as it was.
    bool write(const QString& path);
    // The text `write` puts in the file (rows of the wrong length removed from `data`); empty without headers.
    QString text();
    // A value as a field: strings unchanged, integers in decimal, floating-point numbers in their shortest form
    // that reads back the same, always with a point ("2.0", "0.25").
    static QString valueText(const QVariant& value);
};
