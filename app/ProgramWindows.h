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

// When the secondary windows are made: all at once after the main window (tests, which reach
// them at once), or when the first command needs one of them (the program: the main window
// then appears without waiting for five windows nobody sees yet). Either way they are made
// in their order, once.
enum class SecondaryWindows { AtStart, OnFirstUse };

class ProgramWindows {
public:
    ProgramWindows(Services& services, const QStringList& arguments,
                   SecondaryWindows when = SecondaryWindows::AtStart);
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    // Makes the five secondary windows, unless they exist already.
    void createSecondaryWindows();

    TForm1 Form1;
    // Owned by Form1, as Qt children: they live as long as the main window.
    TForm2* Form2 = nullptr;
    TUser* User = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;
    TPlusForm* PlusForm = nullptr;

private:
    Services& services_;
};

} // namespace vorpel
