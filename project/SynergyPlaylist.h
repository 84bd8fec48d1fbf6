#pragma once

#include "imports/SynergyImport.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Makes a stand-alone playlist package of a checked export folder: one item per clip, named by its title, its
// description as comment, the parts of its Synergy string as events and a copy of its video as its own angle.
//
// The package is built under a hidden name beside the target and takes the target's name only when complete (a
// package there before is replaced only then); a failed copy or a cancel removes it. The copies run off the main
// thread; `progress` (0-100) and `finished` run on the main thread.
class SynergyPlaylist {
public:
    struct Outcome {
        bool made = false;
        bool cancelled = false;
        // Why the package was not made.
        std::optional<QString> error;
        // The clips left out: lines without a title, Synergy string or clock, and videos that could not be read.
        QStringList skipped;
        // The clips whose clock could not be read, which start at 0.
        QStringList unreadableClocks;
    };
    // What the import left out or could not read, naming the export's table; nothing when it read all.
    static std::optional<QString> summary(const Outcome& outcome, const SynergyImport& import);
    static void make(const SynergyImport& import, const QString& target, std::shared_ptr<std::atomic<bool>> cancel,
        std::function<void(double percent)> progress, std::function<void(const Outcome&)> finished);

    // The suggested package name: the "Game" of the first line, without characters a file name cannot carry.
    static QString suggestedName(const SynergyImport& import);
};
