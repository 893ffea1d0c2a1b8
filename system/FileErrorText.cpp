#include "system/FileErrorText.h"

#include "system/Cp932Codec.h"

#include <cerrno>
#include <locale.h>
#include <string.h>

namespace vorpel {

std::string fileErrorMessage(const FileError& error)
{
    std::string text = error.messageTemplate();
    // Only the template's own "%s" is replaced: a path that itself holds "%s" stays as it is.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, cp932ToUtf8(error.path()).value_or(std::string()));
    return text;
}

namespace {

// A locale object for the Japanese messages, made once; none where the locale is not
// installed. It is only read after it is made, by strerror_l.
locale_t japaneseMessages()
{
    static const locale_t japanese = [] {
        for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8"}) {
            if (locale_t made = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, name, locale_t{}))
                return made;
        }
        return locale_t{};
    }();
    return japanese;
}

bool holdsNonAscii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> libcJapaneseReason(int cause)
{
    const locale_t japanese = japaneseMessages();
    if (japanese == locale_t{})
        return std::nullopt;
    const char* text = strerror_l(cause, japanese);
    if (!text)
        return std::nullopt;
    // The locale can exist without the C library's catalogue, which leaves the English text.
    std::string reason(text);
    if (!holdsNonAscii(reason))
        return std::nullopt;
    return reason;
}

std::string windowsStyleReason(int cause)
{
    switch (cause) {
    case ENOENT:
        return "指定されたファイルが見つかりません。";
    case ENOTDIR:
        return "指定されたパスが見つかりません。";
    case EACCES:
    case EPERM:
    case EISDIR:
        return "アクセスが拒否されました。";
    case EROFS:
        return "メディアは書き込み禁止になっています。";
    case ENOSPC:
    case EDQUOT:
        return "ディスクに十分な空き領域がありません。";
    case EEXIST:
        return "既に存在するファイルを作成することはできません。";
    case EIO:
        return "I/O デバイス エラーが発生したため、要求を実行できませんでした。";
    case ENAMETOOLONG:
        return "ファイル名または拡張子が長すぎます。";
    case EMFILE:
    case ENFILE:
        return "システムはファイルを開くことができません。";
    case ENOMEM:
        return "このコマンドを実行するのに十分な記憶域がありません。";
    case EFBIG:
        return "ファイル サイズが上限を超えているため、操作を完了できません。";
    case EBUSY:
    case ETXTBSY:
        return "プロセスはファイルにアクセスできません。別のプロセスが使用中です。";
    case EXDEV:
        return "システムは異なるディスク ドライブにファイルを移動できません。";
    case ELOOP:
        return "ファイル名を解決できません。";
    case EINVAL:
        return "パラメーターが間違っています。";
    case ENXIO:
    case ENODEV:
        return "デバイスの準備ができていません。";
    case ENOTEMPTY:
        return "ディレクトリが空ではありません。";
    case EAGAIN:
        return "リソースが一時的に使用できません。";
    case EINTR:
        return "操作は中断されました。";
    // A write to a pipe whose reader has gone: what the system says of ERROR_NO_DATA.
    case EPIPE:
        return "パイプを閉じています。";
    case EBADF:
        return "ハンドルが無効です。";
    case ENOTSUP:
        return "この要求はサポートされていません。";
    case ECONNREFUSED:
        return "対象のコンピューターによって拒否されたため、接続できませんでした。";
    case ECONNRESET:
        return "既存の接続はリモート ホストに強制的に切断されました。";
    case ESTALE:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
        return "指定されたネットワーク名は利用できません。";
    default:
        return "システム エラー " + std::to_string(cause) + " が発生しました。";
    }
}

std::string systemReasonText(int cause)
{
    if (std::optional<std::string> reason = libcJapaneseReason(cause))
        return std::move(*reason);
    return windowsStyleReason(cause);
}

} // namespace vorpel
