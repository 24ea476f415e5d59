#!/usr/bin/env bash
# Installs the build into a temporary prefix and packages it as a .deb; both
# hold exactly the program and its manual page, and the installed program
# analyses the bundled example. The manual page renders without warnings.
#   install.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {
    local name=$1
    shift
    if "$@"; then passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

installed_files() {
    cmake --install "$build" --prefix "$work/prefix" > /dev/null &&
        [ "$(cd "$work/prefix" && find . -type f | sort)" = $'./bin/loopcost\n./share/man/man1/loopcost.1' ]
}

installed_program_runs() {
    cmp <("$work/prefix/bin/loopcost" < "$source/examples/nested.loop") "$source/tests/e2e/cases/nested.out"
}

manual_page_lints() {
    local warnings
    warnings=$(groff -man -ww -z "$source/doc/loopcost.1" 2>&1) || return 1
    if command -v mandoc > /dev/null; then
        warnings+=$(mandoc -T lint -W warning "$source/doc/loopcost.1" 2>&1) || return 1
    fi
    [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

debian_package() {
    (cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; return 1; }
    local deb
    deb=$(ls "$work"/package/loopcost_*.deb) || return 1
    [ "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)" = $'./usr/bin/loopcost\n./usr/share/man/man1/loopcost.1' ] &&
        dpkg-deb -f "$deb" Package Version Maintainer Depends Description | grep -q '^Depends: .*libc6'
}

check installed-files installed_files
check installed-program-runs installed_program_runs
check manual-page-lints manual_page_lints
check debian-package debian_package

echo "$passed/$((passed + failed)) passed"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
