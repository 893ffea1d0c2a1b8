#pragma once
// The six windows of the program, created in their order: the main window (whose FormCreate
// runs before the next window is created), then the scan, user-types, list-editor, copy and
// join windows. Built from a Services bundle, so tests build the whole program with fakes.
#include "app/MainForm.h"

#include <QStringList>

namespace vorpel {

class TForm2;
class TUser;
class TForm3;
class TForm4;
class TPlusForm;

class ProgramWindows {
public:
    ProgramWindows(Services& services, const QStringList& arguments);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TForm1 Form1;
    // Owned by Form1, as Qt children: they live as long as the main window.
    TForm2* Form2 = nullptr;
    TUser* User = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TPlusForm* PlusForm = nullptr;
};

} // namespace vorpel
