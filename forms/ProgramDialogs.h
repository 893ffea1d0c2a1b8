#pragma once
// The program's dialogs service: the Qt dialogs, with the open dialog that previews text
// (COpenTextDialog) for FileDialogKind::OpenWithPreview. Everything else about the file
// dialogs (filters, selected entry, folder, default extension) is QtDialogs' own.
#include "platform/QtDialogs.h"

namespace vorpel {

class SystemCalls;

class ProgramDialogs : public QtDialogs {
public:
    // sys: how the preview reads the files the user selects.
    explicit ProgramDialogs(SystemCalls& sys);

protected:
    std::unique_ptr<QFileDialog> newFileDialog(const FileDialogRequest& request) override;

private:
    SystemCalls& sys_;
};

} // namespace vorpel
