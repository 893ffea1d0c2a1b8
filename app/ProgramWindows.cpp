/*
 * Builds the main window and runs its FormCreate, then either makes the other five windows at once
 * or leaves Form1 a callback that makes them later.
 */
#include "app/ProgramWindows.h"

#include "app/ProgramIcon.h"

#include "forms/CopyWindow.h"
#include "forms/JoinWindow.h"
#include "forms/ListEditor.h"
#include "forms/ScanWindow.h"
#include "forms/UserTypesWindow.h"

namespace vorpel {

ProgramWindows::ProgramWindows(Services& services, const QStringList& arguments,
                               SecondaryWindows when)
    : Form1(services), services_(services)
{
    installProgramIcon(); // every window without an icon of its own shows the application's
    Form1.FormCreate(arguments);
    // The callback captures this, which stays valid because the class cannot be copied.
    if (when == SecondaryWindows::AtStart)
        createSecondaryWindows();
    else
        Form1.setWindowMaker([this] { createSecondaryWindows(); });
}

void ProgramWindows::createSecondaryWindows()
{
    // Form2 is set first, so it stands for the whole set.
    if (Form2)
        return;
    Form2 = new TForm2(Form1, services_, &Form1);
    User = new TUser(Form1, services_, &Form1);
    Form3 = new TForm3(Form1, services_, &Form1);
    // Form4 is given Form2, so Form2 has to be made before it.
    Form4 = new TForm4(Form1, services_, *Form2, &Form1);
    PlusForm = new TPlusForm(Form1, services_, &Form1);
    Form1.attachWindows(*Form2, *User, *Form3, *Form4, *PlusForm);
}

ProgramWindows::~ProgramWindows() = default;

} // namespace vorpel
