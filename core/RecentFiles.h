#pragma once
// The five most recently loaded link files, slot 1 the most recent. Paths are code page 932
// bytes compared byte for byte: two spellings of one path are two entries.
#include <array>
#include <string>

namespace vorpel {

// Puts path in slot 1. The slots above the first empty slot (or above the first slot holding
// path, when one does) move down by one; the slots below it stay where they are, so empty slots
// between filled ones, as a settings file may hold them, are kept. With no empty slot and path
// not listed, slot 5 is dropped.
void pushRecentFile(std::array<std::string, 5>& slots, const std::string& path);

// The menu caption of a slot (0-based): "&1 " followed by the path, up to "&5 ".
std::string recentMenuCaption(int slotIndex0, const std::string& path);

} // namespace vorpel
