#!/usr/bin/env bash
# The set-up's deb-src entries, taken from apt folders written here: both forms of the machine's
# entries, their options, entries that are off, foreign or already give sources, and our own file.
# Usage: apt_sources_test.sh APT_SOURCES_SH
set -euo pipefail
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# check NAME EXPECTED: runs over $work/NAME (made by the caller) for the codename bookworm.
check() {
  local got
  got=$(ML_APT_SKIP="$work/$1/sources.list.d/marrowlight-src.sources" ml_deb_src_entries "$work/$1" bookworm)
  if [ "$got" != "$2" ]; then
    echo "FAIL $1"; diff <(echo "$2") <(echo "$got") | sed 's/^/  /'; failed=1
  else
    echo "ok   $1"
  fi
}
apt_dir() { mkdir -p "$work/$1/sources.list.d"; echo "$work/$1"; }

# deb822: a mirror behind a proxy; the security archive (whose sources are newer than the
# packages and not on every mirror), a disabled entry, another distribution's entry, a comment
# inside a stanza and our own earlier file are left out.
d=$(apt_dir deb822)
cat > "$d/sources.list.d/debian.sources" <<'X'
Types: deb
# the mirror
URIs: http://proxy.local:3142/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://proxy.local:3142/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://proxy.local:3142/debian
Suites: bookworm-backports
Components: main
Enabled: no
X
cat > "$d/sources.list.d/vendor.sources" <<'X'
Types: deb
URIs: https://vendor.example/apt
Suites: nodistro
Components: main
X
cat > "$d/sources.list.d/marrowlight-src.sources" <<'X'
Types: deb-src
URIs: http://old.example/debian
Suites: bookworm
Components: main
X
check deb822 "Types: deb-src
URIs: http://proxy.local:3142/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"

# The one-line form in sources.list and a .list file: options in brackets (with and without
# inner spaces), comments, a suite whose sources are there already, the security archive and a
# foreign suite.
d=$(apt_dir one_line)
cat > "$d/sources.list" <<'X'
# deb http://commented.example/debian bookworm main
deb [arch=amd64 signed-by=/etc/apt/keyrings/mirror.gpg] http://mirror.example/debian bookworm main non-free-firmware
deb-src http://mirror.example/debian bookworm main non-free-firmware
deb [ trusted=yes ] http://mirror.example/debian bookworm-updates main # updates
X
echo 'deb http://mirror.example/debian-security bookworm-security main' > "$d/sources.list.d/security.list"
echo 'deb https://vendor.example/apt cloud-bookworm main' > "$d/sources.list.d/vendor.list"
check one_line "Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm-updates
Components: main
Trusted: yes"

# An entry that gives its sources itself, and a key written inline over several lines.
d=$(apt_dir inline)
cat > "$d/sources.list.d/debian.sources" <<'X'
Types: deb deb-src
URIs: http://deb.example/debian
Suites: bookworm
Components: main

Types: deb
URIs: http://deb.example/debian
Suites: bookworm-updates
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPLACEHOLDER
 -----END PGP PUBLIC KEY BLOCK-----
X
check inline "Types: deb-src
URIs: http://deb.example/debian
Suites: bookworm-updates
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mQINBGPLACEHOLDER
 -----END PGP PUBLIC KEY BLOCK-----"

# No entry of this distribution at all.
d=$(apt_dir none)
echo 'deb http://old.example/debian bullseye main' > "$d/sources.list"
check none ""

exit $failed
