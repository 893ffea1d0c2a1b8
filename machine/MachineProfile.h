#pragma once
// A machine the shop sends programs to: a section "[Machine.NAME]" of the settings file, written
// by hand like "Drives", read at start and never written by the program. A profile with an
// unknown key, a bad value or a missing required key is not used at all: it is named with the
// key and the line in MachineProfiles::errors instead.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorpel {

enum class MachineChannelKind { Ftp, Serial, Folder };

// The line end a program is sent with; AsIs sends the file's own bytes.
enum class ProgramLineEnd { AsIs, CrLf, Lf, Cr };

// How a program is named at the control: as the listed file, or by its O-number ("O1234" and
// the profile's Extension).
enum class ProgramNaming { AsIs, ONumber };

enum class SerialFlow { XonXoff, RtsCts, None };
enum class SerialParity { Even, Odd, None };
// memory: the program is stored by the control; drip: the control runs it as it arrives.
enum class SerialMode { Memory, Drip };

struct ONumberRange {
    int first = 1;
    int last = 9999;
};

struct FtpSettings {
    std::string host;
    int port = 21;
    std::string user; // empty: anonymous
    std::string folder; // remote folder, "/" separated; empty: the login folder
    bool passive = true;
    bool tls = false;     // Tls=explicit: FTPS, TLS asked for on the control connection
    // CaFile: the certificate (PEM) of the authority that signed the control's own, for a shop
    // whose controls carry certificates of its own making; empty: the system's authorities.
    std::string caFile;
    bool rename = true;   // upload under a temporary name, then rename
    bool readBack = true; // download after upload and compare the SHA-256
    int timeoutSeconds = 30;
};

struct SerialSettings {
    std::string device; // host path, from the profile only
    int baud = 9600;
    int dataBits = 7;
    SerialParity parity = SerialParity::Even;
    int stopBits = 2;
    SerialFlow flow = SerialFlow::XonXoff;
    bool dcCodes = false; // DC2 before the program, DC4 after it
    int leader = 0;       // NULs before and after
    SerialMode mode = SerialMode::Memory;
    int timeoutSeconds = 30; // without XON (or CTS), or without a byte when receiving
};

struct MachineProfile {
    std::string name; // as the section spells it (UTF-8); matched ignoring ASCII case
    int line = 0;     // the section's line in the settings file (1-based)
    MachineChannelKind channel = MachineChannelKind::Folder;

    ProgramLineEnd eob = ProgramLineEnd::AsIs;
    bool percent = false; // a program without a "%" line at its start and end gets them
    ProgramNaming names = ProgramNaming::AsIs;
    std::string extension; // added to O-number names (".NC"); UTF-8

    // The preflight's limits; none: not checked.
    std::optional<std::size_t> maxName;
    bool ascii = false; // programs and names ASCII only
    std::optional<std::uint64_t> maxBytes;
    std::optional<ONumberRange> oNumbers;

    bool join = false; // send the list's joined program as one program

    FtpSettings ftp;       // Channel=ftp
    SerialSettings serial; // Channel=serial
    std::string folder;    // Channel=folder: the program path (code page 932) of the share or stick
};

struct ProfileError {
    std::string profile; // the section's NAME (UTF-8)
    std::string key;     // the key at fault; empty when the section as a whole is
    int line = 0;        // 1-based line of the key (or of the section when no key line exists)
    std::string message; // Japanese, UTF-8, names the key and the line
};

struct MachineProfiles {
    std::vector<MachineProfile> profiles; // in the file's order
    std::vector<ProfileError> errors;     // the profiles left out and why

    // The usable profile of that name (ASCII case ignored); none when there is none.
    const MachineProfile* find(std::string_view name) const;
    // A profile of that name was written but left out for an error.
    const ProfileError* errorFor(std::string_view name) const;
};

// Every "[Machine.NAME]" section of the settings file's bytes (code page 932).
MachineProfiles readMachineProfiles(std::string_view settingsBytes);

} // namespace vorpel
