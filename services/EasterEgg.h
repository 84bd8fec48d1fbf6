#pragma once

#include <QString>
#include <QStringList>

// Sayings for an analyst who repeats an action that was refused.
class EasterEgg {
public:
    static const QStringList& insanity();
    // One of them, picked uniformly at random.
    static QString randomInsanity();
};
