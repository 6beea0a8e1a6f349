// tesmadil: Chinese text between simplified and traditional characters, with the table of
// 2,553 character pairs of the Tesmadil program. The engine is WebAssembly, loaded once when
// this module is first imported.
import { loadEngine, ConversionError } from './engine.js';

async function wasmBytes() {
  const url = new URL('./tesmadil.wasm', import.meta.url);
  if (url.protocol === 'file:') {
    // node (and bundlers that keep files): read from the disk, which has no fetch for files.
    const { readFile } = await import(/* webpackIgnore: true */ /* @vite-ignore */ 'node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) throw new Error(`tesmadil: cannot load ${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

const engine = await loadEngine(await wasmBytes());

export { ConversionError };

/** The text with simplified characters made traditional. */
export function toTraditional(text, options) {
  return engine.convert(text, 'traditional', options);
}

/** The text with traditional characters made simplified. */
export function toSimplified(text, options) {
  return engine.convert(text, 'simplified', options);
}

/** The encoding of bytes as the converter finds it: { encoding, marked }. */
export function detectEncoding(bytes) {
  return engine.detectEncoding(bytes);
}

/** Bytes in an encoding as a string (a byte-order mark dropped). */
export function decode(bytes, encoding) {
  return engine.decode(bytes, encoding);
}

/** A string written in an encoding, as bytes. */
export function encode(text, encoding) {
  return engine.transcode(text, 'utf-8', encoding);
}

/** The built-in table: entry i of `simplified` and of `traditional` is one pair. */
export function lists() {
  return engine.lists();
}

/** The engine's version, as "1.03". */
export const version = engine.version();
