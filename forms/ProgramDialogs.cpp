#include "forms/ProgramDialogs.h"

#include "forms/COpenTextDialog.h"

namespace vorpel {

ProgramDialogs::ProgramDialogs(SystemCalls& sys, const FileNamespace* files)
    : QtDialogs(files), sys_(sys)
{}

std::unique_ptr<DriveFileDialog> ProgramDialogs::newFileDialog(const FileDialogRequest& request)
{
    if (request.kind != FileDialogKind::OpenWithPreview)
        return QtDialogs::newFileDialog(request);
    // One dialog per use: its preview controls and check box start afresh every time.
    return std::make_unique<COpenTextDialog>(*this, sys_, request.owner);
}

} // namespace vorpel
