// The web page in headless chromium, against the programs built for Linux: the CGA
// demonstration's canvas, once it settles on a picture, equals the native snapshot of that
// picture pixel for pixel (after undoing the page's whole-pixel enlargement), and so does
// the screenshot; keys typed into the page make vpsetup write the same VUPIX.CFG as the
// native program given the same keys, the file is still there after a reload and a beep
// reaches the page's speaker; every demonstration show plays on its machine; pictures
// opened in the page, a camera-sized photo among them, are fitted, reduced and shown as
// `lumiscope view` shows them, and one that fails to convert is skipped; a picture show
// starts at its picture and names it as view does; a show the page ends ends at once.
// Run by scripts/web.sh test after the site and the native programs are built. The server
// and the browser end on every way out.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { serveSite } from './site_server.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const require = createRequire(path.join(root, 'web/package.json'));
const { chromium } = require('playwright-core');
const site = path.join(root, 'build-web/site');
const native = path.join(root, 'build/src/app');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'lumi-web-'));

let browser = null;
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push([name, true]);
    console.log(`ok ${name}`);
  } catch (e) {
    results.push([name, false]);
    console.log(`FAILED ${name}: ${e.stack || e}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

// A page on a fresh profile (its own storage); page errors fail the check that sees them.
async function openPage(url) {
  const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
  // The browser decodes the png files the checks compare with.
  await context.addInitScript(() => {
    window.pngPixels = async (url) => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = image.width;
      c.height = image.height;
      c.getContext('2d').drawImage(image, 0, 0);
      return c.getContext('2d').getImageData(0, 0, c.width, c.height);
    };
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url);
  return page;
}

// Waits until the screen's canvas, sampled at one pixel per native pixel, equals the png.
async function waitForPicture(page, pngFile, timeoutMs) {
  const dataUrl = 'data:image/png;base64,' + fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async ({ dataUrl, timeoutMs }) => {
    const ref = await pngPixels(dataUrl);
    const want = ref.data;
    const deadline = performance.now() + timeoutMs;
    let last = 'no frame';
    while (performance.now() < deadline) {
      const s = lumi.screens[0];
      if (s && s.canvas.width % ref.width === 0 && s.canvas.height % ref.height === 0) {
        const sx = s.canvas.width / ref.width, sy = s.canvas.height / ref.height;
        const got = s.canvas.getContext('2d').getImageData(0, 0, s.canvas.width, s.canvas.height).data;
        let differ = 0;
        for (let y = 0; y < ref.height; y++) {
          for (let x = 0; x < ref.width; x++) {
            const g = ((y * sy) * s.canvas.width + x * sx) * 4, w = (y * ref.width + x) * 4;
            if (got[g] !== want[w] || got[g + 1] !== want[w + 1] || got[g + 2] !== want[w + 2]) differ++;
          }
        }
        if (differ === 0) return { equal: true, scale: [sx, sy] };
        last = `${differ} pixels differ at scale ${sx}x${sy}`;
      } else if (s) {
        last = `canvas ${s.canvas.width}x${s.canvas.height} for a ${ref.width}x${ref.height} picture`;
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    return { equal: false, last };
  }, { dataUrl, timeoutMs });
}

// Whether two png files hold the same picture, decoded by the browser.
async function samePng(page, a, b) {
  const urls = [a, b].map((f) => 'data:image/png;base64,' + fs.readFileSync(f).toString('base64'));
  return page.evaluate(async (urls) => {
    const pixels = await Promise.all(urls.map(async (url) => {
      const p = await pngPixels(url);
      return `${p.width}x${p.height}:` + p.data.join();
    }));
    return pixels[0] === pixels[1];
  }, urls);
}

// The sizes of two png files and the mean difference of their channels, decoded by the
// browser.
async function pngDifference(page, a, b) {
  const urls = [a, b].map((f) => 'data:image/png;base64,' + fs.readFileSync(f).toString('base64'));
  return page.evaluate(async (urls) => {
    const [p, q] = await Promise.all(urls.map((url) => pngPixels(url)));
    let sum = 0;
    const n = Math.min(p.data.length, q.data.length);
    for (let i = 0; i < n; i++) if (i % 4 !== 3) sum += Math.abs(p.data[i] - q.data[i]);
    return { size: `${p.width}x${p.height} ${q.width}x${q.height}`, mean: sum / (n * 3 / 4) };
  }, urls);
}

// The first picture of `lumiscope view`'s snapshots in a folder: the first png without
// a text dump beside it.
function firstViewPicture(shots) {
  return path.join(shots, fs.readdirSync(shots).filter((f) => /^\d{4}\.png$/.test(f)).sort()
    .find((f) => !fs.existsSync(path.join(shots, f.replace('.png', '.txt')))));
}

// Waits until the page's screen shows a 320x200 picture as the png (lumiscope view's
// snapshot) does: the same columns covered, colours within dithering's noise. The picture
// is drawn some time after the mode is set; a loaded machine takes longer, so look again
// until it is there or the time is up.
async function viewedAsNative(page, png) {
  const dataUrl = 'data:image/png;base64,' + fs.readFileSync(png).toString('base64');
  await page.waitForFunction(() => lumi.screens[0] && lumi.screens[0].native.width === 320, null, { timeout: 60000 });
  const look = () => page.evaluate(async (dataUrl) => {
    const ref = await pngPixels(dataUrl);
    const want = ref.data;
    const s = lumi.screens[0].native;
    const got = s.getContext('2d').getImageData(0, 0, s.width, s.height).data;
    // The columns the picture covers, and how far its colours are from libvips'.
    const covered = (d, w, h) => {
      const cols = [];
      for (let x = 0; x < w; x++) {
        let any = false;
        for (let y = 0; y < h && !any; y++) any = d[(y * w + x) * 4] + d[(y * w + x) * 4 + 1] + d[(y * w + x) * 4 + 2] > 0;
        cols.push(any ? 1 : 0);
      }
      return cols.join('');
    };
    let sum = 0;
    for (let i = 0; i < want.length; i += 4) {
      for (let c = 0; c < 3; c++) sum += Math.abs(want[i + c] - got[i + c]);
    }
    return { size: [s.width, s.height, ref.width, ref.height], sameBox: covered(want, ref.width, ref.height) === covered(got, s.width, s.height),
             meanDifference: sum / (want.length / 4 * 3),
             script: new TextDecoder().decode(new Uint8Array(lumi.readFile('/view/VIEW.SCR'))),
             output: document.getElementById('output').textContent };
  }, dataUrl);
  let r = await look();
  for (const until = Date.now() + 30000; !(r.sameBox && r.meanDifference < 10) && Date.now() < until;) {
    await new Promise((done) => setTimeout(done, 250));
    r = await look();
  }
  return r;
}

// Native vpsetup: a copy in a folder of its own, so VUPIX.CFG is written beside it.
function nativeSetup(keyScript) {
  const dir = path.join(scratch, 'setup');
  fs.mkdirSync(dir);
  fs.copyFileSync(path.join(native, 'vpsetup'), path.join(dir, 'vpsetup'));
  fs.chmodSync(path.join(dir, 'vpsetup'), 0o755);
  execFileSync(path.join(dir, 'vpsetup'), ['--display=none', `--keys=${keyScript}`], { cwd: dir, stdio: 'ignore' });
  return [...fs.readFileSync(path.join(dir, 'VUPIX.CFG'))];
}

// The same edit as tests/setup/program_test.cpp makes: [key script word, page key or text].
const SETUP_KEYS = [
  ['"1"', '1'], ['Enter'], ['Enter'], ['Enter'], ['"0"', '0'], ['Enter'], ['Enter'], ['Enter'],
  ['Enter'], ['Enter'], ['Enter'], ['"c"', 'c'], ['Enter'], ['"2"', '2'], ['Enter'], ['Enter'],
  ['"j"', 'j'], ['Enter'], ['"s"', 's'], ['Enter'], ['Ctrl-Y', 'Control+y'], ['"64"', '64'],
  ['Enter'], ['"*.RLE"', '*.RLE'], ['Enter'], ['Enter'], ['Backspace'], ['"y"', 'y'], ['Enter'],
  ['"C:\\\\TEMP"', 'C:\\TEMP'], ['Enter'], ['Enter'],
];

// Names (Enter, Control+y) are pressed, anything else typed.
async function typeInto(page, keys) {
  for (const [word, pageKey] of keys) {
    const key = pageKey ?? word;
    if (/^[A-Z][a-z]+$|\+/.test(key)) await page.keyboard.press(key);
    else await page.keyboard.type(key);
  }
}

try {
  const url = await serveSite(site, 'index.html', async () => browser?.close());
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });

  await check('CGA demonstration: the settled pictures equal the native snapshots', async () => {
    const shots = path.join(scratch, 'cga');
    execFileSync(path.join(native, 'vpslides'),
                 ['--machine=cga', `--display=png:${shots}`, '--keys=wait:120000 Esc', 'DEMOCGA'],
                 { cwd: native, stdio: 'ignore' });
    // 0003: the first picture (PLASMA.GIF in mode 1, three seconds); the last picture
    // before the Esc: MOON.MAC scrolled down, where the show waits for a key.
    const pngs = fs.readdirSync(shots).filter((f) => /^\d{4}\.png$/.test(f)).sort();
    const texts = new Set(fs.readdirSync(shots).filter((f) => f.endsWith('.txt')).map((f) => f.slice(0, 4)));
    const pictures = pngs.filter((f) => !texts.has(f.slice(0, 4)) && f !== '0001.png');
    const page = await openPage(`${url}?machine=cga&script=DEMOCGA.SCR`);
    for (const png of [pictures[0], pictures[pictures.length - 1]]) {
      const r = await waitForPicture(page, path.join(shots, png), 90000);
      expect(r.equal, `${png}: ${r.last}`);
    }
    // The screenshot button saves the screen at its native resolution.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
    const saved = path.join(scratch, download.suggestedFilename());
    await download.saveAs(saved);
    expect(await samePng(page, saved, path.join(shots, pictures[pictures.length - 1])),
           `the screenshot ${download.suggestedFilename()} is not the native picture`);
    // "Download PNG" saves it at 4:3 as lumiscope render does: the 640x200 screen doubled
    // down by whole pixels, then smoothly to 640x480 (ImageMagick's linear resize of the
    // doubled snapshot, within the two resamplers' rounding).
    const [wide] = await Promise.all([page.waitForEvent('download'), page.click('#download-png')]);
    const saved43 = path.join(scratch, wide.suggestedFilename());
    await wide.saveAs(saved43);
    const expected43 = path.join(scratch, 'expected-4x3.png');
    execFileSync('convert', [path.join(shots, pictures[pictures.length - 1]), '-sample', '100%x200%',
                             '-filter', 'Triangle', '-resize', '640x480!', '-depth', '8', expected43]);
    const d = await pngDifference(page, saved43, expected43);
    expect(d.size === '640x480 640x480' && d.mean < 6, `${wide.suggestedFilename()}: ${JSON.stringify(d)}`);
    expect(page.errors.length === 0, page.errors.join('; '));
    await page.context().close();
  });

  await check('vpsetup: keys typed into the page write the native program\'s VUPIX.CFG, kept after a reload', async () => {
    const script = 'wait:300 ' + SETUP_KEYS.map(([word]) => word).join(' ') + ' wait:300';
    const want = nativeSetup(script);
    const page = await openPage(`${url}?program=vpsetup`);
    await page.waitForFunction(() => lumi.screens[0] && lumi.screens[0].frames > 0, null, { timeout: 30000 });
    await page.waitForTimeout(500);
    await page.click('#screens');
    await typeInto(page, SETUP_KEYS);
    await page.waitForFunction(() => lumi.current.exitCode !== null && !lumi.current.run, null, { timeout: 30000 });
    expect(await page.evaluate(() => lumi.current.exitCode) === 0, 'vpsetup did not end with 0');
    const got = await page.evaluate(() => lumi.readFile('/settings/VUPIX.CFG'));
    expect(JSON.stringify(got) === JSON.stringify(want), `VUPIX.CFG differs:\n page   ${got}\n native ${want}`);
    await page.reload();
    await page.waitForFunction(() => lumi.screens[0] && lumi.screens[0].frames > 0, null, { timeout: 30000 });
    const kept = await page.evaluate(() => lumi.readFile('/settings/VUPIX.CFG'));
    expect(JSON.stringify(kept) === JSON.stringify(want), 'VUPIX.CFG was not kept in the browser\'s storage');
    // F5 does not apply on the form: the program beeps, and the page's speaker hears it.
    await page.click('#screens');
    await page.keyboard.press('F5');
    await page.waitForFunction(() => lumi.tones.includes(1044), null, { timeout: 10000 });
    expect(await page.evaluate(() => lumi.sound.context !== null), 'no sound after a click and a key');
    expect(page.errors.length === 0, page.errors.join('; '));
    await page.context().close();
  });

  await check('every demonstration show plays on its machine', async () => {
    const shows = { 'VUPIXS.SCR': ['vga', 1], 'DEMOCGA.SCR': ['cga', 1], 'DEMOEGA.SCR': ['ega', 1],
                    'DEMOHERC.SCR': ['herc', 1], 'DEMODUAL.SCR': ['mda+vga', 2] };
    for (const [script, [machine, screens]] of Object.entries(shows)) {
      const page = await openPage(`${url}?script=${script}`);
      // Running, past the title screen: a graphics mode on the picture screen.
      await page.waitForFunction((n) => lumi.screens.length === n && lumi.current.run &&
        lumi.screens.some((s) => /graphics|colours/.test(s.mode)), screens, { timeout: 60000 })
        .catch(async () => {
          throw new Error(`${script}: ${await page.evaluate(() => JSON.stringify({ status: document.getElementById('status').textContent, screens: lumi.screens.map((s) => s.mode) }))}`);
        });
      expect(await page.evaluate(() => lumi.current.machine) === machine, `${script} not on ${machine}`);
      expect(page.errors.length === 0, `${script}: ${page.errors.join('; ')}`);
      await page.context().close();
    }
  });

  await check('pictures opened in the page are fitted and shown as lumiscope view shows them', async () => {
    // A portrait: on a 4:3 screen it stands centred between black bars.
    const photo = path.join(scratch, 'portrait.jpg');
    execFileSync('convert', ['-size', '300x400', 'gradient:#ff9a3c-#1b2a6b', '-fill', '#fff2b0',
                             '-draw', 'circle 150,120 150,60', photo]);
    const notes = path.join(scratch, 'notes.txt');
    fs.writeFileSync(notes, 'not a picture\n');
    const shots = path.join(scratch, 'view');
    execFileSync(path.join(native, 'lumiscope'), ['view', '--machine=vga', '--once', `--display=png:${shots}`, photo],
                 { stdio: 'ignore' });

    const page = await openPage(`${url}?machine=vga`);
    await page.waitForFunction(() => lumi.screens[0] && lumi.screens[0].frames > 0, null, { timeout: 30000 });
    await page.setInputFiles('#pictures', [photo, path.join(native, 'MOON.MAC'), notes]);
    const r = await viewedAsNative(page, firstViewPicture(shots));
    expect(r.size.join() === '320,200,320,200', `sizes ${r.size}`);
    expect(r.sameBox, 'the picture is not placed where lumiscope view places it');
    expect(r.meanDifference < 10, `colours differ by ${r.meanDifference} on average`);
    expect(/FP0002\.MAC\r\nM1\r\nPD\r\n/.test(r.script), `the MacPaint picture is not in the show:\n${r.script}`);
    expect(r.output.includes('skipped notes.txt'), `no word on the file that is no picture: ${r.output}`);
    expect(page.errors.length === 0, page.errors.join('; '));
    await page.context().close();
  });

  await check('a 27-megapixel photo opened in the page is shown as lumiscope view shows it; a picture that fails to convert is skipped when the show comes to it', async () => {
    // A camera's 6000x4500 photo: a sky over a dark disc, filling the 4:3 screen.
    const big = path.join(scratch, 'big.jpg');
    execFileSync('convert', ['-size', '6000x4500', 'gradient:#3a7bd5-#f2c94c', '-fill', '#1b2a6b',
                             '-draw', 'circle 3000,2250 3000,1000', '-quality', '90', big]);
    // The browser shows it, but makes no bitmap of a drawing in a worker.
    const broken = path.join(scratch, 'broken.svg');
    fs.writeFileSync(broken, '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="48"><rect width="64" height="48"/></svg>');
    const shots = path.join(scratch, 'view-big');
    execFileSync(path.join(native, 'lumiscope'), ['view', '--machine=vga', '--once', `--display=png:${shots}`, big],
                 { stdio: 'ignore' });

    const page = await openPage(`${url}?machine=vga`);
    await page.waitForFunction(() => lumi.screens[0] && lumi.screens[0].frames > 0, null, { timeout: 30000 });
    await page.setInputFiles('#pictures', [big, broken]);
    const r = await viewedAsNative(page, firstViewPicture(shots));
    expect(r.sameBox && r.meanDifference < 10, `not shown as lumiscope view shows it: ${JSON.stringify(r.size)}, same box ${r.sameBox}, colours differ by ${r.meanDifference}`);
    await page.waitForFunction(() => document.getElementById('output').textContent.includes('skipped broken.svg'), null, { timeout: 30000 })
      .catch(() => { throw new Error('no word on the picture that could not be converted'); });
    expect(page.errors.length === 0, page.errors.join('; '));
    await page.context().close();
  });

  await check('a picture show starts at its first picture and names the picture on show, its number, the machine and the mode as lumiscope view does', async () => {
    const page = await openPage(`${url}?machine=vga`);
    await page.waitForFunction(() => lumi.screens[0] && lumi.screens[0].frames > 0, null, { timeout: 30000 });
    // A name that would be markup, with an escape character: it stays text, escaped as
    // lumiscope prints names.
    const name = '<img src=x onerror="window.injected=1">\u001b.gif';
    await page.evaluate(({ gif, mac, name }) => {
      const bytes = (b) => Uint8Array.from(atob(b), (c) => c.charCodeAt(0));
      // Every caption the screen gets, with the run it belongs to.
      window.captions = [];
      const frame = Module.page.frame;
      Module.page.frame = (screen, ...rest) => {
        frame(screen, ...rest);
        const caption = lumi.screens[screen].caption;
        const last = captions.at(-1);
        if (last?.run !== lumi.current.runs || last.text !== caption.textContent) {
          captions.push({ run: lumi.current.runs, text: caption.textContent, nodes: caption.childNodes.length });
        }
      };
      lumi.showPictures([new File([bytes(gif)], name), new File([bytes(mac)], 'moon.mac')]);
    }, { gif: fs.readFileSync(path.join(native, 'PLASMA.GIF')).toString('base64'),
         mac: fs.readFileSync(path.join(native, 'MOON.MAC')).toString('base64'), name });
    const shown = () => page.evaluate(() => captions.filter((c) => c.run === lumi.current.runs));
    await page.waitForFunction(() => captions.some((c) => c.run === lumi.current.runs && / 2 of 2 /.test(c.text)), null, { timeout: 60000 })
      .catch(async () => { throw new Error(`the second picture was not named: ${JSON.stringify(await shown())}`); });
    const captions = await shown();
    // No title screen before the picture: vpslides' start-up is not shown.
    expect(captions[0].text === `vpslides - '<img src=x onerror="window.injected=1">'$'\\033''.gif'  1 of 2  vga M8 - 320x200 graphics`,
           `the first caption of the show: ${JSON.stringify(captions)}`);
    expect(captions.some((c) => c.text.startsWith('vpslides - moon.mac  2 of 2  vga M1 - ')), JSON.stringify(captions));
    expect(captions.every((c) => c.nodes === 1), 'a caption holds more than its text');
    expect(await page.evaluate(() => document.querySelector('#screens img') === null && window.injected === undefined),
           'the name was taken as markup');
    expect(page.errors.length === 0, page.errors.join('; '));
    await page.context().close();
  });

  await check('a playing show ends at once when the page starts another, in the middle of its command', async () => {
    const page = await openPage(`${url}?machine=cga&script=DEMOCGA.SCR`);
    await page.waitForFunction(() => lumi.screens[0] && /graphics|colours/.test(lumi.screens[0].mode), null, { timeout: 60000 });
    await page.evaluate(() => lumi.stop());
    // Ended after its command, the show would have drawn its closing title screen.
    const after = await page.evaluate(() => ({ code: lumi.current.exitCode, mode: lumi.screens[0].mode }));
    expect(after.code === 0 && /graphics|colours/.test(after.mode), `after the stop: ${JSON.stringify(after)}`);
    expect(page.errors.length === 0, page.errors.join('; '));
    await page.context().close();
  });
} catch (e) {
  console.log(`FAILED setting up: ${e.stack || e}`);
  results.push(['setting up', false]);
} finally {
  if (browser) await browser.close().catch(() => {});
}
const passed = results.filter(([, ok]) => ok).length;
console.log(`web: ${passed} passed, ${results.length - passed} failed`);
process.exitCode = passed === results.length ? 0 : 1;
