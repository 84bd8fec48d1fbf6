// The labels of the running tagging buttons over the main video while it is full screen, and the full-screen
// screen's upkeep of the pane.
#include "video/ui/VideoViewController.h"

#include "export/OverlaySettings.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariableColor.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/ui/OverlayTextField.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

// Gaps of the labels: between them and from the top, from the right edge and between columns, and the least
// room a column leaves at the bottom.
constexpr int labelGap = 10;
constexpr int edgeGap = 20;
constexpr int bottomRoom = 85;

QColor labelColorOf(const HighlightButton& button)
{
    if (const auto& variable = button.backgroundColorVariable()) {
        if (variable->replacementColor())
            return *variable->replacementColor();
        if (variable->buildColor())
            return *variable->buildColor();
        return Qt::yellow;
    }
    return button.backgroundColor();
}

} // namespace

void VideoViewController::addActiveHighlightButton(const std::shared_ptr<HighlightButton>& button)
{
    if (!button)
        return;
    if (std::find(m_activeHighlightButtons.begin(), m_activeHighlightButtons.end(), button)
        == m_activeHighlightButtons.end())
        m_activeHighlightButtons.push_back(button);
    rebuildActiveHighlightLabels();
}

void VideoViewController::removeActiveHighlightButton(const std::shared_ptr<HighlightButton>& button)
{
    std::erase(m_activeHighlightButtons, button);
    rebuildActiveHighlightLabels();
}

double VideoViewController::overlayFontSize() const
{
    return OverlaySettings::fontSize(OverlaySettings::fontSizeTitle(), width());
}

void VideoViewController::rebuildActiveHighlightLabels()
{
    for (OverlayTextField* label : m_overlays)
        delete label;
    m_overlays.clear();
    const QVariant shown
        = Preferences::get(QString::fromLatin1(PreferenceIdentifier::General::showActiveHighlightsOnVideo), true);
    if (!isInFullScreenMode() || m_activeHighlightButtons.empty() || shown.typeId() != QMetaType::Bool
        || !shown.toBool())
        return;
    const double size = overlayFontSize();
    int top = labelGap;
    int shift = 0;
    int column = 0;
    for (const auto& button : m_activeHighlightButtons) {
        auto* label = new OverlayTextField(this);
        label->setObjectName(QStringLiteral("activeHighlightLabel"));
        label->setText(button->name());
        label->setColors(button->nameColor(), labelColorOf(*button));
        label->setTextSize(size);
        const QSize cell = label->sizeHint();
        label->setGeometry(width() - cell.width() - edgeGap - shift, top, cell.width(), cell.height());
        label->show();
        label->raise();
        m_overlays.push_back(label);
        column = std::max(column, cell.width());
        top += cell.height() + labelGap;
        if (height() - top < bottomRoom) {
            shift += column + edgeGap;
            top = labelGap;
            column = 0;
        }
    }
}

void VideoViewController::resizeEvent(QResizeEvent* event)
{
    QorlViewController::resizeEvent(event);
    // The labels follow the full-screen window's size as it arrives.
    if (!m_overlays.empty() || (isInFullScreenMode() && !m_activeHighlightButtons.empty()))
        rebuildActiveHighlightLabels();
}

void VideoViewController::tellMissingFullScreenScreen()
{
    // Once per stored choice: the same missing screen is not reported on every full screen.
    static QString reported;
    const QString stored = Preferences::getString(
        QString::fromLatin1(PreferenceIdentifier::Playback::selectedScreenForFullscreen), QString());
    if (stored == reported)
        return;
    reported = stored;
    Functions::showMessage(localized("The screen chosen for full screen is not connected. The video goes full screen "
                                     "on the screen of its window.",
                               "message when the full-screen screen of the preferences is missing"),
        AlertStyle::informational, window());
}
