# Shared by the scripts: paths and a virtual display.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Configures and builds into $1 with the remaining arguments as CMake options.
# ccache, when it is there, keeps the compiled objects for the next run on
# this machine; paths are hashed relative to the checkout, so that another
# checkout of the same sources reuses them too.
build_tree() {
  local dir=$1 launcher=()
  shift
  if command -v ccache >/dev/null; then
    export CCACHE_DIR=${CCACHE_DIR:-${NEMORA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/nemora01}/ccache-native}
    export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-4G}
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir"
}

# Builds (or finds in the cache) what the Windows product needs from outside
# the tree: Qt, avrdude and libcrypto for Windows. The Windows build finds them
# in the cache by itself. The first run on a machine takes about a quarter of
# an hour on two cores.
build_windows_dependencies() {
  local script
  for script in qt-windows avrdude-windows openssl-windows; do
    "$root/scripts/$script" >/dev/null
  done
}

# Processes that a script starts for its own use are stopped on exit, and
# folders that it makes for its own use are removed.
own_pids=()
own_dirs=()
stop_own_processes() {
  [ ${#own_pids[@]} -eq 0 ] || kill "${own_pids[@]}" 2>/dev/null || true
  [ ${#own_dirs[@]} -eq 0 ] || rm -rf "${own_dirs[@]}"
}
trap stop_own_processes EXIT

# Exports XDG_RUNTIME_DIR as a private folder, as a desktop session has one,
# unless it is set already.
use_private_runtime_dir() {
  [ -z "${XDG_RUNTIME_DIR:-}" ] || return 0
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  own_dirs+=("$XDG_RUNTIME_DIR")
}

# Starts an Xvfb and exports its name in the variable $1 (DISPLAY when not
# given), with a screen of $2 pixels (1920x1080 when not given). Further
# arguments go to Xvfb.
start_virtual_display() {
  local variable=${1:-DISPLAY} size=${2:-1920x1080} fifo number
  shift $(($# < 2 ? $# : 2))
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$fifo" 2>/dev/null &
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

# Starts the simulated Nemora01 of the build tree $1 in the background, with
# its files in the folder $2; further arguments go to nemora_sim. Its pid is
# left in sim_pid, and the environment that the updater and its uploader need
# in sim_env (run them with `env "${sim_env[@]}" ...`): the simulator's cable
# adds its port to the simulated serial library's state file, which the
# updater reads through LIBSERIALPORT_PATH, and avrdude, which cannot set
# DTR/RTS on a pseudo-terminal, gets the shim that answers for it.
sim_env=()
sim_pid=
start_simulated_device() {
  local build=$1 state=$2
  shift 2
  mkdir -p "$state/tmp"
  sim_env=(
    NEMORA_SIM_PORTS_FILE="$state/ports"
    LIBSERIALPORT_PATH="$build/tools/libsimserialport.so"
    LD_PRELOAD="$build/tools/libnemora_modem_shim.so"
    TMPDIR="$state/tmp"
  )
  env "${sim_env[@]}" "$build/tools/nemora_sim" --link "$state/nemora01" \
    --image "$state/flash.bin" "$@" >"$state/simulator.log" 2>&1 &
  sim_pid=$!
  own_pids+=("$sim_pid")
}

# Walks the updater of the delivered folder $2 through its six steps on
# $DISPLAY with the walkthrough of the build tree $1 and the simulated device
# that start_simulated_device started in the folder $3. Screenshots go to
# $3/screenshots, the walkthrough's output to $3/walkthrough.log. Ends the
# simulator, which then writes out its flash, and succeeds only if the update
# finished and the flash from 0x200 on holds the sample firmware.
walk_through_simulated_update() {
  local build=$1 bundle=$2 state=$3 status=0 expected
  env "${sim_env[@]}" "$build/tools/nemora_walkthrough" "$bundle" "$state/screenshots" \
    "$sim_pid" | tee "$state/walkthrough.log" || status=$?
  kill -TERM "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  expected="$state/firmware.bin"
  objcopy -I ihex -O binary "$root/assets/firmware/Nemora01_V1100.hex" "$expected" || return 1
  [ "$status" -eq 0 ] && [ -f "$state/flash.bin" ] &&
    cmp -s -n "$(stat -c %s "$expected")" "$expected" <(tail -c +513 "$state/flash.bin")
}

# The file name of the Debian package that CPack makes in the configured
# tree $1.
deb_file_name() {
  local version
  version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$1/CPackConfig.cmake")
  echo "nemora01-firmware-updater_${version}_$(dpkg --print-architecture).deb"
}
