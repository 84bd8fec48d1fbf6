#include "platform/ApplicationTermination.h"

namespace {
bool terminating = false;
} // namespace

bool ApplicationTermination::isTerminating()
{
    return terminating;
}

void ApplicationTermination::setTerminating(bool value)
{
    terminating = value;
}
