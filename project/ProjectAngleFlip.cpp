/*
 * Turns the one angle of the current layout by half a turn, or back again, and announces the
 * change with the angle as the notification's object.
 */
#include "project/ProjectDocument.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "services/Functions.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"

#include <numbers>

void ProjectDocument::flipAngleHorizontal()
{
    const auto& layout = m_currentAngleLayout;
    // No layout, several positions and an angle that no longer exists all give null here and lead
    // to the same message.
    const auto angle = layout && layout->positions.size() == 1 ? layout->positions.front().angle.lock() : nullptr;
    if (!angle) {
        Functions::showMessage(localized("Please select a single angle, not an angle layout to flip. The angle will be "
                                         "flipped in all angle layouts it's used.",
                                   "Warning when user tries to flip an angle layout."),
            AlertStyle::informational, windowForSheet());
        return;
    }
    // The value is in radians. Zero becomes pi, and any other value goes back to zero, so flipping
    // twice restores an unturned angle.
    angle->rotateAngle = angle->rotateAngle == 0 ? std::numbers::pi : 0;
    // The project stores the turned angle and the video pane shows it.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::angleUpdated), angle.get());
}
