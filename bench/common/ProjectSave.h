#pragma once

#include "project/ProjectDocument.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <optional>

// Saves the project and waits for its files to be written; a failed save ends the benchmark.
inline void saveAndWait(ProjectDocument& document, Document::SaveOperation operation, const QString& path)
{
    bool done = false;
    document.saveTo(path, document.fileType(), operation, [&](const std::optional<Error>& error) {
        if (error)
            qFatal("the benchmark's save failed: %s", qPrintable(error->localizedDescription()));
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}
