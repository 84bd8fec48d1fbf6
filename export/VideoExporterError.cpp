/*
 * Turns each export error into the localized sentence shown to the user.
 */
#include "export/VideoExporterError.h"

#include "platform/Localized.h"

QString localizedDescription(VideoExporterError error)
{
    switch (error) {
    case VideoExporterError::ExporterStuck:
        return localized(
            "Exporter got stuck and stopped for unknown reason", "Exporter got stuck and stopped for unknown reason");
    case VideoExporterError::FileNotFound:
        return localized("The file is not found on disk", "The file is not found on disk");
    case VideoExporterError::IncorrectDuration:
        return localized("Incorrect duration", "Incorrect duration");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about an enumerator that has no text.
    return {};
}
