// The page: runs vpslides and vpsetup (lumiscope-pc.js, the virtual PC built for the
// browser) on canvases, with the machine, the program and the show picked here or in the
// address (index.html?machine=cga&script=DEMOCGA.SCR, index.html?program=vpsetup), and
// plays the pictures a user opens as `lumiscope view` does: the module plans the show,
// and convert.js, in a worker, fits and reduces today's formats into GIF pictures with
// the browser's own decoders and image-q, and gifenc writes them.
const MACHINES = ['vga', 'mcga', 'ega', 'ega64', 'ega-on-cga-monitor', 'ega-mono', 'cga', 'pcjr',
  'herc', 'herc-plus', 'incolor', 'mda', 'mda+cga', 'mda+ega', 'mda+vga', 'herc+cga', 'vga+mda',
  'cga+herc', 'unknown'];
// The demonstration shows and the machines they are made for.
const SHOWS = { 'VUPIXS.SCR': 'vga', 'DEMOCGA.SCR': 'cga', 'DEMOEGA.SCR': 'ega',
  'DEMOHERC.SCR': 'herc', 'DEMODUAL.SCR': 'mda+vga' };
const PROGRAM_DIR = '/settings';   // VUPIX.CFG and VIDEO.DRV; kept in the browser's storage
const DEMO_DIR = '/demo';
const VIEW_DIR = '/view';          // the pictures the user opened
const PICTURES = 'Your pictures';

const $ = (id) => document.getElementById(id);
const screensBox = $('screens');
const output = $('output');

// ---- Screens -------------------------------------------------------------------------

// One canvas per screen: `native` holds the frame at the mode's resolution, `canvas` shows
// it enlarged by whole pixels and is stretched by the page to the 4:3 area.
const screens = [];

function screenAt(index) {
  while (screens.length <= index) {
    const figure = document.createElement('figure');
    const canvas = document.createElement('canvas');
    const caption = document.createElement('figcaption');
    figure.append(canvas, caption);
    screensBox.append(figure);
    screens.push({ figure, canvas, caption, native: document.createElement('canvas'),
                   frames: 0, name: '', mode: '' });
  }
  return screens[index];
}

function clearScreens() {
  screens.splice(0).forEach((s) => s.figure.remove());
}

// The 4:3 area a screen gets: the page's width shared among the screens, within the
// window's height, at most 960 wide.
function area(count) {
  const across = (screensBox.clientWidth - 40) / count - 16 * (count - 1);
  const down = (window.innerHeight - screensBox.getBoundingClientRect().top - 60) * 4 / 3;
  const width = Math.min(960, Math.floor(Math.max(320, Math.min(across, down)) / 4) * 4);
  return { width, height: width * 3 / 4 };
}

function frame(index, name, width, height, pixels, mode) {
  const s = screenAt(index);
  if (s.native.width !== width || s.native.height !== height) {
    s.native.width = width;
    s.native.height = height;
  }
  const image = new ImageData(width, height);
  const rgba = new Uint32Array(image.data.buffer);
  for (let i = 0; i < pixels.length; i++) {
    const p = pixels[i];  // 0x00RRGGBB
    rgba[i] = 0xFF000000 | (p & 0xFF) << 16 | (p & 0xFF00) | (p >>> 16 & 0xFF);
  }
  s.native.getContext('2d').putImageData(image, 0, 0);
  const a = area(Math.max(1, screens.length));
  const sx = Math.max(1, Math.floor(a.width / width));
  const sy = Math.max(1, Math.floor(a.height / height));
  if (s.canvas.width !== width * sx || s.canvas.height !== height * sy) {
    s.canvas.width = width * sx;
    s.canvas.height = height * sy;
  }
  s.canvas.style.width = a.width + 'px';
  s.canvas.style.height = a.height + 'px';
  const ctx = s.canvas.getContext('2d');
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(s.native, 0, 0, width * sx, height * sy);
  s.name = name;
  s.mode = mode;
  s.frames++;
  s.caption.textContent = [current.program, name, mode].filter(Boolean).join(' - ');
}

let shots = 0;
function screenshot() {
  shots++;
  screens.forEach((s) => {
    if (!s.frames) return;
    const link = document.createElement('a');
    link.download = `${current.program}-${String(shots).padStart(4, '0')}${s.name ? '-' + s.name : ''}.png`;
    link.href = s.native.toDataURL('image/png');
    link.click();
  });
}

// A screen as `lumiscope render --size=4:3` writes it (src/lumiscope/render.cpp): the
// smallest 4:3 area as wide and as high as the screen, widths in fours, reached as the
// window reaches it: whole pixels first, then one smooth step (src/host/placement.h).
function fourThree(s) {
  const w = s.native.width;
  const h = s.native.height;
  const width = Math.ceil(Math.max(w, Math.floor((h * 4 + 2) / 3)) / 4) * 4;
  const height = width / 4 * 3;
  const sx = Math.max(1, Math.floor(width / w));
  const sy = Math.max(1, Math.floor(height / h));
  const sharp = document.createElement('canvas');
  sharp.width = w * sx;
  sharp.height = h * sy;
  const whole = sharp.getContext('2d');
  whole.imageSmoothingEnabled = false;
  whole.drawImage(s.native, 0, 0, sharp.width, sharp.height);
  const out = document.createElement('canvas');
  out.width = width;
  out.height = height;
  const smooth = out.getContext('2d');
  smooth.imageSmoothingEnabled = true;
  smooth.imageSmoothingQuality = 'low';
  smooth.drawImage(sharp, 0, 0, width, height);
  return out;
}

function downloadPng() {
  shots++;
  screens.forEach((s) => {
    if (!s.frames) return;
    const link = document.createElement('a');
    link.download = `${current.program}-${String(shots).padStart(4, '0')}${s.name ? '-' + s.name : ''}-4x3.png`;
    link.href = fourThree(s).toDataURL('image/png');
    link.click();
  });
}

function fullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else screensBox.requestFullscreen?.();
}

// ---- Sound ---------------------------------------------------------------------------

// The speaker: a square wave, softened by a low-pass filter, faded in and out over a few
// milliseconds. Browsers let sound start only after the user's first key or click.
const sound = { context: null, oscillator: null, gain: null, master: null, hz: 0 };

function startSound() {
  if (sound.context) {
    sound.context.resume();
    return;
  }
  const AudioContext = window.AudioContext || window.webkitAudioContext;
  if (!AudioContext) return;
  const c = new AudioContext();
  sound.context = c;
  sound.oscillator = c.createOscillator();
  sound.oscillator.type = 'square';
  const filter = c.createBiquadFilter();
  filter.type = 'lowpass';
  filter.frequency.value = 5000;
  sound.gain = c.createGain();
  sound.gain.gain.value = 0;
  sound.master = c.createGain();
  sound.master.gain.value = $('mute').checked ? 0 : 0.15;
  sound.oscillator.connect(filter).connect(sound.gain).connect(sound.master).connect(c.destination);
  sound.oscillator.start();
  speaker(sound.hz);
}

// The last tones asked for, for the page's test.
const tones = [];

function speaker(hz) {
  sound.hz = hz;
  if (hz > 0 && tones.push(hz) > 100) tones.shift();
  if (!sound.context) return;
  const t = sound.context.currentTime;
  if (hz > 0) sound.oscillator.frequency.setValueAtTime(Math.min(hz, 20000), t);
  sound.gain.gain.setTargetAtTime(hz > 0 ? 1 : 0, t, 0.002);
}

$('mute').addEventListener('change', () => {
  localStorage.setItem('lumiscope.mute', $('mute').checked ? '1' : '0');
  if (sound.master) sound.master.gain.value = $('mute').checked ? 0 : 0.15;
});
['keydown', 'pointerdown'].forEach((type) => window.addEventListener(type, startSound, { capture: true }));

// ---- Runs ----------------------------------------------------------------------------

const current = { program: 'vpslides', machine: 'vga', script: 'VUPIXS.SCR', run: null, stop: false,
                  stopAsked: null, askStop: null, runs: 0, exitCode: null };

function status(text) { $('status').textContent = text; }
function print(text) {
  output.textContent += text + '\n';
  output.scrollTop = output.scrollHeight;
}

function syncSettings(populate) {
  return new Promise((resolve) => FS.syncfs(populate, (error) => {
    if (error) print(`settings storage: ${error}`);
    resolve();
  }));
}

// Ends the running program, and waits for it: vpslides at once, vpsetup as closing its
// window would (it never saves then). A wait of the show for a picture ends too.
async function stop() {
  while (current.run) {
    current.stop = true;
    current.askStop();
    status(`Ending ${current.program}…`);
    await current.run;
  }
}

// Runs a program: words are its host options and DOS command line; pictures, for a
// picture show, the label of each picture by its name on the virtual disk. Of several
// runs asked for while one ends, the last one asked for starts.
let asked = 0;
async function run(program, words, directory, pictures = []) {
  const mine = ++asked;
  await stop();
  if (mine !== asked) return;
  current.stop = false;
  current.stopAsked = new Promise((resolve) => { current.askStop = resolve; });
  current.program = program;
  current.exitCode = null;
  clearScreens();
  FS.chdir(directory);
  const line = [`${PROGRAM_DIR}/${program}`, ...words].join('\n');
  status(`${program} ${words.join(' ')}`);
  current.runs++;
  const labels = pictures.map(([name, label]) => `${name}\t${label}`).join('\n');
  const result = Module.ccall('lumi_web_run', 'number', ['string', 'string'], [line, labels], { async: true });
  current.run = Promise.resolve(result).then(async (code) => {
    current.exitCode = code;
    await syncSettings(false);
    status(`${program} ended${code ? ` with exit code ${code}` : ''}. Start plays it again.`);
  }, (error) => {
    current.exitCode = -1;
    status(`${program} failed: ${error}`);
  }).finally(() => { current.run = null; });
  screensBox.focus({ preventScroll: true });
  return current.run;
}

function address() {
  const q = new URLSearchParams();
  if (current.program !== 'vpslides') q.set('program', current.program);
  q.set('machine', current.machine);
  if (current.program === 'vpslides' && current.script !== PICTURES) q.set('script', current.script);
  history.replaceState(null, '', '?' + q.toString());
}

function startPicked() {
  current.machine = $('machine').value;
  current.program = $('program').value;
  current.script = $('script').value;
  address();
  if (current.program === 'vpsetup') return run('vpsetup', [`--machine=${current.machine}`], DEMO_DIR);
  if (current.script === PICTURES) return showPictures(lastPictures);
  return run('vpslides', [`--machine=${current.machine}`, current.script], DEMO_DIR);
}

// ---- Your own pictures ---------------------------------------------------------------

let lastPictures = [];

function planView(lines, write) {
  const request = [`program=${PROGRAM_DIR}/vpslides`, `dir=${VIEW_DIR}`, `machine=${current.machine}`,
                   ...lines].join('\n');
  const answer = Module.ccall('lumi_web_plan_view', 'number', ['string', 'number'], [request, write ? 1 : 0]);
  const text = UTF8ToString(answer);
  Module._free(answer);
  return text.split('\n').filter(Boolean).map((l) => l.split('\t'));
}

function fsName(name, i) {
  return `/view/src${i}-` + name.replace(/[^A-Za-z0-9._-]/g, '_').slice(-40);
}

// A picture's size as the browser shows it (upright), from its header: the browser
// decodes the pixels only when they are drawn. [0, 0] when it cannot read the file.
function pictureSize(file) {
  return new Promise((resolve) => {
    const image = new Image();
    const url = URL.createObjectURL(file);
    const done = (size) => {
      URL.revokeObjectURL(url);
      resolve(size);
    };
    image.onload = () => done([image.naturalWidth, image.naturalHeight]);
    image.onerror = () => done([0, 0]);
    image.src = url;
  });
}

// Pictures are fitted and reduced into GIF pictures by the worker in convert.js.
const converter = { worker: null, answers: new Map(), requests: 0 };

// Ends the conversions under way, which a new show no longer needs: they would hold up
// its own. Each is answered as abandoned.
function abandonConversions() {
  if (!converter.worker || !converter.answers.size) return;
  converter.worker.terminate();
  converter.worker = null;
  converter.answers.forEach((answer) => answer({ abandoned: true }));
  converter.answers.clear();
}

function convertInWorker(file, place) {
  startConverter();
  const id = ++converter.requests;
  return new Promise((resolve) => {
    converter.answers.set(id, resolve);
    converter.worker.postMessage({ id, file, place });
  });
}

// Started with the page, so that it is ready when the first picture is opened.
function startConverter() {
  if (!converter.worker) {
    converter.worker = new Worker('convert.js', { type: 'module' });
    converter.worker.onmessage = ({ data }) => {
      converter.answers.get(data.id)?.(data);
      converter.answers.delete(data.id);
    };
    converter.worker.onerror = (e) => {
      converter.answers.forEach((answer) => answer({ error: e.message || 'the converter failed' }));
      converter.answers.clear();
      converter.worker.terminate();
      converter.worker = null;
    };
  }
}

// The pictures of the show playing that are converted, in show order. Each is converted
// when the show is about to need it: the first as the show starts, the next one when the
// show opens one. Until then its file is empty, and the module, before it opens a file,
// waits on ready() (src/app/web_main.cpp). One that fails to convert is skipped then.
let converted = { list: [], byNode: new Map(), others: 0 };

function startConverting(entry) {
  const show = converted;
  entry.done ??= convertInWorker(entry.file, entry.place).then(({ bytes, error, abandoned }) => {
    entry.settled = true;
    if (converted !== show || abandoned) return;  // a later show has the disk
    if (!error) {
      FS.writeFile(entry.path, bytes);
      return;
    }
    entry.failed = true;  // its file stays empty: the show shows nothing for it
    print(`skipped ${entry.name}: ${error}`);
    if (!show.others && show.list.every((e) => e.failed)) {
      stop().then(() => status('Nothing to show: no picture could be converted.'));
    }
  });
  return entry.done;
}

function ready(path) {
  let node;
  try { node = FS.lookupPath(path).node; } catch (e) { return null; }
  const entry = converted.byNode.get(node);
  if (!entry) return null;
  const next = converted.list[entry.order + 1];
  if (entry.settled) {
    if (next) startConverting(next);
    return null;
  }
  // The page's stop ends the wait: the show then ends at once.
  return Promise.race([startConverting(entry).then(() => next && startConverting(next)), current.stopAsked]);
}

let viewsAsked = 0;
async function showPictures(files) {
  if (!files.length) {
    status('Open pictures first (the file button, or drop them on the screen).');
    return;
  }
  const mine = ++viewsAsked;
  status('Reading the pictures…');
  const sizes = await Promise.all([...files].map(pictureSize));
  await stop();
  if (mine !== viewsAsked) return;
  abandonConversions();
  lastPictures = files;
  current.script = PICTURES;
  $('program').value = current.program = 'vpslides';
  if (![...$('script').options].some((o) => o.value === PICTURES)) $('script').add(new Option(PICTURES, PICTURES));
  $('script').value = PICTURES;
  address();
  try { FS.readdir(VIEW_DIR).filter((n) => n !== '.' && n !== '..').forEach((n) => FS.unlink(`${VIEW_DIR}/${n}`)); }
  catch (e) { FS.mkdir(VIEW_DIR); }
  converted = { list: [], byNode: new Map(), others: 0 };
  const lines = [];
  for (const [i, file] of [...files].entries()) {
    const path = fsName(file.name, i);
    FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    lines.push(`picture=${path}\t${sizes[i][0]}\t${sizes[i][1]}\t${encodeURIComponent(file.name)}`);
  }
  const byPath = new Map([...files].map((f, i) => [fsName(f.name, i), f]));
  for (const f of planView(lines, false)) {
    if (f[0] === 'error') { status(f[1]); return; }
    if (f[0] === 'skipped') { print(`skipped ${byPath.get(f[1])?.name ?? f[1]}: ${f[2]}`); continue; }
    const [, dosName, source, convertIt, canvasWidth, canvasHeight, x, y, width, height, colours] = f;
    const path = `${VIEW_DIR}/${dosName}`;
    if (convertIt !== '1') {
      FS.writeFile(path, FS.readFile(source));
      converted.others++;
      continue;
    }
    FS.writeFile(path, new Uint8Array(0));
    const place = Object.fromEntries(Object.entries({ canvasWidth, canvasHeight, x, y, width, height, colours })
      .map(([k, v]) => [k, Number(v)]));
    const entry = { path, file: byPath.get(source), name: byPath.get(source).name, place,
                    order: converted.list.length, node: FS.lookupPath(path).node };
    converted.list.push(entry);
    converted.byNode.set(entry.node, entry);
  }
  const written = planView(lines, true);
  const error = written.find((f) => f[0] === 'error');
  if (error) { status(error[1]); return; }
  byPath.forEach((f, path) => FS.unlink(path));  // only their copies are shown
  if (converted.list.length) startConverting(converted.list[0]);
  const labels = written.filter((f) => f[0] === 'file').map((f) => [f[1], f[11]]);
  return run('vpslides', [`--machine=${current.machine}`, 'VIEW.SCR'], VIEW_DIR, labels);
}

$('pictures').addEventListener('change', (e) => showPictures([...e.target.files]));
screensBox.addEventListener('dragover', (e) => { e.preventDefault(); screensBox.classList.add('dropping'); });
screensBox.addEventListener('dragleave', () => screensBox.classList.remove('dropping'));
screensBox.addEventListener('drop', (e) => {
  e.preventDefault();
  screensBox.classList.remove('dropping');
  showPictures([...e.dataTransfer.files]);
});

// ---- Start ---------------------------------------------------------------------------

MACHINES.forEach((m) => $('machine').add(new Option(m, m)));
Object.keys(SHOWS).forEach((s) => $('script').add(new Option(`${s} (${SHOWS[s]})`, s)));
$('mute').checked = localStorage.getItem('lumiscope.mute') === '1';
$('script').addEventListener('change', () => {
  if (SHOWS[$('script').value]) $('machine').value = SHOWS[$('script').value];
  $('program').value = 'vpslides';
  startPicked();
});
$('machine').addEventListener('change', startPicked);
$('program').addEventListener('change', startPicked);
$('start').addEventListener('click', startPicked);
$('screenshot').addEventListener('click', screenshot);
$('download-png').addEventListener('click', downloadPng);

const query = new URLSearchParams(location.search);
const wanted = { program: query.get('program') || 'vpslides', script: (query.get('script') || '').toUpperCase() };
wanted.machine = query.get('machine') || SHOWS[wanted.script] || 'vga';
if (!SHOWS[wanted.script]) wanted.script = Object.keys(SHOWS).find((s) => SHOWS[s] === wanted.machine) || 'VUPIXS.SCR';
$('machine').value = MACHINES.includes(wanted.machine) ? wanted.machine : 'vga';
$('program').value = wanted.program === 'vpsetup' ? 'vpsetup' : 'vpslides';
$('script').value = wanted.script;

// Hooks for the page's test: the files of the virtual disk and the state of the run.
window.lumi = {
  current,
  screens,
  tones,
  sound,
  readFile: (path) => Array.from(FS.readFile(path)),
  stop,
  startPicked,
  showPictures,
};

window.Module = {
  noInitialRun: true,
  print, printErr: print,
  page: { frame, speaker, stopRequested: () => current.stop, fullscreen, screenshot, ready },
  onRuntimeInitialized: async () => {
    FS.mkdir(PROGRAM_DIR);
    FS.mount(FS.filesystems.IDBFS, {}, PROGRAM_DIR);
    await syncSettings(true);
    FS.writeFile(`${PROGRAM_DIR}/VIDEO.DRV`, FS.readFile('/lumiscope/VIDEO.DRV'));
    startPicked();
    startConverter();
  },
};
const script = document.createElement('script');
script.src = 'lumiscope-pc.js';
document.body.append(script);
