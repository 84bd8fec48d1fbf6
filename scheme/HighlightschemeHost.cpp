/*
 * Gives the host interface's virtual destructor its one definition.
 */
#include "scheme/HighlightschemeHost.h"

HighlightschemeHost::~HighlightschemeHost() = default;
