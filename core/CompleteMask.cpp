/*
 * Completes a typed extension by prefixing it: nc and .nc both give *.nc, a.nc gives *a.nc.
 */
#include "core/CompleteMask.h"

#include "core/Cp932Text.h"

namespace vorpel {

std::string CompleteMask(std::string_view typed)
{
    if (cp932::contains(typed, "*."))
        return std::string(typed);
    std::string mask = cp932::contains(typed, ".") ? "*" : "*.";
    mask.append(typed);
    return mask;
}

} // namespace vorpel
