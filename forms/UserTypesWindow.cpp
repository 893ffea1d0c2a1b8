#include "forms/UserTypesWindow.h"

#include "core/CompleteMask.h"
#include "core/FilterText.h"
#include "forms/FormPlacement.h"
#include "forms/MainWindowPort.h"
#include "forms/TypedText.h"
#include "platform/Codec.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "ui_UserTypesWindow.h"

#include <QKeyEvent>
#include <QShowEvent>

#include <optional>
#include <string>

namespace vorpel {

namespace {

bool isEnter(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// The characters a mask may not hold: they separate or end the patterns of a filter text.
bool isForbiddenInMask(const QKeyEvent& key)
{
    const QString typed = key.text();
    return typed.size() == 1 && QStringLiteral("/:,;?<>|").contains(typed.front());
}

// One of the program's own texts as the code page 932 bytes the state keeps.
std::string cp932Text(const QString& text)
{
    return encodeCp932(text).bytes;
}

} // namespace

TUser::TUser(MainWindowPort& main, Services& services, QWidget* parent)
    : QDialog(parent), main_(main), services_(services), ui_(std::make_unique<Ui::TUser>())
{
    ui_->setupUi(this);
    showFieldsInCp932Characters(*this);
    // Single fixed border, a title bar without any buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(379, 173);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);

    LabeledEdit1 = ui_->LabeledEdit1;
    LabeledEdit2 = ui_->LabeledEdit2;
    LabeledEdit3 = ui_->LabeledEdit3;
    LabeledEdit4 = ui_->LabeledEdit4;
    Button1 = ui_->Button1;
    Button2 = ui_->Button2;
    Button3 = ui_->Button3;

    for (QLineEdit* edit : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4})
        edit->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TUser::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TUser::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TUser::Button3Click);
}

TUser::~TUser() = default;

void TUser::FormShow()
{
    placeAt(*this, outerTopLeft(main_.window()), main_.window());
    fillFields();
}

void TUser::fillFields()
{
    const AppState& state = main_.state();
    LabeledEdit1->setText(decodeCp932(state.User1_Name));
    LabeledEdit2->setText(decodeCp932(state.User1_Mask));
    LabeledEdit3->setText(decodeCp932(state.User2_Name));
    LabeledEdit4->setText(decodeCp932(state.User2_Mask));
}

void TUser::Button1Click()
{
    // Every field is encoded before anything changes, so a refused character leaves both the
    // fields and the stored values as they were.
    Dialogs& dialogs = services_.dialogs;
    std::optional<std::string> name1 = typedTextToCp932(dialogs, *this, LabeledEdit1->text());
    if (!name1)
        return;
    std::optional<std::string> mask1 = typedTextToCp932(dialogs, *this, LabeledEdit2->text());
    if (!mask1)
        return;
    std::optional<std::string> name2 = typedTextToCp932(dialogs, *this, LabeledEdit3->text());
    if (!name2)
        return;
    std::optional<std::string> mask2 = typedTextToCp932(dialogs, *this, LabeledEdit4->text());
    if (!mask2)
        return;

    if (!mask1->empty())
        *mask1 = CompleteMask(*mask1);
    if (!mask2->empty())
        *mask2 = CompleteMask(*mask2);
    // These defaults differ from the settings file's defaults for a missing key on purpose.
    if (name1->empty())
        *name1 = cp932Text(QStringLiteral("ﾕｰｻﾞ定義1"));
    if (mask1->empty())
        *mask1 = "*.*";
    if (name2->empty())
        *name2 = cp932Text(QStringLiteral("ﾕｰｻﾞ定義2"));
    if (mask2->empty())
        *mask2 = "*.*";

    AppState& state = main_.state();
    state.User1_Name = std::move(*name1);
    state.User1_Mask = std::move(*mask1);
    state.User2_Name = std::move(*name2);
    state.User2_Mask = std::move(*mask2);
    fillFields();
    accept();
}

void TUser::Button2Click()
{
    fillFields();
    reject();
}

void TUser::Button3Click()
{
    reject();
}

bool TUser::LabeledEdit1KeyPress(const QKeyEvent& key)
{
    if (!isEnter(key))
        return false;
    Button1->setFocus(Qt::TabFocusReason);
    return true;
}

bool TUser::LabeledEdit2KeyPress(const QKeyEvent& key)
{
    return maskKeyPress(*LabeledEdit2, key);
}

bool TUser::LabeledEdit4KeyPress(const QKeyEvent& key)
{
    return maskKeyPress(*LabeledEdit4, key);
}

bool TUser::maskKeyPress(QLineEdit& field, const QKeyEvent& key)
{
    if (isEnter(key)) {
        if (!field.text().isEmpty()) {
            const std::optional<std::string> typed =
                typedTextToCp932(services_.dialogs, *this, field.text());
            if (!typed)
                return true;
            field.setText(decodeCp932(CompleteMask(*typed)));
            Button1->setFocus(Qt::TabFocusReason);
        }
        // Enter in an empty field does nothing; it never reaches the dialog's buttons.
        return true;
    }
    if (isForbiddenInMask(key)) {
        showMessageBox(services_.dialogs, this,
                       QStringLiteral("この文字は拡張子に使えません。\n/:,;?<>|"),
                       QStringLiteral("確認"), MessageIcon::Error);
        return true;
    }
    return false;
}

bool TUser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (watched == LabeledEdit1 || watched == LabeledEdit3)
        return LabeledEdit1KeyPress(key);
    if (watched == LabeledEdit2)
        return LabeledEdit2KeyPress(key);
    if (watched == LabeledEdit4)
        return LabeledEdit4KeyPress(key);
    return QDialog::eventFilter(watched, event);
}

void TUser::showEvent(QShowEvent* event)
{
    // A window coming back from being minimised is not opened anew.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TUser::keyPressEvent(QKeyEvent* event)
{
    // The window has no cancel key: it closes only through its three buttons.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void runUserTypesCommand(MainWindowPort& main, TUser& userWindow)
{
    userWindow.exec();
    AppState& state = main.state();
    state.FilterText =
        composeFilterText(state.User1_Name, state.User1_Mask, state.User2_Name, state.User2_Mask);
}

} // namespace vorpel
