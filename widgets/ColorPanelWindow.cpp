/*
 * Hands the shared colour panel three callbacks that show the dialog, tell whether it is visible
 * and bring it up to date. All of them work on one dialog pointer; confirmed colours travel back
 * through the panel's setColor.
 */
#include "widgets/ColorPanelWindow.h"

#include "drawing/QorlColorPanel.h"
#include "platform/Localized.h"

#include <QColorDialog>
#include <QPointer>

namespace {

QPointer<QColorDialog>& dialog()
{
    // The dialog is deleted when it closes, which turns this pointer null, so the next show makes
    // a new one.
    static QPointer<QColorDialog> shown;
    return shown;
}

void syncDialog(QColorDialog& window)
{
    const QorlColorPanel& panel = QorlColorPanel::shared();
    window.setOption(QColorDialog::ShowAlphaChannel, panel.showsAlpha());
    // Without a valid panel colour the dialog keeps its current one.
    if (panel.color().isValid())
        window.setCurrentColor(panel.color());
}

} // namespace

void ColorPanelWindow::install()
{
    QorlColorPanel::shared().setWindow({
        .show =
            [] {
                if (!dialog()) {
                    auto* window = new QColorDialog;
                    window->setAttribute(Qt::WA_DeleteOnClose);
                    window->setWindowTitle(localized("Colours", "colour panel title"));
                    // Each confirmed colour is one change of the panel's user.
                    QObject::connect(window, &QColorDialog::colorSelected, window,
                        [](const QColor& color) { QorlColorPanel::shared().setColor(color); });
                    dialog() = window;
                }
                // An already open dialog is updated too, as it may hold an older colour.
                syncDialog(*dialog());
                dialog()->show();
                dialog()->raise();
                dialog()->activateWindow();
            },
        .visible = [] { return dialog() && dialog()->isVisible(); },
        .colorShown =
            [] {
                if (dialog())
                    syncDialog(*dialog());
            },
    });
}
