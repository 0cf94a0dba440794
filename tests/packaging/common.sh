# Shared by the package checks. Each check gets the folder that build-deb
# filled: the .deb and its contents unpacked under root/.

deb_dir=${1:?the package folder}
root="$deb_dir/root"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Skips the check (CTest's SKIP_RETURN_CODE) when a tool is not installed.
need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "SKIPPED: $1 is not installed; scripts/install-deps installs it." >&2
    exit 77
}

the_deb() {
    local debs=("$deb_dir"/varnelo_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one varnelo_*.deb in $deb_dir, found: ${debs[*]}"
    echo "${debs[0]}"
}
