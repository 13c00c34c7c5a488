# Sourced by setup.sh: the source-package entries that mirror the machine's own Debian entries.
#
# ml_deb_src_entries APT_DIR CODENAME
#   Prints one "Types: deb-src" stanza (deb822) for every enabled binary entry of APT_DIR's
#   sources.list and sources.list.d (both the one-line and the deb822 form) of the distribution's
#   own archive (suites CODENAME and CODENAME-*), with that entry's URIs, suites, components,
#   Signed-By and Trusted.
#   Entries that already carry their sources, and the file ML_APT_SKIP names, are left out.
#   Prints nothing when there is no such entry.

ml_deb_src_entries() {
  local dir=$1 codename=$2 f
  local one_line=() deb822=()
  [ -f "$dir/sources.list" ] && one_line+=("$dir/sources.list")
  for f in "$dir"/sources.list.d/*.list; do [ -f "$f" ] && one_line+=("$f"); done
  for f in "$dir"/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "${ML_APT_SKIP:-}" ] && deb822+=("$f")
  done
  {
    [ "${#one_line[@]}" -eq 0 ] || _ml_one_line_entries "${one_line[@]}"
    [ "${#deb822[@]}" -eq 0 ] || _ml_deb822_entries "${deb822[@]}"
  } | _ml_src_stanzas "$codename"
}

# Every entry as one record: TYPES <tab> URIS <tab> SUITES <tab> COMPONENTS <tab> OPTIONS, where
# OPTIONS holds "Signed-By: ..." and "Trusted: ..." lines joined by \001 (a Signed-By may be a
# whole key block over several lines).

_ml_one_line_entries() { # FILE...
  awk '
    { sub(/#.*/, "") }
    NF < 3 { next }
    {
      type = $1; i = 2; opts = ""
      if ($2 ~ /^\[/) {                      # [ key=value ... ], with or without inner spaces
        o = ""
        for (; i <= NF; i++) { o = o " " $i; if ($i ~ /\]$/) { i++; break } }
        gsub(/[\[\]]/, "", o)
        n = split(o, kv, " ")
        for (k = 1; k <= n; k++) {
          if (kv[k] ~ /^signed-by=/) { sub(/^signed-by=/, "", kv[k]); opts = opts "\001Signed-By: " kv[k] }
          if (kv[k] ~ /^trusted=/) { sub(/^trusted=/, "", kv[k]); opts = opts "\001Trusted: " kv[k] }
        }
      }
      uri = $i; suite = $(i + 1); comps = ""
      for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j
      if (uri == "" || suite == "") next
      printf "%s\t%s\t%s\t%s\t%s\n", type, uri, suite, comps, opts
    }' "$@"
}

_ml_deb822_entries() { # FILE...
  awk '
    function flush() {
      if (types != "" && enabled !~ /^[[:space:]]*(no|false|0)[[:space:]]*$/)
        printf "%s\t%s\t%s\t%s\t%s\n", types, uris, suites, comps, opts
      types = uris = suites = comps = opts = enabled = ""; field = ""
    }
    FNR == 1 { flush() }
    /^#/ { next }
    /^[[:space:]]*$/ { flush(); next }
    /^[[:space:]]/ {                          # a continuation line of the field before
      if (field == "signed-by") opts = opts "\001" $0
      next
    }
    {
      name = tolower(substr($0, 1, index($0, ":") - 1))
      value = substr($0, index($0, ":") + 1)
      sub(/^[[:space:]]+/, "", value); sub(/[[:space:]]+$/, "", value)
      field = name
      if (name == "types") types = value
      else if (name == "uris") uris = value
      else if (name == "suites") suites = value
      else if (name == "components") comps = value
      else if (name == "enabled") enabled = value
      else if (name == "signed-by") opts = opts "\001Signed-By:" (value == "" ? "" : " " value)
      else if (name == "trusted") opts = opts "\001Trusted: " value
    }
    END { flush() }' "$@"
}

# Records in, deb-src stanzas out: the binary entries of the distribution's own archive (a URI that
# serves the suite CODENAME itself, with its CODENAME-* suites beside it, as the updates) whose
# sources no entry gives yet. The security archive is left out: its sources are newer than the
# packages built against and not every mirror keeps them.
_ml_src_stanzas() { # CODENAME
  awk -F '\t' -v codename="$1" '
    {
      n = split($1, t, " "); bin[NR] = src[NR] = 0
      for (k = 1; k <= n; k++) { if (t[k] == "deb") bin[NR] = 1; if (t[k] == "deb-src") src[NR] = 1 }
      nu = split($2, u, " "); ns = split($3, s, " ")
      for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) {
        if (src[NR]) have[u[a] " " s[b]] = 1
        if (bin[NR] && s[b] == codename) archive[u[a]] = 1
      }
      uris[NR] = $2; suites[NR] = $3; comps[NR] = $4; opts[NR] = $5
    }
    END {
      # One stanza per binary entry, with the URIs and suites it still lacks sources for.
      for (r = 1; r <= NR; r++) {
        if (!bin[r]) continue
        nu = split(uris[r], u, " "); ns = split(suites[r], s, " ")
        wu = ws = ""
        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) {
          key = u[a] " " s[b]
          if (!(u[a] in archive) || (key in have) || (key in done)) continue
          if (s[b] != codename && index(s[b], codename "-") != 1) continue
          done[key] = 1
          if (!index(" " wu " ", " " u[a] " ")) wu = wu (wu == "" ? "" : " ") u[a]
          if (!index(" " ws " ", " " s[b] " ")) ws = ws (ws == "" ? "" : " ") s[b]
        }
        if (wu == "") continue
        if (printed++) print ""
        print "Types: deb-src"
        print "URIs: " wu
        print "Suites: " ws
        if (comps[r] != "") print "Components: " comps[r]
        n = split(opts[r], o, "\001")
        for (k = 1; k <= n; k++) if (o[k] != "") print o[k]
      }
    }'
}
