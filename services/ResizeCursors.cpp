/*
 * Builds mouse cursors from bundled images and keeps one for each resize direction. Each accessor
 * holds a static that madeOnce fills: it asks fromResource for the image cursor and falls back to
 * a Qt shape. fromResource finds the picture, renders it for the screen and takes the click point
 * from hotSpot. The QGuiApplication must exist before the first call, and a later change of screen
 * does not alter a cursor already kept.
 */
#include "services/ResizeCursors.h"

#include "platform/PropertyList.h"
#include "services/Bundle.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Cursor images are drawn for this size in points.
constexpr int cursorPoints = 24;

QCursor madeOnce(const char* name, Qt::CursorShape fallback)
{
    std::optional<QCursor> cursor = ResizeCursors::fromResource(QString::fromLatin1(name));
    return cursor ? *cursor : QCursor(fallback);
}

} // namespace

QPoint ResizeCursors::hotSpot(const QString& path)
{
    if (path.isEmpty())
        return {};
    const Expected<QVariant> read = PropertyList::readFile(path);
    if (!read || read->typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap list = read->toMap();
    // A missing key gives an invalid variant, so it counts as 0, as does a number stored as text.
    // Fractions round to the nearest integer: 11.5 gives 12.
    const auto number = [&list](const char* key) {
        const QVariant value = list.value(QString::fromLatin1(key));
        const int type = value.typeId();
        const bool numeric = type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::Int;
        return numeric ? int(std::lround(value.toDouble())) : 0;
    };
    return QPoint(number("hotx"), number("hoty"));
}

std::optional<QCursor> ResizeCursors::fromResource(const QString& name)
{
    std::optional<QString> image = Bundle::pathForResource(name, QStringLiteral("svg"));
    if (!image)
        image = Bundle::pathForResource(name, QStringLiteral("png"));
    if (!image)
        return std::nullopt;
    const QIcon icon(*image);
    // Sharp at the screen's scale factor (1, 2 or 3).
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A ratio of 1.25 gives 1, 1.5 gives 2 and 4 is held at 3.
    const double ratio = screen ? std::clamp(std::round(screen->devicePixelRatio()), 1.0, 3.0) : 1.0;
    QPixmap pixmap = icon.pixmap(QSize(cursorPoints, cursorPoints), ratio);
    if (pixmap.isNull())
        return std::nullopt;
    // Without a list the hot spot is (0, 0), the top left corner; QCursor would take the centre
    // only for negative values.
    const QPoint spot = hotSpot(Bundle::pathForResource(name, QStringLiteral("plist")).value_or(QString()));
    return QCursor(pixmap, spot.x(), spot.y());
}

const QCursor& ResizeCursors::resizeEast()
{
    // The fallback is kept too, so a missing image is not looked up again.
    static const QCursor cursor = madeOnce("resizeeast", Qt::SizeHorCursor);
    return cursor;
}

const QCursor& ResizeCursors::resizeWest()
{
    static const QCursor cursor = madeOnce("resizewest", Qt::SizeHorCursor);
    return cursor;
}

const QCursor& ResizeCursors::resizeNorth()
{
    static const QCursor cursor = madeOnce("resizenorth", Qt::SizeVerCursor);
    return cursor;
}

const QCursor& ResizeCursors::resizeSouth()
{
    static const QCursor cursor = madeOnce("resizesouth", Qt::SizeVerCursor);
    return cursor;
}

const QCursor& ResizeCursors::resizeNorthEast()
{
    // North-east and south-west lie on one diagonal and share a fallback shape.
    static const QCursor cursor = madeOnce("resizenortheast", Qt::SizeBDiagCursor);
    return cursor;
}

const QCursor& ResizeCursors::resizeSouthWest()
{
    static const QCursor cursor = madeOnce("resizesouthwest", Qt::SizeBDiagCursor);
    return cursor;
}

const QCursor& ResizeCursors::resizeSouthEast()
{
    static const QCursor cursor = madeOnce("resizesoutheast", Qt::SizeFDiagCursor);
    return cursor;
}

const QCursor& ResizeCursors::resizeNorthWest()
{
    static const QCursor cursor = madeOnce("resizenorthwest", Qt::SizeFDiagCursor);
    return cursor;
}
