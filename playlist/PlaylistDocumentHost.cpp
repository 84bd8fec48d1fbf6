/*
 * Defines the interface's virtual destructor out of line, in one translation unit.
 */
#include "playlist/PlaylistDocumentHost.h"

PlaylistDocumentHost::~PlaylistDocumentHost() = default;
