# Writes one manual page from docs/manual/vorpel.roff or vorpel.ja.roff (the first file) for
# page=NAME: the parts
# marked "page: NAME" or "page: both", with @VERSION@ replaced and the "@JSON_REPORT@" line
# replaced by the section "### The JSON report" of README.md (the second file), turned from
# Markdown into roff. The JSON keys are described in README.md alone.
#   awk -v page=vorpel-batch -v version=1.03 -f manual-page.awk vorpel.roff README.md

# Markdown text as roff text: backslashes escaped, `code` in bold, no line taken as a request.
function roffText(text,    out, parts, n, i) {
    gsub(/\\/, "\\e", text)
    n = split(text, parts, "`")
    out = parts[1]
    for (i = 2; i <= n; i++)
        out = out ((i % 2 == 0) ? "\\fB" : "\\fR") parts[i]
    if (n % 2 == 0)
        out = out "\\fR"
    if (out ~ /^[.']/)
        out = "\\&" out
    return out
}

function trim(text) {
    sub(/^[ \t]+/, "", text)
    sub(/[ \t]+$/, "", text)
    return text
}

FNR == NR {
    if ($0 ~ /^\.\\" page: /) {
        current = $3
        next
    }
    if (current != page && current != "both")
        next
    gsub(/@VERSION@/, version)
    source[++lines] = $0
    next
}

/^### The JSON report/ { inJson = 1; next }
inJson && /^#/ { inJson = 0 }
inJson {
    if ($0 ~ /^[ \t]*$/) {
        if (json != "")
            pendingParagraph = 1
        next
    }
    if ($0 ~ /^\|[-| :]*\|$/ || $0 ~ /^\| *key *\| *value *\|$/)
        next
    if (pendingParagraph) {
        json = json ".PP\n"
        pendingParagraph = 0
    }
    if ($0 ~ /^\|/) {
        row = $0
        sub(/^\| */, "", row)
        sub(/ *\|$/, "", row)
        split(row, cells, / \| /)
        json = json ".TP\n" roffText(trim(cells[1])) "\n" roffText(trim(cells[2])) "\n"
    } else {
        json = json roffText(trim($0)) "\n"
    }
}

END {
    for (i = 1; i <= lines; i++) {
        if (source[i] !~ /@JSON_REPORT@/)
            continue
        if (json == "") {
            print "manual-page.awk: README.md has no section \"### The JSON report\"" > "/dev/stderr"
            exit 1
        }
    }
    for (i = 1; i <= lines; i++) {
        if (source[i] ~ /@JSON_REPORT@/)
            printf "%s", json
        else
            print source[i]
    }
}
