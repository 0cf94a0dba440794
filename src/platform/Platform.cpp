#include "Platform.h"

#include "HeadlessPlatform.h"

std::unique_ptr<Platform> Platform::create()
{
#ifdef VARNELO_WITH_X11
    if (auto x11 = createX11Platform())
        return x11;
#endif
    return std::make_unique<HeadlessPlatform>();
}
