#pragma once
// The windows' side of the transfer history: a copy or a join is recorded after it has run, and
// a history that cannot be written is told once, in a box after the command, without changing
// anything the command did.
#include "system/TransferHistory.h"

#include <optional>
#include <string>

class QWidget;

namespace vorpel {

struct Services;

// Records transfer when the services name a history; the failure's text, or nothing.
std::optional<std::string> recordWindowTransfer(Services& services, const TransferRecord& transfer);

// The box that tells the user the transfer was not recorded.
void showHistoryFailure(Services& services, QWidget* owner, const std::string& failure);

} // namespace vorpel
