#pragma once

#include "project/ImportFormat.h"

#include <vector>

// The registry of File ▸ Import's formats, in the menu's order, and the one way each is chosen: its panel, then its
// reader. A new format is one entry of `all()` with its reader. Main thread; panels go through the installed
// ProjectWindows, alerts through Functions.
class ImportFormats {
public:
    static const std::vector<ImportFormat>& all();
    // The format whose command has that name; null when none has.
    static const ImportFormat* named(const QString& name);

    // The format's panel, then, when it gives files, the reader. Without installed windows nothing happens.
    // `format` is one of all()'s, which live as long as the program: the panel's answer comes later.
    static void choose(const ImportFormat& format, ProjectDocument& project);
    // A provider panel's answer: the colours are stored (opaque, in sRGB) before the files are looked at; without
    // the files the reader needs only the format's warning shows.
    static void answerProviderPanel(const ImportFormat& format, ProjectDocument& project, const QStringList& paths,
        const ProjectWindows::ProviderImportSettings& settings);
};
