/*
 * Splits a filter string into pairs of label and patterns, then tests file names against one such
 * entry, pattern by pattern. qtFiltersFrom settles once whether an entry is for names without an
 * extension, and filterAccepts goes by that flag before it looks at the patterns. bareExtension
 * works on a single mask and needs neither.
 */
#include "platform/FilterPatterns.h"

#include <QRegularExpression>

namespace vorpel {

namespace {

bool hasExtension(const QString& fileName)
{
    // Windows drops a trailing dot from a name, so "O9500." has no extension either.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot counts: ".profile" has its dot at 0 and more after it, so it has an extension.
    return dot >= 0 && dot + 1 < fileName.size();
}

bool matchesPattern(const QString& pattern, const QString& fileName)
{
    if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
        return true; // Windows lists every file under these, with or without an extension
    if (pattern == QLatin1String("*."))
        return !hasExtension(fileName);
    // The converted expression is anchored at both ends: "*.nc" takes "A.NC" but not "A.NC0".
    const QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
    return expression.match(fileName).hasMatch();
}

} // namespace

std::vector<QtFilter> qtFiltersFrom(const QString& filterNotation)
{
    std::vector<QtFilter> filters;
    QStringList parts = filterNotation.split(QLatin1Char('|'));
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast(); // the "|" that closes the last piece
    // "A|*.nc|B|" leaves A, *.nc and B here, so B has no partner and becomes noExtensionOnly.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QtFilter filter;
        filter.label = parts.at(i);
        const QString patternText = i + 1 < parts.size() ? parts.at(i + 1) : QString();
        for (const QString& pattern : patternText.split(QLatin1Char(';'))) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty())
                filter.patterns << trimmed;
        }
        filter.noExtensionOnly = filter.patterns.isEmpty();
        filters.push_back(std::move(filter));
    }
    return filters;
}

bool filterAccepts(const QtFilter& filter, const QString& fileName)
{
    if (filter.noExtensionOnly)
        return !hasExtension(fileName);
    for (const QString& pattern : filter.patterns) {
        if (matchesPattern(pattern, fileName))
            return true;
    }
    return false;
}

QString bareExtension(const QString& defaultExtension)
{
    QString extension = defaultExtension.trimmed();
    if (extension.startsWith(QLatin1Char('*')))
        extension.remove(0, 1);
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    // "*.*" has shrunk to "*" by now and is refused; "*.tar.gz" is refused for its inner dot.
    if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))
        || extension.contains(QLatin1Char('.')) || extension.contains(QLatin1Char(';')))
        return {};
    return extension;
}

} // namespace vorpel
