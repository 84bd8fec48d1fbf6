/*
 * Defines the host's destructor out of line, with its default behaviour.
 */
#include "Webserver/RemoteProjectHost.h"

RemoteProjectHost::~RemoteProjectHost() = default;
