#pragma once

#include <QString>
#include <QStringList>

// The events of a highlight as one CSV field: the names joined by commas, as other programs write them. A name that
// holds a comma or begins with a double quote is enclosed in double quotes (doubled inside), so that it reads back
// whole; every other name is written as it is, and a plain comma list reads as before.
class EventNameList {
public:
    static QString join(const QStringList& names);
    // The names of the field: split at the commas outside enclosed names, not trimmed, empty names dropped. A
    // double quote at a name's start that does not enclose it up to a comma or the end is part of the name.
    static QStringList split(const QString& text);
};
