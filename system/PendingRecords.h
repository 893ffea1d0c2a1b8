#pragma once
// The pending file: records the history could not take when they were made (its database locked
// longer than the wait, a full disk, a read-only database) wait beside the database, in
// history.sqlite3.pending, until a run that can write adds them.
//
// The file is a sequence of pieces, each appended whole and flushed to the disk before the run
// goes on. A piece is framed so that a piece cut short (a run killed while writing it, a disk
// that filled) is skipped and every piece after it still read:
//   "VPR1"  u32 length  body[length]  the first 8 bytes of the body's SHA-256
// and the body holds numbers as 8 little-endian bytes and each text or path as its length (u32)
// followed by its bytes, so every path comes back byte for byte whatever it holds.
#include "system/TransferHistory.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

// historyPath + ".pending".
std::string pendingPathOf(const std::string& historyPath);

std::string encodePendingPiece(const PendingTransfer& piece);
// The pieces bytes hold, in order; damaged or cut pieces are left out.
std::vector<PendingTransfer> decodePendingPieces(std::string_view bytes);

// Appends piece to the pending file beside historyPath (made private to the user, with its
// folder, when missing) and flushes it to the disk. 0, or the errno of the step that failed.
int appendPendingPiece(const std::string& historyPath, const PendingTransfer& piece);

// How many transfers the pending file holds; 0 when there is none or it cannot be read.
std::size_t countPendingRecords(const std::string& historyPath);

// Adds every piece of the pending file to history in one transaction, then removes the file.
// A run importing at the same time waits for this one and then finds no file; a run appending
// meanwhile waits too and then starts a new file. Returns how many transfers were added. Throws
// HistoryError with the file left as it was.
std::size_t importPendingRecords(TransferHistory& history, const std::string& historyPath);

} // namespace vorpel
