# Sourced by the scripts that need an X server of their own. start_private_display starts Xvfb
# on the first free display of KESTOVER_DISPLAYS=FIRST-LAST (e.g. 120-179), or on the lowest free
# one without it, as the programs' own private servers do (tools/private_display.cpp); it exports
# DISPLAY and sets private_display_pid. A KESTOVER_DISPLAYS that is no range is refused with one
# line and status 2.
start_private_display() {
    local numbers=("") number work deadline
    if [ -n "${KESTOVER_DISPLAYS:-}" ]; then
        # 59535 is the highest display X carries: its TCP port, 6000 plus the number, is 65535.
        if ! [[ $KESTOVER_DISPLAYS =~ ^([0-9]{1,5})-([0-9]{1,5})$ ]] ||
            ((10#${BASH_REMATCH[1]} > 10#${BASH_REMATCH[2]} || 10#${BASH_REMATCH[2]} > 59535)); then
            echo "$(basename "$0"): KESTOVER_DISPLAYS='$KESTOVER_DISPLAYS' is no range" \
                "FIRST-LAST of display numbers, such as 120-179" >&2
            return 2
        fi
        mapfile -t numbers < <(seq "$((10#${BASH_REMATCH[1]}))" "$((10#${BASH_REMATCH[2]}))")
    fi
    work=$(mktemp -d)
    for number in "${numbers[@]}"; do
        # Xvfb writes the display's number and a newline once it accepts connections, and ends at
        # once when the display is taken.
        : >"$work/displayfd"
        Xvfb ${number:+":$number"} -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset \
            3>"$work/displayfd" >/dev/null 2>&1 &
        private_display_pid=$!
        deadline=$((SECONDS + 20))
        while kill -0 "$private_display_pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
            if read -r number <"$work/displayfd"; then
                rm -rf "$work"
                export DISPLAY=":$number"
                return 0
            fi
            sleep 0.05
        done
        kill "$private_display_pid" 2>/dev/null || true
        wait "$private_display_pid" 2>/dev/null || true
    done
    rm -rf "$work"
    echo "$(basename "$0"): Xvfb did not start${KESTOVER_DISPLAYS:+ on any display of" \
        "KESTOVER_DISPLAYS=$KESTOVER_DISPLAYS}" >&2
    return 1
}
