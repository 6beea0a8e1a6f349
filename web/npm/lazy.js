// tesmadil without top-level await: nothing is loaded until ready() is called, so a module
// worker can set its onmessage before the engine loads. Every call waits for `await ready()`.
// The word tables are loaded when words are first asked: in node at once, elsewhere by
// `await ready({ phrases: true })` (one direction with `to`).
import { makeApi } from './engine.js';
import { wasmSource, wordsLoad, wordsNow } from '#wasm';

const api = makeApi(wasmSource, { now: wordsNow, load: wordsLoad });

export const { ConversionError, toTraditional, toSimplified, convert, uncertain, detectEncoding, decode, encode, lists, convertDocument } = api;

/** The engine's version, as "1.03"; '' until ready() has settled. */
export let version = '';

/**
 * Loads the engine (once; later calls give the same promise); `source`: the module's bytes.
 * ready({ phrases: true, to }) loads the word tables too (both directions without `to`).
 */
export function ready(source) {
  return api.ready(source).then(() => { version = api.version; });
}
