/*
 * Turns an end-point type into its stored text; a value other than Background gives "Default".
 */
#include "reports/VPEndPointType.h"

QString storedName(VPEndPointType type)
{
    return type == VPEndPointType::Background ? QStringLiteral("Background") : QStringLiteral("Default");
}
