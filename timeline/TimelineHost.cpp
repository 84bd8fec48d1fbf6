/*
 * Supplies the base destructor and the default for hosts without angles.
 */
#include "timeline/TimelineHost.h"

TimelineHost::~TimelineHost() = default;

const std::shared_ptr<Angles>& TimelineHost::angles() const
{
    // Static, since the returned reference must outlive the call.
    static const std::shared_ptr<Angles> none;
    return none;
}
