#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/VariableReplacementsCSV.h"

#include <QColor>
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The import of replacement values: the bytes through the shared CSV reader into a board with a name and a colour
// variable, then the board's table written and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "variable_replacements_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto scheme = Highlightscheme::create();
    scheme->addVariable(QStringLiteral("Team"));
    scheme->addVariableColor(QStringLiteral("Home"), Qt::red);
    (void)VariableReplacementsCSV::apply(*scheme, bytes);
    (void)VariableReplacementsCSV::apply(*scheme, VariableReplacementsCSV::table(*scheme).text().toUtf8());
    return 0;
}
