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
