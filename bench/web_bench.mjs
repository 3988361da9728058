// The display paths in headless chromium against the same harness built for Linux, on the
// demonstration GIFs: each path's rate in the page, natively, and the page's as a share of
// the native rate. The two runs take turns (native, page, native, page) and each side's
// faster run counts, so that a burst of other work on the host skews them least.
// Run by scripts/web.sh bench after it built the site, the page's benchmark and the native
// harness. The server and the browser end on every way out.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite } from '../tests/web/site_server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(path.join(root, 'web/package.json'));
const { chromium } = require('playwright-core');
const site = path.join(root, 'build-web/site');
const harness = path.join(root, 'build/bench/lumi_show_paths');
const pictures = ['PLASMA.GIF', 'TILES.GIF', 'SKYLINE.GIF', 'SPHERE.GIF', 'SHAPES.GIF', 'MAP.GIF']
  .map((p) => path.join(root, 'build/src/app', p));
const ROUNDS = 2;

let browser = null;

// "path/NAME W H US" lines into a map of name to { pixels, us }; a skipped path is reported.
function parse(lines, side) {
  const rates = new Map();
  for (const line of lines) {
    const m = /^(\S+) (\d+) (\d+) ([\d.]+)$/.exec(line);
    if (m) rates.set(m[1], { pixels: Number(m[2]) * Number(m[3]), us: Number(m[4]) });
    else if (line.trim()) console.log(`${side}: ${line}`);
  }
  return rates;
}

function faster(into, from) {
  for (const [name, r] of from) {
    const was = into.get(name);
    if (!was || (r.us > 0 && r.us < was.us)) into.set(name, r);
  }
}

const url = await serveSite(site, 'bench.html', async () => browser?.close());
browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
const native = new Map();
const page = new Map();
try {
  for (let round = 0; round < ROUNDS; round++) {
    faster(native, parse(execFileSync(harness, pictures, { encoding: 'utf8' }).split('\n'), 'native'));
    const context = await browser.newContext();
    const tab = await context.newPage();
    const errors = [];
    tab.on('pageerror', (e) => errors.push(String(e)));
    await tab.goto(url);
    await tab.waitForFunction(() => window.benchDone, null, { timeout: 600000 }).catch(async (e) => {
      throw new Error(`the page's benchmark did not end: ${errors.join('; ')}\n` +
                      `${await tab.evaluate(() => document.getElementById('out').textContent)}${e}`);
    });
    faster(page, parse(await tab.evaluate(() => window.benchLines), 'page'));
    await context.close();
  }
} finally {
  await browser.close();
}

const mpx = (r) => (r && r.us > 0 ? r.pixels / r.us : 0);
console.log(`${'path/picture'.padEnd(24)} ${'native Mpx/s'.padStart(12)} ${'page Mpx/s'.padStart(11)} ${'page/native'.padStart(11)}`);
const ratios = [];
for (const [name, n] of native) {
  const p = page.get(name);
  const ratio = mpx(n) > 0 && mpx(p) > 0 ? mpx(p) / mpx(n) : 0;
  if (ratio > 0) ratios.push(ratio);
  console.log(`${name.padEnd(24)} ${mpx(n).toFixed(1).padStart(12)} ${mpx(p).toFixed(1).padStart(11)} ${ratio.toFixed(2).padStart(11)}`);
}
ratios.sort((a, b) => a - b);
if (ratios.length) {
  console.log(`page/native: median ${ratios[ratios.length >> 1].toFixed(2)}, from ${ratios[0].toFixed(2)} to ${ratios[ratios.length - 1].toFixed(2)}`);
}
