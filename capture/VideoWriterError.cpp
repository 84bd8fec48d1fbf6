/*
 * Gives the live feed's failure its translated text, in a switch without default so compilers can
 * flag an unhandled value.
 */
#include "capture/VideoWriterError.h"

#include "platform/Localized.h"

QString localizedDescription(VideoWriterError error)
{
    switch (error) {
    case VideoWriterError::problemWithSegmentedData:
        break;
    }
    return localized("There was a problem with the live feed for Qorl Remote",
        "Error when live feed stopped working for Qorl Remote");
}
