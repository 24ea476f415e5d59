#!/usr/bin/env bash
# Installs the build into a temporary prefix and packages it as a .deb; both
# hold exactly the program, its compressed manual page, the copyright and the
# changelog, and the installed program analyses the bundled example. The
# manual page renders without warnings.
#   install.sh BUILD_DIR SOURCE_DIR hardened|plain [mandoc|lintian]
# With mandoc, the manual page lints clean under mandoc as well; with
# lintian, lintian finds the package clean, and a hardened build must show
# it hardened. Each of those two is skipped where its tool is missing.
set -u
build=$1
source=$2
hardened=$3
only=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source "$(dirname "$0")/checks.sh"

FILES='bin/loopcost
share/doc/loopcost/changelog.gz
share/doc/loopcost/copyright
share/man/man1/loopcost.1.gz'

installed_files() {
    cmake --install "$build" --prefix "$work/prefix" > /dev/null &&
        [ "$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | sort)" = "$FILES" ] &&
        cmp <(gzip -dc "$work/prefix/share/man/man1/loopcost.1.gz") "$source/doc/loopcost.1"
}

# (with a time limit, so that a program that never ends fails the check)
installed_program_runs() {
    cmp <(timeout 60 "$work/prefix/bin/loopcost" < "$source/examples/nested.loop") "$source/examples/nested.out"
}

# Prints what the linter said and fails when it said anything.
no_warnings() {
    local warnings status
    warnings=$("$@" 2>&1)
    status=$?
    [ "$status" = 0 ] && [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}

manual_page_lints() {
    no_warnings groff -man -ww -z "$source/doc/loopcost.1"
}

manual_page_lints_under_mandoc() {
    no_warnings mandoc -T lint -W warning "$source/doc/loopcost.1"
}

# Builds the package into $work/package and names it in $deb.
deb=""
make_package() {
    (cd "$build" && cpack -G DEB -B "$work/package" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; return 1; }
    deb=$(ls "$work"/package/loopcost_*.deb)
}

debian_package() {
    make_package || return 1
    [ "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort)" = "$FILES" ] &&
        dpkg-deb -f "$deb" Package Version Maintainer Depends Description | grep -q '^Depends: .*libc6' || return 1
    # and the program in it is stripped
    dpkg-deb -x "$deb" "$work/unpacked" &&
        file "$work/unpacked/usr/bin/loopcost" | grep -q ', stripped'
}

# The distribution's own check: no error and no warning.
package_lints() {
    make_package || return 1
    local hints
    hints=$(lintian --fail-on error,warning "$deb" 2>&1) || { echo "$hints"; return 1; }
    ! echo "$hints" | grep -E '^[EW]: ' || return 1
    # built the way distributions build: position-independent, full RELRO
    # with bind-now, a stack protector, no compiler notes left in it. (Its
    # one fortified call is memcpy, which lintian does not count, so it
    # still says hardening-no-fortify-functions.)
    if [ "$hardened" = hardened ]; then
        hints=$(lintian -I --pedantic "$deb" 2>&1)
        ! echo "$hints" | grep -E 'hardening-no-(bindnow|pie|relro|stackprotector)|binary-has-unneeded-section' || return 1
    fi
}

# The README's quick start builds only what analyses the example; that
# build installs as it stands too.
example_build_installs() {
    cmake -S "$source" -B "$work/example" -D CMAKE_BUILD_TYPE=Release > /dev/null &&
        timeout 120 cmake --build "$work/example" --target run-example -j 2 > /dev/null &&
        cmake --install "$work/example" --prefix "$work/example-prefix" > /dev/null &&
        [ "$(cd "$work/example-prefix" && find . -type f | sed 's|^\./||' | sort)" = "$FILES" ]
}

case $only in
mandoc)
    require mandoc mandoc
    check manual-page-lints-under-mandoc manual_page_lints_under_mandoc
    ;;
lintian)
    require lintian lintian
    check package-lints package_lints
    ;;
*)
    check installed-files installed_files
    check example-build-installs example_build_installs
    check installed-program-runs installed_program_runs
    check manual-page-lints manual_page_lints
    check debian-package debian_package
    ;;
esac

checks_done "install${only:+.$only}"
