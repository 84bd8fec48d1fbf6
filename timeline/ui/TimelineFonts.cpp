#include "timeline/ui/TimelineFonts.h"

#include <QFontDatabase>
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
