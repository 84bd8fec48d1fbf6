#pragma once

#include <QImage>
#include <QString>

// A bundled symbol ("<name>.svg" of the resources) drawn at twice `side` pixels a side for sharp high-density
// screens, once per name and side; an unknown name gives an empty picture. Main thread.
QImage bundleSymbolImage(const QString& name, int side);
