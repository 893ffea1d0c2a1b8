#pragma once
// One table of where the settings file lies, run through the windows' start-up and through
// vorpel-batch: both must come to the same file. The executable lies in <tree>/prog.
#include "system/SettingsPlace.h"
#include "tests/support/FaultySystemCalls.h"
#include "tests/support/TempTree.h"

#include <string>
#include <vector>

namespace vorpel::test {

enum class BesideFile {
    None,
    Writable,        // a plain file the user may write
    ReadOnly,        // its owner may not write it
    LinkToWritable,  // a symbolic link to a writable file in another folder
};

struct SettingsPlaceCase {
    const char* name;
    bool folderWritable;   // may the user write the executable's folder?
    BesideFile beside;     // a settings file beside the executable
    const char* xdgConfigHome; // XDG_CONFIG_HOME below the tree (leading "/"), as given, or unset
    const char* expected;  // the settings file's path below the tree
};

std::vector<SettingsPlaceCase> settingsPlaceCases();

// The tree and the system calls as a case has them; the environment it runs with (HOME is
// <tree>/home). The strings behind env live as long as this object.
class SettingsPlaceScene {
public:
    SettingsPlaceScene(const SettingsPlaceCase& c, FaultySystemCalls& system);
    const TempTree& tree() const { return tree_; }
    std::string host(const std::string& relative) const { return (tree_.root() / relative).string(); }
    ConfigEnvironment env() const;

private:
    TempTree tree_;
    std::string home_;
    std::string xdgConfigHome_;
    bool xdgSet_ = false;
};

} // namespace vorpel::test
