#include "timeline/ui/TimelineFonts.h"

#include "widgets/DigitalTimeText.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

QFont timelineTimeFont(double pointSize)
{
    // The first is the face the time texts were designed in; the second is Debian's free face of the same kind.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const auto* wanted : { "DS-Digital", "DSEG7 Classic" }) {
            if (families.contains(QString::fromLatin1(wanted)))
                return QString::fromLatin1(wanted);
        }
        return QString();
    }();
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    font.setPointSizeF(pointSize);
    return font;
}

QFont fittedTimelineTimeFont(double pointSize, const QSizeF& box)
{
    // Faces of the same kind differ much in width; the designed size is an upper bound.
    QFont font = timelineTimeFont(pointSize);
    const QString sample = QStringLiteral("00:00:00.000");
    for (double size = pointSize; size > 4; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetricsF metrics(font);
        if (DigitalTimeText::width(font, sample) <= box.width() && metrics.height() <= box.height())
            break;
    }
    return font;
}
