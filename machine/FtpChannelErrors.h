#pragma once
// What an FTP channel tells the user when libcurl could not do what was asked: the kind the send
// acts on and a Japanese message that names the host and the program, says why in words of the
// shop, and carries the control's last reply line and libcurl's own word for the fault. The
// password is taken out of every message, whatever a server echoed or libcurl wrote.
#include "machine/MachineChannel.h"

#include <curl/curl.h>
#include <string>

namespace vorpel {

struct FtpFailure {
    CURLcode code = CURLE_OK;
    long replyCode = 0;       // the control's last reply code (CURLINFO_RESPONSE_CODE)
    std::string replyLine;    // the control's last reply line, as it came
    std::string curlText;     // libcurl's error buffer, or its text for the code
    bool inPostQuote = false; // the upload went through and a command after it was refused
};

struct FtpFailureContext {
    std::string doing;        // "「O1234」の ftp://HOST/NC への送信", in the message's first words
    int timeoutSeconds = 0;
    std::string user;         // the login, when the profile names one
    std::string password;     // taken out of the message; empty when none was given
};

ChannelErrorKind ftpErrorKind(const FtpFailure& failure);
ChannelError ftpError(const FtpFailure& failure, const FtpFailureContext& context);

// The connection is gone after such an error: nothing more can be asked over it (a failed
// upload's temporary name stays), and the next open() connects afresh.
bool ftpConnectionLost(ChannelErrorKind kind);

} // namespace vorpel
