#pragma once
// The program's file dialog: Qt's own (non-native) dialog whose side panel lists the mapped
// drives by their letters ("C:", "D:") and whose name field takes a path written the way the
// lists write it ("D:\NC\JOB1\JOB1.LST"), found through the drive map.
#include <QFileDialog>

#include <optional>

namespace vorpel {

class FileNamespace;

class DriveFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit DriveFileDialog(QWidget* parent, const QString& caption = QString());

    // Shows the drives of files in the side panel and takes typed program paths through it;
    // null leaves the dialog as Qt makes it. Call once the dialog's mode is set.
    void useDrives(const FileNamespace* files);

    // A program path typed into the name field is replaced by the host path it names before
    // the dialog goes on as it would with that path typed.
    void accept() override;

private:
    void labelDrives();
    void allowTypedProgramPath();

    const FileNamespace* files_ = nullptr;
    QList<QPair<QString, QString>> driveLabels_; // host folder, "C:" (or "C: D:" when shared)
    bool labelling_ = false;
};

// True when text starts with a drive letter and a colon, as the lists write paths.
bool looksLikeProgramPath(const QString& text);

// The host path a typed program path stands for: the existing entry it names, else where it
// would be created; none when its drive is not mapped or the text is no program path.
std::optional<QString> hostPathForTyped(const FileNamespace& files, const QString& typed);

} // namespace vorpel
