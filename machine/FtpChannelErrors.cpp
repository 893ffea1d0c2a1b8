/*
 * Sorts a libcurl result into the channel's error kinds and builds the Japanese sentence shown for
 * it. ftpError asks ftpErrorKind first, lets reason choose the wording from that kind, then adds
 * the control's reply and libcurl's text. ftpConnectionLost looks only at the kind, so the place a
 * code is given in ftpErrorKind also decides whether the connection counts as gone.
 */
#include "machine/FtpChannelErrors.h"

namespace vorpel {

namespace {

constexpr long kNotLoggedIn = 530;

std::string withoutPassword(std::string text, const std::string& password)
{
    // An empty password would match at every position, and the loop below would insert stars
    // without end.
    if (password.empty())
        return text;
    for (std::size_t at = text.find(password); at != std::string::npos;
         at = text.find(password, at))
        text.replace(at, password.size(), "********");
    return text;
}

std::string reason(ChannelErrorKind kind, const FtpFailure& failure,
                   const FtpFailureContext& context)
{
    switch (kind) {
    case ChannelErrorKind::Connect:
        return "機械に接続できないか、接続が切れました";
    case ChannelErrorKind::Login:
        if (!context.user.empty())
            return "ユーザー「" + context.user + "」とそのパスワードを機械が受け付けませんでした";
        return "ユーザー名かパスワードを機械が受け付けませんでした";
    case ChannelErrorKind::Tls:
        return "TLS で接続できません (機械が TLS に応じないか、機械の証明書を確かめられません)";
    case ChannelErrorKind::Timeout:
        return "機械が " + std::to_string(context.timeoutSeconds) + " 秒応答しません";
    case ChannelErrorKind::NotFound:
        // Two situations share NotFound, so the code is looked at again: access denied means the
        // folder could not be entered, the others concern the program.
        return failure.code == CURLE_REMOTE_ACCESS_DENIED ? "機械にそのフォルダーがありません"
                                                          : "機械にそのプログラムがありません";
    case ChannelErrorKind::Refused:
        // Only a refusal that came after the upload went through points to renaming, so only then
        // is the profile setting suggested.
        if (failure.inPostQuote)
            return "機械が名前の変更 (RNFR/RNTO) を受け付けません。名前を変えられない機械なら"
                   "プロファイルに Rename=0 と書いてください";
        return "機械が受け付けませんでした";
    case ChannelErrorKind::Stopped:
        return "中止しました";
    case ChannelErrorKind::Local:
        return "この PC の側で続けられません";
    // ftpErrorKind never yields these two; naming them keeps the switch complete without a
    // default.
    case ChannelErrorKind::Busy:
    case ChannelErrorKind::Unsupported:
        break;
    }
    return "できませんでした";
}

} // namespace

ChannelErrorKind ftpErrorKind(const FtpFailure& failure)
{
    switch (failure.code) {
    case CURLE_LOGIN_DENIED:
        return ChannelErrorKind::Login;
    case CURLE_REMOTE_ACCESS_DENIED:
        // Some servers refuse the login itself this way; otherwise the folder could not be
        // entered.
        return failure.replyCode == kNotLoggedIn ? ChannelErrorKind::Login
                                                 : ChannelErrorKind::NotFound;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return ChannelErrorKind::Tls;
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return ChannelErrorKind::Timeout;
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE:
        return ChannelErrorKind::NotFound;
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_REMOTE_DISK_FULL:
    case CURLE_REMOTE_FILE_EXISTS:
        return ChannelErrorKind::Refused;
    case CURLE_ABORTED_BY_CALLBACK:
        return ChannelErrorKind::Stopped;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
    case CURLE_FAILED_INIT:
    case CURLE_NOT_BUILT_IN:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ChannelErrorKind::Local;
    // Whatever is not listed becomes Connect, even CURLE_OK, so this is to be called only for a
    // failure; ftpConnectionLost then reports the connection as gone.
    default:
        return ChannelErrorKind::Connect;
    }
}

ChannelError ftpError(const FtpFailure& failure, const FtpFailureContext& context)
{
    const ChannelErrorKind kind = ftpErrorKind(failure);
    std::string message = context.doing + "ができませんでした: "
        + reason(kind, failure, context) + "。";
    if (!failure.replyLine.empty())
        message += " 機械の最後の応答: " + failure.replyLine;
    if (!failure.curlText.empty())
        message += " [" + failure.curlText + "]";
    // Masking comes last, over the finished message, because the reply line and libcurl's text
    // joined above may both repeat the password.
    return {kind, withoutPassword(std::move(message), context.password)};
}

bool ftpConnectionLost(ChannelErrorKind kind)
{
    return kind == ChannelErrorKind::Connect || kind == ChannelErrorKind::Timeout
        || kind == ChannelErrorKind::Tls;
}

} // namespace vorpel
