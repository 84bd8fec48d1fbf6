// scripts/check-kinds, which CI runs, against code that treats kinds one by one however it spells them, and
// against code it must leave alone.

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One run of the script: the code to write and the verdict expected. A null header means the
// source stands alone. A null finding turns the expectation round: the script must then stay
// silent.
struct Planted {
    const char* what;
    const char* header;
    const char* source;
    // The finding's words; none when the source must pass.
    const char* finding;
};

// The script's findings for the files (empty when it passes), or why it did not run.
QString checkKinds(const QStringList& files)
{
    QProcess script;
    script.setProcessEnvironment(childTestEnvironment());
    // A failed start needs no check of its own: waitForFinished then returns false as well, and
    // the caller gets the same text as after a timeout.
    script.start(
        QStringLiteral("python3"), QStringList { sourceDir() + QStringLiteral("/scripts/check-kinds") } + files);
    if (!script.waitForFinished(scaledMs(60000)))
        return QStringLiteral("did not finish");
    const QString findings = QString::fromUtf8(script.readAllStandardError());
    // Exit code and error output must agree: 0 with nothing on stderr, or another code with
    // findings. A crash or a mismatch, such as code 1 without output, comes back as "exit 1: ", so
    // a case that expects silence cannot pass on a script that broke.
    if (script.exitStatus() != QProcess::NormalExit || (script.exitCode() == 0) != findings.isEmpty())
        return QStringLiteral("exit %1: %2").arg(script.exitCode()).arg(findings);
    return findings;
}

} // namespace

TEST(DrawingKindCheck, findsEverySpellingOfAKindTreatedOneByOne)
{
    // Six cases must be found and the last must pass: comparing two variables names no kind,
    // returning a kind is no comparison, and kinds inside comments and strings are not code.
    const Planted cases[] {
        { "a switch", nullptr,
            "int f(DrawingObjectType t) {\n switch (t) {\n case DrawingObjectType::zoom: return 1;\n default: return "
            "0; }\n}\n",
            "switch over a drawing kind" },
        { "a local alias", nullptr, "using K = DrawingObjectType;\nbool f(K t) { return t == K::area; }\n",
            "comparison with a drawing kind: == K::area" },
        { "a typedef, kind first", nullptr, "typedef ::DrawingObjectType T;\nbool f(T t) { return T::oval != t; }\n",
            "comparison with a drawing kind: T::oval !=" },
        { "an alias from a header", "#pragma once\nusing PlantedKind = DrawingObjectType;\n",
            "#include \"planted.h\"\nbool f(PlantedKind t) { return t != PlantedKind::rect; }\n",
            "comparison with a drawing kind: != PlantedKind::rect" },
        { "the kinds brought in bare", nullptr,
            "int f(DrawingObjectType t) {\n using enum DrawingObjectType;\n return t == zoom;\n}\n",
            "the drawing kinds brought in bare: using enum DrawingObjectType" },
        { "one kind brought in bare", nullptr,
            "using DrawingObjectType::line;\nbool f(DrawingObjectType t) { return t == line; }\n",
            "the drawing kinds brought in bare: using DrawingObjectType::line;" },
        { "two kinds held in variables, kinds in comments and strings", nullptr,
            "bool f(DrawingObjectType a, DrawingObjectType b) { return a == b; } // a == DrawingObjectType::zoom\n"
            "const char* s = \"case DrawingObjectType::zoom:\";\n/* switch (t) { case DrawingObjectType::line: } */\n"
            "DrawingObjectType g() { return DrawingObjectType::quadrant; }\n",
            nullptr },
    };
    for (const Planted& planted : cases) {
        SCOPED_TRACE(planted.what);
        // A new folder for each case, removed at the end of the loop body, keeps one case's header
        // from supplying an alias to the next.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QStringList files;
        // The header is handed to the script along with the source, because planted.cpp alone does
        // not tell that PlantedKind stands for DrawingObjectType.
        if (planted.header) {
            files << folder.filePath(QStringLiteral("planted.h"));
            ASSERT_TRUE(writeTestFile(files.back(), planted.header));
        }
        files << folder.filePath(QStringLiteral("planted.cpp"));
        ASSERT_TRUE(writeTestFile(files.back(), planted.source));
        const QString findings = checkKinds(files);
        if (planted.finding) {
            EXPECT_TRUE(findings.contains(QString::fromUtf8(planted.finding))) << findings.toStdString();
            // The finding must point at the source, where the kind is used, and not just at the
            // header with the alias.
            EXPECT_TRUE(findings.contains(QStringLiteral("planted.cpp:"))) << findings.toStdString();
        } else {
            EXPECT_TRUE(findings.isEmpty()) << findings.toStdString();
        }
    }
}
