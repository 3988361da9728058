// The page's conversion of one picture into a GIF, in a worker so that the show and the
// page go on meanwhile: decoded by the browser straight to its box on the screen, so that
// the quantizer only ever sees the screen's pixels, reduced to its colours with dithering
// as `lumiscope view` does with libvips and libimagequant, and written by gifenc.
import * as iq from './vendor/image-q.mjs';
import { GIFEncoder } from './vendor/gifenc.esm.js';

// Wu's quantizer at four significant bits per channel: image-q's tables grow with the
// fourth power of its side (alpha is one of the four), and at five bits building them
// took seconds for a screen-sized picture; the dithered result differs by a fraction of
// a level on average.
const WU_BITS = 4;

async function convert(file, place) {
  const { canvasWidth: cw, canvasHeight: ch, x, y, width, height, colours } = place;
  const bitmap = await createImageBitmap(file, {
    imageOrientation: 'from-image', resizeWidth: width, resizeHeight: height, resizeQuality: 'high' });
  const canvas = new OffscreenCanvas(cw, ch);
  const ctx = canvas.getContext('2d');
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, cw, ch);
  ctx.drawImage(bitmap, x, y);
  bitmap.close();
  return reduce(ctx.getImageData(0, 0, cw, ch).data, cw, ch, colours);
}

// RGBA pixels reduced to `colours` and written as a GIF.
function reduce(rgba, cw, ch, colours) {
  const points = iq.utils.PointContainer.fromUint8Array(rgba, cw, ch);
  const distance = new iq.distance.EuclideanBT709();
  const wu = new iq.palette.WuQuant(distance, colours, WU_BITS);
  wu.sample(points);
  const palette = wu.quantizeSync();
  const reduced = iq.applyPaletteSync(points, palette, { imageQuantization: 'floyd-steinberg' });
  const entries = palette.getPointContainer().getPointArray();
  const index = new Map(entries.map((p, i) => [p.uint32 >>> 0, i]));
  const indexed = new Uint8Array(cw * ch);
  reduced.getPointArray().forEach((p, i) => { indexed[i] = index.get(p.uint32 >>> 0) ?? 0; });
  const gif = GIFEncoder();
  gif.writeFrame(indexed, cw, ch, { palette: entries.map((p) => [p.r, p.g, p.b]), repeat: -1 });
  gif.finish();
  return gif.bytes();
}

// The page starts the worker before any picture is opened: a small picture reduced
// meanwhile has the quantizer's code compiled by the time the first photo needs it,
// which took a few hundred milliseconds of the first conversion otherwise.
const noise = new Uint8ClampedArray(64 * 64 * 4).map((_, i) => Math.imul(i, 2654435761) >>> 24);
reduce(noise, 64, 64, 256);

// Each request { id, file, place } is answered with { id, bytes } or { id, error }.
self.onmessage = async ({ data: { id, file, place } }) => {
  try {
    self.postMessage({ id, bytes: await convert(file, place) });
  } catch (e) {
    self.postMessage({ id, error: String(e && e.message ? e.message : e) });
  }
};
