#!/bin/sh
# Runs the saved-password tests: without a session bus, with a bus that
# never answers, and against a gnome-keyring on a private session bus of its
# own (never the developer's keyring).  Usage: keyring-test.sh PROGRAM
set -u
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/home" "$work/data" "$work/config" "$work/run"
chmod 700 "$work/run"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK DISPLAY

rc=0
"$program" --gtest_filter='SavedPasswords.Without*' || rc=1
"$program" --gtest_filter='SavedPasswords.ASilentBus*' || rc=1

# The keyring's login collection is made and unlocked with a password that
# only this run knows; the daemon ends with the bus.
timeout 120 dbus-run-session -- sh -c '
    head -c 16 /dev/urandom | od -An -tx1 | tr -d " \n" | gnome-keyring-daemon --unlock --components=secrets >/dev/null || exit 1
    i=0
    until dbus-send --session --dest=org.freedesktop.DBus --type=method_call --print-reply \
            /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
          grep -q "boolean true"; do
        i=$((i + 1)); [ $i -gt 100 ] && { echo "keyring did not start" >&2; exit 1; }
        sleep 0.1
    done
    # The locking test locks the collection for good (unlocking it again
    # would need a prompt), so it runs last, in a process of its own,
    # whatever order the tests of a process are shuffled into.
    "$1" --gtest_filter="SavedPasswords.Keyring*" || exit 1
    exec "$1" --gtest_filter="SavedPasswords.Locked*"
' keyring "$program" 2>"$work/bus.log" || { rc=1; grep -v "fd limit" "$work/bus.log" >&2; }
exit $rc
