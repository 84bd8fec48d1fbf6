/*
 * Hands the same bytes to readImage three times: twice as in-memory image data, then as the URL of
 * a local file holding them.
 */
#include "services/ImageExtensions.h"

#include <QCoreApplication>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <cstddef>
#include <cstdint>

// Pictures pasted or dropped: the data as PNG, as TIFF, and as a dropped file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "pasted_image_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("dropped.png"));

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const char* format : { "image/png", "image/tiff" }) {
        // A new object for each pass, so that the TIFF pass does not still offer the PNG data.
        QMimeData mime;
        mime.setData(QLatin1String(format), bytes);
        (void)readImage(&mime);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(bytes);
    // Flushes the buffered bytes to disk, since the drop below carries just the path.
    file.close();
    QMimeData dropped;
    dropped.setUrls({ QUrl::fromLocalFile(path) });
    (void)readImage(&dropped);
    return 0;
}
