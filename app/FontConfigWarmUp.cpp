#include "app/FontConfigWarmUp.h"

#include "platform/ThreadPoolWork.h"

#include <fontconfig/fontconfig.h>

void FontConfigWarmUp::start()
{
    // Fontconfig makes its one configuration once, whoever asks first; Qt's font database asks for it again.
    startOnThreadPool([] { FcInit(); });
}
