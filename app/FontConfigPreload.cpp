/*
 * Runs FcInit on a thread that the constructor starts and wait() or the destructor joins.
 */
#include "app/FontConfigPreload.h"

#include <fontconfig/fontconfig.h>

namespace vorpel {

FontConfigPreload::FontConfigPreload() : reader_([] { FcInit(); }) {}

FontConfigPreload::~FontConfigPreload()
{
    wait();
}

void FontConfigPreload::wait()
{
    if (reader_.joinable())
        reader_.join();
}

} // namespace vorpel
