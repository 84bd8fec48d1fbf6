#include "services/SymbolImage.h"

#include "services/Bundle.h"

#include <QPainter>
#include <QSvgRenderer>

#include <map>
#include <utility>

QImage bundleSymbolImage(const QString& name, int side)
{
    static std::map<std::pair<QString, int>, QImage> drawn;
    const auto key = std::make_pair(name, side);
    if (const auto found = drawn.find(key); found != drawn.end())
        return found->second;
    QImage image;
    if (const auto path = Bundle::pathForResource(name, QStringLiteral("svg"))) {
        QSvgRenderer renderer(*path);
        if (renderer.isValid()) {
            image = QImage(side * 2, side * 2, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
        }
    }
    drawn.emplace(key, image);
    return image;
}
