#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <utility>
#include <vector>

// The seed corpus and the kept reproducers of one fuzzed reader (fuzz/corpus/<reader>, fuzz/reproducers/<reader>),
// as (file name, bytes), for the tests that replay them through the reader.
inline std::vector<std::pair<QString, QByteArray>> fuzzInputs(const char* reader)
{
    std::vector<std::pair<QString, QByteArray>> inputs;
    for (const char* kind : { "corpus", "reproducers" }) {
        const QDir folder((sourceDir() + QStringLiteral("/fuzz/%1/%2")).arg(QLatin1String(kind), QLatin1String(reader)));
        for (const QString& name : folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            if (name == QLatin1String(".keep"))
                continue;
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                inputs.emplace_back(QStringLiteral("%1/%2").arg(QLatin1String(kind), name), file.readAll());
        }
    }
    return inputs;
}

// Gives every input of the reader to `replay`, which answers whether the reader took it: a seed must be taken, a
// reproducer only answered without a fault.
inline void replayFuzzInputs(const char* reader, const std::function<bool(const QByteArray& bytes)>& replay)
{
    const auto inputs = fuzzInputs(reader);
    EXPECT_FALSE(inputs.empty()) << reader;
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        const bool taken = replay(bytes);
        if (name.startsWith(QLatin1String("corpus/"))) {
            EXPECT_TRUE(taken) << "a seed is refused";
        }
    }
}
