# Sourced: `check NAME EXPECTED ACTUAL` counts a pass or a failure in $passes and $failures and
# says which. Where $check_screens names a folder, a failure leaves the X screen's picture there.
passes=0 failures=0
check() {
    if [[ $2 == "$3" ]]; then
        passes=$((passes + 1))
        echo "ok: $1"
    else
        failures=$((failures + 1))
        echo "FAILED: $1: expected [$2], got [$3]"
        if [[ -n ${check_screens:-} ]] && command -v import >/dev/null; then
            import -window root "$check_screens/failure-$failures.png"
        fi
    fi
}

# `check_eventually NAME EXPECTED COMMAND...`: runs COMMAND until it prints EXPECTED, for up to
# $check_bound seconds (60 unless set), then checks what it printed last. A busy machine
# takes longer, never gives another result.
check_eventually() {
    local name=$1 expected=$2 got
    shift 2
    local deadline=$((SECONDS + ${check_bound:-60}))
    while :; do
        got=$("$@")
        [[ $got == "$expected" ]] || ((SECONDS >= deadline)) && break
        sleep 0.2
    done
    check "$name" "$expected" "$got"
}

# `eventually SECONDS COMMAND...`: 0 as soon as COMMAND succeeds, 1 once SECONDS have passed.
eventually() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS >= deadline)) && return 1
        sleep 0.1
    done
}
