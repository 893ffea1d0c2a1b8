#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr, as the Debian package does, and checks
# what a desktop makes of it: the file list, the desktop entry and the metainfo by their
# validators, the file type of link lists, of a Windows shortcut and of other people's text files
# by the shared MIME database, the default applications, the manual pages in both languages, the
# completion, and the installed commands.
#   InstalledFilesTest.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

# The file list, the same as the Debian package's (tests/install/installed-files.txt).
expected="$work/expected"
sort "$source/tests/install/installed-files.txt" > "$expected"
(cd "$root" && find . ! -type d | sed 's|^\.||' | sort) > "$work/installed"
diff -u "$expected" "$work/installed" || fail "installed files differ from the list"

# The commands on the PATH are links to the programs' own folder, where the settings go.
[ "$(readlink "$root/usr/bin/vorpel")" = ../lib/vorpel/vorpel ] || fail "bin/vorpel: $(readlink "$root/usr/bin/vorpel")"
version="$("$root/usr/bin/vorpel-batch" --version)" || fail "vorpel-batch --version failed"
[ "$version" = "vorpel-batch $(sed -n 's/^project(Vorpel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] \
  || fail "installed vorpel-batch says: $version"

# The desktop entry and the metainfo as the desktop's own tools read them.
entry="$root/usr/share/applications/vorpel.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=/usr/bin/vorpel %f' "$entry" || fail "Exec: $(grep ^Exec= "$entry")"
grep -qx 'Icon=vorpel' "$entry" || fail "Icon: $(grep ^Icon= "$entry")"
grep -qx 'MimeType=text/x-vorpel-link-list;' "$entry" || fail "MimeType: $(grep ^MimeType= "$entry")"
grep -qx 'Categories=Utility;Engineering;' "$entry" || fail "Categories: $(grep ^Categories= "$entry")"
for word in リンク NC コピー 結合 転送; do
  grep '^Keywords\[ja\]=' "$entry" | tr '=;' '\n\n' | grep -qx "$word" || fail "Keywords[ja] lack $word"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/example.vorpel_nc.Vorpel.metainfo.xml" >/dev/null \
  || fail "appstreamcli validate"

# File types, with the installed type database and entry before the system's.
update-mime-database "$root/usr/share/mime" >/dev/null 2>&1
update-desktop-database "$root/usr/share/applications"
export XDG_DATA_DIRS="$root/usr/share:/usr/share" XDG_DATA_HOME="$work/data-home" \
  XDG_CONFIG_HOME="$work/config-home" XDG_CONFIG_DIRS="$work/config-dirs" XDG_CURRENT_DESKTOP=GNOME
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS"
samples="$work/samples"
mkdir -p "$samples"
# A file's type as GNOME's file managers see it (gio, which "gio open" goes by) and as xdg-mime
# answers scripts; both must agree.
type_of() {
  local by_gio by_xdg
  by_gio="$(gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p')"
  by_xdg="$(xdg-mime query filetype "$1")"
  if [ "$by_gio" = "$by_xdg" ]; then echo "$by_gio"; else echo "gio: $by_gio, xdg-mime: $by_xdg"; fi
}
# Link lists and Windows shortcuts: the name says which may be which, the first bytes decide.
printf 'FILE=C:\\NC\\O1000.NC\r\n' > "$samples/job.lst"
printf '; job 7\r\nFILE=C:\\NC\\O1000.NC\r\n' > "$samples/JOB7.LST"
printf '; job 12\r\nFILE=D:\\NC\\O2000.NC\r\n' > "$samples/JOB.LNK"
printf 'FILE=C:\\NC\\O1000.NC\r\n' > "$samples/job.lnk"
# Names in code page 932, as the shop's machines write them: text that is not UTF-8.
printf '/* \x83\x65\x83\x58\x83\x67 */\r\nFILE=C:\\NC\\\x83\x65\x83\x58\x83\x67.NC\r\n' > "$samples/sjis.lnk"
# A Windows shortcut: the header's length 0x4C, the shell link class id, flags, and a target
# path that happens to hold "FILE=".
printf '\x4c\x00\x00\x00\x01\x14\x02\x00\x00\x00\x00\x00\xc0\x00\x00\x00\x00\x00\x00\x46' > "$samples/tool.lnk"
printf '\x9b\x00\x00\x00\x20\x00\x00\x00C:\\FILE=\\tool.exe\x00' >> "$samples/tool.lnk"
cp "$samples/tool.lnk" "$samples/TOOL.LNK"
printf 'just text\n' > "$samples/notes.txt"
while read -r name type; do
  got="$(type_of "$samples/$name")"
  [ "$got" = "$type" ] || fail "$name is $got, not $type"
done <<'TYPES'
job.lst text/x-vorpel-link-list
JOB7.LST text/x-vorpel-link-list
JOB.LNK text/x-vorpel-link-list
job.lnk text/x-vorpel-link-list
sjis.lnk text/x-vorpel-link-list
tool.lnk application/x-ms-shortcut
TOOL.LNK application/x-ms-shortcut
notes.txt text/plain
TYPES
# Other people's files whose text looks like a link list's ("FILE=", "file=", a first "/*" or
# ";"): their names do not say link list, so they are not Vorpel's, and Vorpel does not open them.
foreign="$work/foreign"
mkdir -p "$foreign"
while IFS='|' read -r name text; do
  printf "$text" > "$foreign/$name"
done <<'FOREIGN'
config.ini|; comment\n[a]\nb=c\n
logging.properties|handlers=java.util.logging.FileHandler\nconfig.file=/etc/app/logging.cfg\n
npmrc|cafile=/etc/ssl/certs/ca.pem\nprefix=~/.npm\n
notes|LOG_FILE=/var/log/app.log\nFILE=O1000.NC\n
sample|/* sample: say hello */\nsay "hello"\n
settings|; written by hand\nFile=/tmp/a\n
hello.rexx|/* REXX */\nsay "FILE=" || arg(1)\n
run.sh|#!/bin/sh\nFILE=/tmp/job.lst\ncp "$FILE" /tmp/out\n
FOREIGN
for file in "$foreign"/*; do
  got="$(type_of "$file")"
  case "$got" in
    text/x-vorpel-link-list | *" "* | "") fail "${file##*/} is typed '$got'" ;;
  esac
  [ "$(xdg-mime query default "$got")" != vorpel.desktop ] || fail "${file##*/} ($got) opens in Vorpel"
done
[ "$(xdg-mime query default text/x-vorpel-link-list)" = vorpel.desktop ] \
  || fail "link lists open with $(xdg-mime query default text/x-vorpel-link-list)"
[ "$(xdg-mime query default text/plain)" != vorpel.desktop ] || fail "Vorpel opens every text file"

# The manual pages, English and Japanese, as man shows them: every command, every option the
# parser knows (read from its source, so a new option without its manual entry fails here), every
# key of the JSON report that README.md describes, every state a file can be in, and the sections
# a user looks for.
man_text() { LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$1" 2>"$work/man-warnings" | col -bx; }
has_word() { grep -qE -- "(^|[^-[:alnum:]])$1([^-[:alnum:]=]|\$)"; }
man_dir="$root/usr/share/man"
options="$(grep -o '"--*[a-z][-a-z=]*' "$source/batch/BatchOptions.cpp" | tr -d '"' | sed 's/=$//' | sort -u)"
commands="$(sed -n '/kBatchCommands = {/,/};/p' "$source/batch/BatchOptions.cpp" | grep -o '\.name = "[a-z]*"' | cut -d'"' -f2)"
keys="$(sed -n '/^### The JSON report/,/^##[^#]/p' "$source/README.md" | grep '^| `' | cut -d'|' -f2 | grep -o '`[A-Za-z]*`' | tr -d '`')"
states="$(sed -n '/^`state`, in `listedFiles`/,/^$/p' "$source/README.md" | grep -o '`[A-Za-z]*`' | tr -d '`' | sort -u)"
verify_states="$(sed -n '/verifyStateKey(VerifyState state)/,/^}/p' "$source/batch/BatchReport.cpp" | grep -o 'return "[A-Za-z]*"' | cut -d'"' -f2)"
for list in options commands keys states verify_states; do
  [ -n "${!list}" ] || fail "no $list found for the manual pages' check"
done
grep -qx -- --json <<<"$options" && grep -qx -- --empty=read <<<"$options" || fail "options read from the parser: $options"
for lang in en ja; do
  dir="$man_dir/man1"; [ "$lang" = en ] || dir="$man_dir/$lang/man1"
  batch_page="$(man_text "$dir/vorpel-batch.1.gz")"
  [ ! -s "$work/man-warnings" ] || fail "$lang vorpel-batch(1): $(cat "$work/man-warnings")"
  for option in $options; do
    has_word "$option" <<<"$batch_page" || fail "$lang vorpel-batch(1) lacks the option $option"
  done
  for command in $commands; do
    grep -qF "vorpel-batch $command" <<<"$batch_page" || fail "$lang vorpel-batch(1) lacks the command $command"
  done
  for word in $keys $states $verify_states; do
    has_word "$word" <<<"$batch_page" || fail "$lang vorpel-batch(1) does not name $word"
  done
  for text in '$XDG_CONFIG_HOME/vorpel/vorpel.INI' '$XDG_STATE_HOME/vorpel/history.sqlite3' '[Drives]' \
      'NAME.lst' 'XDG_STATE_HOME' 'HOME' 'sha256sum -c' '--manifest |' 'vorpel(1)'; do
    grep -qF -- "$text" <<<"$batch_page" || fail "$lang vorpel-batch(1) lacks $text"
  done
  vorpel_page="$(man_text "$dir/vorpel.1.gz")"
  [ ! -s "$work/man-warnings" ] || fail "$lang vorpel(1): $(cat "$work/man-warnings")"
  for text in 'vorpel - ' '--help' '--version' '$XDG_CONFIG_HOME/vorpel/vorpel.INI' '[Drives]' \
      'XDG_RUNTIME_DIR' 'vorpel-batch(1)' '転送履歴'; do
    grep -qF -- "$text" <<<"$vorpel_page" || fail "$lang vorpel(1) lacks $text"
  done
  grep -qF -- 'formatVersion' <<<"$vorpel_page" && fail "$lang vorpel(1) has the batch's JSON report"
  # The window tells a failed history write in a box, not on a standard error it may not have.
  grep -qiE -- 'standard error|標準エラー' <<<"$vorpel_page" && fail "$lang vorpel(1) sends the window's messages to standard error"
done
section_names() { man_text "$1" | grep -E '^[^ ]' | sed 1d | sed '$d' | tr '\n' '|'; }
[ "$(section_names "$man_dir/man1/vorpel-batch.1.gz")" = 'NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|JSON REPORT|TRANSFER HISTORY|FILES|ENVIRONMENT|DRIVE MAP|EXAMPLES|SEE ALSO|' ] \
  || fail "vorpel-batch(1) sections: $(section_names "$man_dir/man1/vorpel-batch.1.gz")"
[ "$(section_names "$man_dir/ja/man1/vorpel-batch.1.gz")" = '名前|書式|説明|オプション|終了ステータス|JSON レポート|転送履歴|ファイル|環境変数|ドライブ割り当て|例|関連項目|' ] \
  || fail "ja vorpel-batch(1) sections: $(section_names "$man_dir/ja/man1/vorpel-batch.1.gz")"
# man finds the page of the user's language in the installed tree, and the English one otherwise.
page_name() { MANPATH="$man_dir" LC_ALL=C.UTF-8 MANWIDTH=200 man "$@" 2>/dev/null | col -bx | sed -n 3p; }
[ "$(page_name -L ja vorpel-batch)" = '名前' ] || fail "man -L ja vorpel-batch shows: $(page_name -L ja vorpel-batch)"
[ "$(page_name -L en vorpel-batch)" = 'NAME' ] || fail "man -L en vorpel-batch shows: $(page_name -L en vorpel-batch)"

# Completion: commands, then the options of the command given.
if [ -r /usr/share/bash-completion/bash_completion ]; then
  completions() {
    bash -c 'source /usr/share/bash-completion/bash_completion
             source "$1"; shift
             COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
             _vorpel_batch vorpel-batch "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
             printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' \
      _ "$root/usr/share/bash-completion/completions/vorpel-batch" "$@"
  }
  [ "$(completions vorpel-batch c)" = "check copy " ] || fail "commands: $(completions vorpel-batch c)"
  [ "$(completions vorpel-batch copy --m)" = "--mkdir " ] || fail "copy options: $(completions vorpel-batch copy --m)"
  [ "$(completions vorpel-batch check --m)" = " " ] || fail "check takes no --mkdir: $(completions vorpel-batch check --m)"
else
  fail "bash-completion is not installed (scripts/deps.sh installs it)"
fi

# "make install" goes through the same rules into a prefix of the user's, and installing again
# keeps the settings and the name history beside the program.
prefix="$work/home/.local"
PREFIX="$prefix" BUILD_DIR="$build" "$source/scripts/install.sh" >/dev/null
[ -x "$prefix/lib/vorpel/vorpel" ] && [ -L "$prefix/bin/vorpel-batch" ] || fail "make install: no program"
grep -qx "Exec=$prefix/bin/vorpel %f" "$prefix/share/applications/vorpel.desktop" \
  || fail "make install: $(grep ^Exec= "$prefix/share/applications/vorpel.desktop")"
printf '[Main]\r\nLeft=77\r\n' > "$prefix/lib/vorpel/vorpel.INI"
printf 'OUT.NC\r\n' > "$prefix/lib/vorpel/NAME.lst"
PREFIX="$prefix" BUILD_DIR="$build" "$source/scripts/install.sh" >/dev/null
[ "$(cat "$prefix/lib/vorpel/vorpel.INI")" = "$(printf '[Main]\r\nLeft=77\r')" ] || fail "settings lost by installing again"
[ -f "$prefix/lib/vorpel/NAME.lst" ] || fail "NAME.lst lost by installing again"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "installed files: all checks passed"
