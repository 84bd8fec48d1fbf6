/*
 * Builds the help PDF by running two programs in turn, and strips Markdown from text. Errors
 * travel as text, empty on success, so the first step that fails ends the build and its message is
 * the result.
 */
#include "tests/app/GuideSupport.h"

#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A build tool, not the program under test: its exit leaks (fontconfig's caches) are no finding.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Also false when the program could not be started, which gives the same message.
    if (!process.waitForFinished(scaledMs(120000)))
        return program + QStringLiteral(" did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return {};
}

} // namespace

QString guidetest::buildHelp(const QString& guideFolder, const QString& pdf)
{
    // Handed to both programs: for "help.pdf" it is "help.pdf.json", beside the PDF.
    const QString outline = pdf + QStringLiteral(".json");
    const QString layout = run(QCoreApplication::applicationDirPath() + QStringLiteral("/../quorlane-guide-pdf"),
        { guideFolder, pdf, outline });
    if (!layout.isEmpty())
        return layout;
    return run(QStringLiteral("/usr/bin/python3"),
        { sourceDir() + QStringLiteral("/cmake/tools/add-guide-outline"), pdf, outline });
}

QString guidetest::plainText(const QString& markdown)
{
    QString text = markdown;
    // Keeps the text in the brackets and drops the target: "[the *guide*](a.md)" becomes "the
    // *guide*", then "the guide" below. The optional "!" treats pictures alike.
    text.replace(QRegularExpression(QStringLiteral(R"(!?\[([^\]]*)\]\([^)]*\))")), QStringLiteral("\\1"));
    text.remove(QRegularExpression(QStringLiteral("[*`]")));
    return text.simplified();
}
