#include "services/EasterEgg.h"

#include "platform/Localized.h"

#include <QRandomGenerator>

const QStringList& EasterEgg::insanity()
{
    static const QStringList sayings {
        localized("Computer says no!", "easter egg"),
        localized("Why do you think trying again would work?", "easter egg"),
        localized("Congratualations, you won the repetitive clicking contest!", "easter egg"),
        localized("Didn't I tell you this wouldn't work before?", "easter egg"),
        localized("It's not me it's definitly you!", "easter egg"),
        localized("It's not a bug, it's a feature.", "easter egg"),
        localized("Wow, you don't give up easily", "easter egg"),
        localized("How about you try it again?", "easter egg"),
        localized("Let's do this once more? Just for fun!", "easter egg"),
        localized("Good job, can you click faster than that?", "easter egg"),
        localized("Yea, yea, we heard you the first time!", "easter egg"),
    };
    return sayings;
}

QString EasterEgg::randomInsanity()
{
    const auto& sayings = insanity();
    return sayings.at(static_cast<qsizetype>(QRandomGenerator::global()->bounded(sayings.size())));
}
