#pragma once
// The main window's text search: BitBtn8 ("文字列検索") shows the find dialog, and each Find Next
// of the dialog runs one search step over the lines the list shows.
namespace vorpel {

class Dialogs;
class FindDialog;
class MainWindowPort;

// Shows the dialog modelessly and returns at once; an open dialog comes to the front. Its text
// and options are left as the user last set them.
void openFindDialog(FindDialog& dialog);

// One search step (findStep) from the list's selection in the dialog's direction. A hit is
// selected without a click event, so Label1 keeps its text and nothing is opened; no hit
// shows "検索文字列が見当たりません！" and leaves the selection. The dialog keeps the focus.
void findInList(MainWindowPort& main, Dialogs& dialogs, FindDialog& dialog);

} // namespace vorpel
