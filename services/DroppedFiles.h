#pragma once

#include <QStringList>

class QMimeData;

// The local files of a drag, in the order it carries them; other addresses are passed over.
QStringList droppedLocalFiles(const QMimeData* data);
