#include "forms/HistoryRecording.h"

#include "platform/Dialogs.h"
#include "platform/Services.h"

namespace vorpel {

std::optional<std::string> recordWindowTransfer(Services& services, const TransferRecord& transfer)
{
    if (!services.history)
        return std::nullopt;
    return recordTransfer(*services.history, transfer);
}

void showHistoryFailure(Services& services, QWidget* owner, const std::string& failure)
{
    showMessageBox(services.dialogs, owner, QString::fromStdString(failure),
                   QStringLiteral("転送履歴"), MessageIcon::Warning);
}

} // namespace vorpel
