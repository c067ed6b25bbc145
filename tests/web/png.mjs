// An indexed-PNG reader for the tests: every chunk's CRC checked, the image
// data inflated by zlib (which checks its Adler-32), every row unfiltered.
import zlib from 'node:zlib';

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// { width, height, indices (Uint8Array), palette (Uint8Array, RGB), phys: {x, y, unit} | null, chunks }
export function readIndexedPng(buffer) {
  const bytes = new Uint8Array(buffer);
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error('not a PNG');
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks = [];
  let at = 8, header = null, palette = null, phys = null;
  const data = [];
  while (at < bytes.length) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
    const body = bytes.subarray(at + 8, at + 8 + length);
    const crc = view.getUint32(at + 8 + length);
    if (crc32(bytes.subarray(at + 4, at + 8 + length)) !== crc) throw new Error(`bad CRC in ${type}`);
    chunks.push(type);
    const b = new DataView(body.buffer, body.byteOffset, body.byteLength);
    if (type === 'IHDR') {
      header = { width: b.getUint32(0), height: b.getUint32(4), depth: body[8], colourType: body[9],
                 interlace: body[12] };
    } else if (type === 'PLTE') {
      palette = Uint8Array.from(body);
    } else if (type === 'pHYs') {
      phys = { x: b.getUint32(0), y: b.getUint32(4), unit: body[8] };
    } else if (type === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
    if (type === 'IEND') break;
  }
  if (!header || header.depth !== 8 || header.colourType !== 3 || header.interlace !== 0) {
    throw new Error('not an 8-bit indexed PNG without interlace');
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const { width, height } = header;
  if (raw.length !== height * (width + 1)) throw new Error(`image data of ${raw.length} bytes`);
  const indices = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    for (let x = 0; x < width; ++x) {
      const v = raw[y * (width + 1) + 1 + x];
      const left = x > 0 ? indices[y * width + x - 1] : 0;
      const up = y > 0 ? indices[(y - 1) * width + x] : 0;
      const upLeft = x > 0 && y > 0 ? indices[(y - 1) * width + x - 1] : 0;
      const predictor = [0, left, up, (left + up) >> 1, paeth(left, up, upLeft)][filter];
      if (predictor === undefined) throw new Error(`filter ${filter}`);
      indices[y * width + x] = (v + predictor) & 0xff;
    }
  }
  return { width, height, indices, palette, phys, chunks };
}

// 6-bit DAC values as the palette shows them.
export function dacTo8(dac) {
  return Uint8Array.from(dac, (v) => (v << 2) | (v >> 4));
}
