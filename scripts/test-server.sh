#!/usr/bin/env bash
# Runs a command with a throwaway database server beside it, for the server
# driver's tests and benchmarks:
#
#   bash scripts/test-server.sh ctest --output-on-failure
#
# Makes a cluster in a new temporary directory, starts it listening on the
# loopback interface only, on a free port, with password authentication,
# and runs the command with MVEK_TEST_SERVER naming it and PGPASSFILE
# holding its password. The server is stopped and the directory removed
# when the command ends, whatever its outcome, and on an interrupt. The
# command's exit code is the script's.
#
# The server refuses to run as root; as root (CI) it runs as the
# unprivileged user "nobody". Without the server programs installed the
# command runs without a server and the server tests report themselves
# skipped.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

bindir=""
if command -v pg_config >/dev/null 2>&1 && [ -x "$(pg_config --bindir)/initdb" ]; then
  bindir=$(pg_config --bindir)
else
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ]; then bindir=$d; break; fi
  done
fi
if [ -z "$bindir" ]; then
  echo "test-server: no database server installed (scripts/install-deps.sh installs it); running without one" >&2
  unset MVEK_TEST_SERVER
  "$@"
  exit $?
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/mvek-server.XXXXXX")
chmod 755 "$dir"
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$dir"
  as=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --reset-env --)
fi
run_as() { "${as[@]}" env PATH="$bindir:/usr/bin:/bin" "$@"; }

started=0
stop() {
  if [ "$started" -eq 1 ]; then
    run_as pg_ctl -D "$dir/data" -m immediate -w stop >/dev/null 2>&1
    started=0
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT TERM

# A password nobody else knows, handed over in files only this user reads.
password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
printf '%s\n' "$password" >"$dir/pw"
chmod 644 "$dir/pw"
if ! run_as initdb -D "$dir/data" -U mvek --pwfile="$dir/pw" --auth=scram-sha-256 -E UTF8 --locale=C \
  >"$dir/initdb.log" 2>&1; then
  cat "$dir/initdb.log" >&2
  echo "test-server: initdb failed" >&2
  exit 1
fi
rm -f "$dir/pw"

# A throwaway cluster: durability buys nothing for tests (MVEK_TEST_SERVER_DURABLE=1 keeps it, for
# benchmarks that compare with stores that write through to the disk). Enough connections for the
# parallel test run and the multi-process load tests.
opts="-c listen_addresses=127.0.0.1 -c unix_socket_directories=$dir -c max_connections=200"
if [ "${MVEK_TEST_SERVER_DURABLE:-0}" != 1 ]; then
  opts="$opts -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
fi
port=""
for attempt in $(seq 1 20); do
  try=$((20000 + RANDOM % 40000))
  if run_as pg_ctl -D "$dir/data" -l "$dir/server.log" -w -t 60 -o "-p $try $opts" start >/dev/null 2>&1; then
    port=$try
    started=1
    break
  fi
  # Another program took the port: try the next; anything else is fatal.
  if ! grep -q -i "could not bind\|address already in use\|could not create any TCP/IP sockets" "$dir/server.log"; then
    cat "$dir/server.log" >&2
    echo "test-server: the server did not start" >&2
    exit 1
  fi
  : >"$dir/server.log"
done
if [ -z "$port" ]; then
  echo "test-server: no free port found" >&2
  exit 1
fi

# Any port: the fault tests reach the server through a proxy of their own.
pass="$dir/pgpass"
printf '127.0.0.1:*:*:mvek:%s\n' "$password" >"$pass"
chmod 600 "$pass"
export PGPASSFILE="$pass"
if ! "$bindir/createdb" -h 127.0.0.1 -p "$port" -U mvek mvek_test; then
  echo "test-server: createdb failed" >&2
  exit 1
fi
export MVEK_TEST_SERVER="postgresql://mvek@127.0.0.1:$port/mvek_test"
echo "test-server: a throwaway server on 127.0.0.1:$port" >&2

"$@"
rc=$?
exit $rc
