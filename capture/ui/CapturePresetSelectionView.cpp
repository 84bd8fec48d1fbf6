/*
 * Stores an edited preset name through the preset source and then has the outline select the
 * preset's row again. The form holds the source weakly and finds the outline by walking up its
 * parents, so either may be absent when an edit ends.
 */
#include "capture/ui/CapturePresetSelectionView.h"

#include "capture/CapturePresetSources.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>

CapturePresetSelectionView::CapturePresetSelectionView(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("presetNameField"));
    layout->addWidget(name);
    // Return ends the edit too: one signal, so a Return saves once.
    connect(name, &QLineEdit::editingFinished, this, &CapturePresetSelectionView::save);
}

void CapturePresetSelectionView::clear()
{
    updateDelegate.reset();
    // Without an id, save returns at once, so an edit that ends on the emptied form stores
    // nothing.
    uuid.reset();
    name->clear();
}

void CapturePresetSelectionView::save()
{
    if (!uuid)
        return;
    // Taken before the outline reselects the row, which shows the preset again and so resets this form.
    const QUuid shown = *uuid;
    // When the source is gone nothing is stored, but the row is still selected.
    if (const auto preset = updateDelegate.lock()) {
        if (!preset->save(shown, name->text())) {
            CaptureDeviceSelectionMenuViewController::tellNotSaved(window());
            return;
        }
    }
    if (auto* outline = menuViewController())
        outline->selectItem(CaptureDeviceSelectionMenuViewController::identity(shown));
}

// The nearest splitter above decides: if its first widget is no outline, the result is null and
// the search doesn't go further up.
CaptureDeviceSelectionMenuViewController* CapturePresetSelectionView::menuViewController() const
{
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* split = qobject_cast<QSplitter*>(above)) {
            return split->count() > 0 ? qobject_cast<CaptureDeviceSelectionMenuViewController*>(split->widget(0))
                                      : nullptr;
        }
        // Tested after the splitter cast, so a splitter that is itself the window still counts.
        if (above->isWindow())
            break;
    }
    return nullptr;
}
