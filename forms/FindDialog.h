#pragma once
// The find dialog of the text search: find text, whole word, match case, direction (Down at
// first), Find Next and Cancel. Modeless; one object serves the whole run, so the text and the
// options the user chose last are still there when it is shown again.
#include "core/FindStep.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class FindDialog;
}

namespace vorpel {

class FindDialog : public QDialog {
    Q_OBJECT

public:
    explicit FindDialog(QWidget* parent = nullptr);
    ~FindDialog() override;

    QString findText() const;
    bool matchCase() const;
    bool wholeWord() const;
    FindDirection direction() const;

    // The controls, for the code that drives the dialog in tests.
    QLineEdit* findTextEdit = nullptr;
    QCheckBox* wholeWordBox = nullptr;
    QCheckBox* matchCaseBox = nullptr;
    QGroupBox* directionGroup = nullptr;
    QRadioButton* upButton = nullptr;
    QRadioButton* downButton = nullptr;
    QPushButton* findNextButton = nullptr;
    QPushButton* cancelButton = nullptr;

signals:
    // The user pressed "次を検索" (or Enter in the dialog): one search step is wanted.
    void findNext();

private:
    std::unique_ptr<Ui::FindDialog> ui_;
};

} // namespace vorpel
