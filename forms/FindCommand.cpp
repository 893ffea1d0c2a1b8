#include "forms/FindCommand.h"

#include "core/FindStep.h"
#include "forms/FindDialog.h"
#include "forms/MainWindowPort.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"

namespace vorpel {

void openFindDialog(FindDialog& dialog)
{
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void findInList(MainWindowPort& main, Dialogs& dialogs, FindDialog& dialog)
{
    // The lines are code page 932; a text holding a character that code page cannot hold can
    // occur in none of them, so it simply finds nothing. A character the list shows for either
    // of its two codes is found under both, and the lines are split into characters as the list
    // decodes them.
    const EncodeResult encoded = encodeCp932(dialog.findText());
    const int hit = encoded.ok()
        ? findStep(main.shownLines(), main.selectedLine(), encoded.bytes, dialog.direction(),
                   cp932SameCharacterCodes(), &cp932PairRule())
        : -1;
    if (hit >= 0) {
        main.selectLineQuietly(hit);
    } else {
        showMessageBox(dialogs, nullptr, QStringLiteral("検索文字列が見当たりません！"),
                       QStringLiteral("編集"), MessageIcon::Information);
    }
    // The user goes on pressing Find Next: the dialog keeps the keyboard focus.
    if (dialog.isVisible())
        dialog.activateWindow();
}

} // namespace vorpel
