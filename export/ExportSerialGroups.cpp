/*
 * Builds each queue once in a function-local static, whose callback does nothing but call
 * DockProgress::update().
 */
#include "export/ExportSerialGroups.h"

#include "export/DockProgress.h"
#include "services/SerialGroup.h"

SerialGroup& exportSerialGroup()
{
    static SerialGroup group([] { DockProgress::update(); });
    return group;
}

SerialGroup& standaloneExportSerialGroup()
{
    static SerialGroup group([] { DockProgress::update(); });
    return group;
}
