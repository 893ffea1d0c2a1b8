#include "core/RecentFiles.h"

#include <algorithm>

namespace vorpel {

void pushRecentFile(std::array<std::string, 5>& slots, const std::string& path)
{
    auto stop = std::find(slots.begin(), slots.end(), path);
    if (stop == slots.end())
        stop = std::find(slots.begin(), slots.end(), std::string());
    if (stop == slots.end())
        stop = slots.end() - 1;
    // Slot k takes slot k-1, ..., slot 2 takes slot 1; whatever stood in slot k is replaced.
    std::move_backward(slots.begin(), stop, stop + 1);
    slots.front() = path;
}

std::string recentMenuCaption(int slotIndex0, const std::string& path)
{
    return "&" + std::to_string(slotIndex0 + 1) + " " + path;
}

} // namespace vorpel
