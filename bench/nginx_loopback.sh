# Sourced by the benches: start_nginx WORK PORT SERVER_BODY starts nginx (one worker, sendfile
# on, no access log) on 127.0.0.1:PORT with SERVER_BODY inside its server block, every file of
# its own under WORK (pid in WORK/nginx.pid). The caller stops it by that pid.
# A loopback port free now, for a bench's server: two benches (or two people) never share one.
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

start_nginx() {
  local work=$1 port=$2 body=$3
  mkdir -p "$work/logs"
  cat > "$work/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path $work/logs;
  proxy_temp_path $work/logs;
  fastcgi_temp_path $work/logs;
  uwsgi_temp_path $work/logs;
  scgi_temp_path $work/logs;
  sendfile on;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$port;
    $body
  }
}
CONF
  nginx -c "$work/nginx.conf" -p "$work"
  for _ in $(seq 50); do [ -s "$work/nginx.pid" ] && return 0; sleep 0.1; done
}

# bench_work SIZE_MB: a work folder WORK (nginx's workers can read it) with www/blob.bin of
# SIZE_MB MiB of random bytes, out/ and home/; WANT is the blob's SHA-256. On exit nginx is
# stopped and the folder removed.
bench_work() {
  WORK=$(mktemp -d /tmp/oskeli-bench-XXXXXX)
  chmod 755 "$WORK"
  trap '[ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null; rm -rf "$WORK"' EXIT
  mkdir -p "$WORK/www" "$WORK/out" "$WORK/home"
  head -c $(($1 * 1048576)) /dev/urandom > "$WORK/www/blob.bin"
  WANT=$(sha256sum "$WORK/www/blob.bin" | cut -d' ' -f1)
}
