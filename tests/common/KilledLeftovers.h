#pragma once

#include "platform/AtomicFile.h"

#include <QString>
#include <QStringList>

#include <vector>

// Temporaries as a crash leaves them: made beside their targets through the application's own code
// (SiblingTemporary) by a process of their own, which is then killed. A file holds a few bytes, a folder a video; a
// committed folder was built as a package is and renamed to its target before the kill, the name it was built
// under told.
namespace KilledLeftovers {

struct Wanted {
    QString target;
    AtomicFile::Purpose purpose = AtomicFile::Purpose::save;
    bool folder = false;
    bool committed = false;
};

// Makes them in another run of this program; the paths made, in the order asked (empty when that run failed).
QStringList make(const std::vector<Wanted>& wanted);
// Called first by the tests' main: in the run `make` starts, makes what it asks and is killed there; otherwise
// nothing.
void makeWhenAsked(int argc, char** argv);

} // namespace KilledLeftovers
