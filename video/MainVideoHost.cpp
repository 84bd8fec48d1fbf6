/*
 * Defines the virtual destructor, through which a host can be destroyed as its base.
 */
#include "video/MainVideoHost.h"

MainVideoHost::~MainVideoHost() = default;
