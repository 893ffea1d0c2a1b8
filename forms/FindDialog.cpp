/*
 * Holds the search dialog's controls and reports their current state on request. It does no
 * searching itself: a click on the find button is passed on as the findNext signal, and the
 * receiver then reads the text and options.
 */
#include "forms/FindDialog.h"

#include "forms/TypedText.h"

#include "ui_FindDialog.h"

namespace vorpel {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::FindDialog>())
{
    ui_->setupUi(this);
    showFieldsInCp932Characters(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // These pointers are borrowed from the generated form, so they are set only after setupUi has
    // created the widgets.
    findTextEdit = ui_->findTextEdit;
    wholeWordBox = ui_->wholeWordBox;
    matchCaseBox = ui_->matchCaseBox;
    directionGroup = ui_->directionGroup;
    upButton = ui_->upButton;
    downButton = ui_->downButton;
    findNextButton = ui_->findNextButton;
    cancelButton = ui_->cancelButton;

    connect(findNextButton, &QPushButton::clicked, this, &FindDialog::findNext);
    // Cancel only hides the dialog: the object lives on with its text and options.
    connect(cancelButton, &QPushButton::clicked, this, &FindDialog::reject);
}

FindDialog::~FindDialog() = default;

QString FindDialog::findText() const
{
    return findTextEdit->text();
}

bool FindDialog::matchCase() const
{
    return matchCaseBox->isChecked();
}

bool FindDialog::wholeWord() const
{
    return wholeWordBox->isChecked();
}

FindDirection FindDialog::direction() const
{
    // Anything but a checked Down button counts as Up.
    return downButton->isChecked() ? FindDirection::Down : FindDirection::Up;
}

} // namespace vorpel
