/*
 * Recurses into each child right after comparing it; null means no start or no match.
 */
#include "widgets/ChildViewControllerLookup.h"

QObject* findChildViewController(const QObject* start, const QString& className)
{
    if (!start)
        return nullptr;
    for (QObject* child : start->children()) {
        // An exact name match: a subclass with its own Q_OBJECT is not found by its base's name.
        if (QLatin1String(child->metaObject()->className()) == className)
            return child;
        if (QObject* found = findChildViewController(child, className))
            return found;
    }
    return nullptr;
}
