#pragma once

#include <QObject>
#include <QString>

// The first object below `start` whose class name equals `className`, searched depth first in pre-order over the
// objects' children in their order; `start` itself is never compared. Finds a pane in a window without knowing
// where its layout put it. Main thread.
QObject* findChildViewController(const QObject* start, const QString& className);

template <typename T>
T* findChildViewController(const QObject* start)
{
    return qobject_cast<T*>(findChildViewController(start, QString::fromLatin1(T::staticMetaObject.className())));
}
