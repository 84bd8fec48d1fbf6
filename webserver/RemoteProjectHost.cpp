/*
 * Gives the interface's virtual destructor its single out-of-line definition.
 */
#include "webserver/RemoteProjectHost.h"

RemoteProjectHost::~RemoteProjectHost() = default;
