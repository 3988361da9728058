// The built site served on 127.0.0.1, on a port the system picks free, for the page's
// test and its benchmark (bench/web_bench.mjs). The server ends on every way out, the
// browser too on a signal.
import { spawn } from 'node:child_process';

let server = null;
let closeBrowser = async () => {};

process.on('exit', () => {
  if (server && server.exitCode === null) {
    try { process.kill(-server.pid, 'SIGTERM'); } catch { /* already gone */ }
  }
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, async () => {
    await closeBrowser().catch(() => {});
    process.exit(130);
  });
}

// Serves `site`; resolves with the address of `page` there. closing: closes the browser
// the caller starts, when a signal ends the process.
export function serveSite(site, page, closing) {
  closeBrowser = closing;
  return new Promise((resolve, reject) => {
    const code = 'import http.server, functools, sys\n' +
      'h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])\n' +
      'h.func.log_message = lambda *a: None\n' +
      's = http.server.ThreadingHTTPServer(("127.0.0.1", 0), h)\n' +
      'print(s.server_address[1], flush=True)\n' +
      's.serve_forever()\n';
    server = spawn('python3', ['-c', code, site], { detached: true, stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    // Once the port is read, neither the server nor its pipe keeps this process going:
    // it ends when its work is done, and ends the server then.
    server.stdout.once('data', (d) => {
      server.stdout.unref();
      server.unref();
      resolve(`http://127.0.0.1:${String(d).trim()}/${page}`);
    });
  });
}
