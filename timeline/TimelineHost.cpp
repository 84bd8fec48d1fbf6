#include "timeline/TimelineHost.h"

TimelineHost::~TimelineHost() = default;
