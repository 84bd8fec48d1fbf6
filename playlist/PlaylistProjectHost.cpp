/*
 * Gives hosts without camera angles a null pointer, static because the getter returns a reference.
 */
#include "playlist/PlaylistProjectHost.h"

PlaylistProjectHost::~PlaylistProjectHost() = default;

const std::shared_ptr<Angles>& PlaylistProjectHost::angles() const
{
    static const std::shared_ptr<Angles> none;
    return none;
}
