#pragma once
// The program's dialogs service: the Qt dialogs, with the open dialog that previews text
// (COpenTextDialog) for FileDialogKind::OpenWithPreview. Everything else about the file
// dialogs (filters, selected entry, folder, default extension) is QtDialogs' own.
#include "platform/QtDialogs.h"

namespace vorpel {

class SystemCalls;

class ProgramDialogs : public QtDialogs {
public:
    // sys: how the preview reads the files the user selects. files: the drives every file
    // dialog lists and takes typed program paths through (null: none).
    explicit ProgramDialogs(SystemCalls& sys, const FileNamespace* files = nullptr);

protected:
    std::unique_ptr<DriveFileDialog> newFileDialog(const FileDialogRequest& request) override;

private:
    SystemCalls& sys_;
};

} // namespace vorpel
