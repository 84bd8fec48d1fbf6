// Build tool: renders SVG icons to PNG files of the given pixel sizes with Qt's SVG renderer.
// Usage: quorlane-render-icons <icon.svg> <size> <out.png> [<size> <out.png>]...
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: %s <icon.svg> <size> <out.png> [<size> <out.png>]...\n", argv[0]);
        return 2;
    }
    // Raster painting needs no application object (nor a display).
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "%s: not a valid SVG file\n", argv[1]);
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > 4096) {
            std::fprintf(stderr, "%s: not a pixel size\n", argv[i]);
            return 2;
        }
        QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        const QString out = QString::fromLocal8Bit(argv[i + 1]);
        QDir().mkpath(QFileInfo(out).absolutePath());
        if (!picture.save(out, "PNG")) {
            std::fprintf(stderr, "%s: could not be written\n", argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
