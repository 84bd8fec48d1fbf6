/*
 * Fills a combo box with the installed families and adds an entry for a stored name that is not
 * among them. The added entry carries the stored name as item data, which is how chosenFamily
 * tells it from an installed family.
 */
#include "widgets/FontFamilyPopUp.h"

#include "platform/Localized.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

FontFamilyPopUp::FontFamilyPopUp(QWidget* parent)
    : QComboBox(parent)
{
    addItems(QFontDatabase::families());
}

void FontFamilyPopUp::showFamily(const QString& family, const QFont& drawnWith)
{
    if (family.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    if (findText(family) < 0 && findData(family) < 0)
        insertItem(0,
            localized("%@, shown as %@", "font menu, a font this computer lacks, args = stored font name, "
                                         "installed font that draws it",
                family, QFontInfo(drawnWith).family()),
            family);
    // Data is searched first, because an added entry's title is not its family name.
    const int stored = findData(family);
    setCurrentIndex(stored >= 0 ? stored : findText(family));
}

QString FontFamilyPopUp::chosenFamily() const
{
    if (currentIndex() < 0)
        return QString();
    return currentData().isValid() ? currentData().toString() : currentText();
}
