#pragma once
// The open and save dialogs' filter notation ("description|pattern;pattern|...") in Qt terms.
// Patterns match the way the Windows dialogs match them: ignoring letter case, "*.*" also
// matching names without an extension, and an empty pattern (or "*.") listing only the files
// that have no extension.
#include <QString>
#include <QStringList>
#include <vector>

namespace vorpel {

struct QtFilter {
    QString label;        // the description as the user sees it
    QStringList patterns; // wildcard masks; empty when noExtensionOnly
    bool noExtensionOnly = false;
};

// The entries of a "desc|pat;pat|desc|pat|" filter in order. A final description without a
// pattern after it (the notation's last entry may end right after its "|") gets the empty
// pattern.
std::vector<QtFilter> qtFiltersFrom(const QString& filterNotation);

// Whether a file of this name (no folder) is listed under the filter.
bool filterAccepts(const QtFilter& filter, const QString& fileName);

// A dialog's default extension from the texts the program hands over: "LNK", ".txt" and a
// stored mask such as "*.nc" give the bare extension; a mask that names no single extension
// ("*.*", "*", "*.") gives none.
QString bareExtension(const QString& defaultExtension);

} // namespace vorpel
