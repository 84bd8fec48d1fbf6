#pragma once

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// What another user who may write into a document's folder can plant there: links at every name a temporary of
// `purpose` beside `target` was once made under (this host and process, a counter from 1), all to `linkTarget`. The
// names used now carry a random part, which nobody can plant first.
inline void plantLinksAtCountedTemporaryNames(
    const QString& target, AtomicFile::Purpose purpose, const QString& linkTarget, int count = 400)
{
    const QString made = QFileInfo(AtomicFile::temporaryPathFor(target, purpose)).fileName();
    // ".<name>.<host>-<pid>-" and the suffix around the random part.
    const qsizetype suffixAt = made.lastIndexOf(QLatin1Char('.'));
    const QString prefix = made.left(made.lastIndexOf(QLatin1Char('-'), suffixAt) + 1);
    for (int counter = 1; counter <= count; ++counter)
        ASSERT_TRUE(QFile::link(
            linkTarget, QFileInfo(target).dir().filePath(prefix + QString::number(counter) + made.mid(suffixAt))));
}

// The bytes of the file at `path`; none when it cannot be read.
inline QByteArray plantedLinksFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
