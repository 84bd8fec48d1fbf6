#include "playlist/PlaylistProjectHost.h"

PlaylistProjectHost::~PlaylistProjectHost() = default;
