# Shared by the scripts: paths and a virtual display.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Configures and builds into $1 with the remaining arguments as CMake options.
build_tree() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
}

# Processes that a script starts for its own use; they are stopped on exit.
own_pids=()
stop_own_processes() { [ ${#own_pids[@]} -eq 0 ] || kill "${own_pids[@]}" 2>/dev/null || true; }
trap stop_own_processes EXIT

# Starts an Xvfb and exports its name in the variable $1 (DISPLAY when not
# given).
start_virtual_display() {
  local variable=${1:-DISPLAY} fifo number
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  own_pids+=($!)
  read -r number <"$fifo"
  rm -f "$fifo"
  export "$variable=:$number"
}

# Starts a session message bus, as a desktop session has one, and exports
# DBUS_SESSION_BUS_ADDRESS. Without a bus, the first program to ask for it
# (Qt's accessibility bridge) forks to launch one, and under the sanitizers
# the forked child can deadlock on an allocator lock.
start_session_bus() {
  local lines
  mapfile -t lines < <(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
  export DBUS_SESSION_BUS_ADDRESS=${lines[0]}
  own_pids+=("${lines[1]}")
}

# The file name of the Debian package that CPack makes in the configured
# tree $1.
deb_file_name() {
  local version
  version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake")
  echo "nemora01-firmware-updater_${version}_$(dpkg --print-architecture).deb"
}
