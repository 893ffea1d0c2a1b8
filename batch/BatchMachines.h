#pragma once
// vorpel-batch's machine commands: the profiles of the settings file (machines), the send of a
// list, the receive into a folder and verify --machine, and what they share: reading the
// profiles, finding the one named, the password and how a profile is shown.
#include "machine/MachineChannel.h"
#include "machine/MachineProfile.h"
#include "machine/SendEngine.h"

#include <optional>
#include <string>
#include <vector>

namespace vorpel {

struct BatchOptions;
struct BatchEnvironment;
class BatchContext;
class FileNamespace;

// The profiles of the settings file vorpel-batch reads its drives from (--settings FILE or the
// windows' file). A missing default file holds no profile; error is set when the file cannot
// be read.
MachineProfiles readBatchMachineProfiles(const BatchOptions& options, const BatchEnvironment& env,
                                         std::string& error);

// The usable profile named (ASCII case ignored); nullptr with the user's message when there is
// none, or it was left out for an error (exitCode then says which).
const MachineProfile* namedProfile(const MachineProfiles& profiles, const std::string& name,
                                   std::string& message, int& exitCode);

// The credentials of a run: with --password-stdin one line of standard input (never echoed
// when it is a terminal), else ~/.netrc through the channel. error set when the line could not
// be read.
ChannelCredentials batchCredentials(const BatchOptions& options, std::string& error);

// The list's found files as send and verify --machine read them: scanned as the other commands
// scan, each with where it lies and as the list spells it.
std::vector<SendSource> batchSendSources(BatchContext& context,
                                         const std::vector<std::string>& shownLines);

// Where a profile's programs go, as the user reads it: "ftp://HOST[:PORT]/FOLDER",
// "serial:DEVICE", or the folder's program path and where it lies here.
std::string profileDestinationText(const MachineProfile& profile, const FileNamespace& files);

int runMachines(const BatchOptions& options, FileNamespace& files, const BatchEnvironment& env);
int runReceive(const BatchOptions& options, FileNamespace& files, const BatchEnvironment& env);
int runSend(BatchContext& context, const std::vector<std::string>& shownLines,
            const BatchEnvironment& env);
int runVerifyMachine(BatchContext& context, const std::vector<std::string>& shownLines,
                     const BatchEnvironment& env);

} // namespace vorpel
