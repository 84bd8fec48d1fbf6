/*
 * Keeps two separate flags for the whole process, both false until set; setting one leaves the
 * other as it was.
 */
#include "platform/ApplicationTermination.h"

namespace {
bool terminating = false;
bool sessionEnding = false;
} // namespace

bool ApplicationTermination::isTerminating()
{
    return terminating;
}

void ApplicationTermination::setTerminating(bool value)
{
    terminating = value;
}

bool ApplicationTermination::isSessionEnding()
{
    return sessionEnding;
}

void ApplicationTermination::setSessionEnding(bool ending)
{
    sessionEnding = ending;
}
