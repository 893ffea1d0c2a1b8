#pragma once
// The program's dialogs service: the Qt dialogs, with the open dialog that previews text
// (COpenTextDialog) for FileDialogKind::OpenWithPreview.
#include "platform/QtDialogs.h"

class QFileDialog;

namespace vorpel {

class SystemCalls;

class ProgramDialogs : public QtDialogs {
public:
    // sys: how the preview reads the files the user selects.
    explicit ProgramDialogs(SystemCalls& sys);

    // OpenWithPreview runs a COpenTextDialog configured from the request (title, filter and its
    // selected entry, file name, initial folder, default extension) and returns the chosen host
    // path and the filter entry selected when it closed; every other kind is QtDialogs' own.
    std::optional<FileDialogResult> fileDialog(const FileDialogRequest& request) override;

private:
    SystemCalls& sys_;
};

// Applies the request to an open dialog: title, the filter entries (listed with the program's
// own matching), the selected entry, initial folder, file name and default extension.
void configureOpenDialog(QFileDialog& dialog, const FileDialogRequest& request);

// The 1-based entry of the request's filter that the dialog has selected (1 when none matches).
int selectedFilterIndex(const QFileDialog& dialog, const FileDialogRequest& request);

} // namespace vorpel
