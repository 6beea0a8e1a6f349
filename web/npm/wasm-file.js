// The module's bytes and the word tables from the files beside this one: from the disk in
// node, by fetch elsewhere.
let fs = null;
const isNode = (url) => typeof process === 'object' && process.versions?.node && url.protocol === 'file:';

export async function wasmSource() {
  const url = new URL('./tesmadil.wasm', import.meta.url);
  if (isNode(url)) {
    // Kept for the word tables, which are then read at once when words are first asked.
    fs = await import(/* webpackIgnore: true */ /* @vite-ignore */ 'node:fs');
    return fs.readFileSync(url);
  }
  return fetched(url);
}

async function fetched(url) {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`tesmadil: cannot load ${url}: HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

const wordsUrl = (to) => new URL(to === 'traditional' ? './words-traditional.bin' : './words-simplified.bin', import.meta.url);

/** A direction's word tables at once (in node), or undefined. */
export function wordsNow(to) {
  return fs ? fs.readFileSync(wordsUrl(to)) : undefined;
}

/** A direction's word tables. */
export async function wordsLoad(to) {
  return wordsNow(to) ?? fetched(wordsUrl(to));
}
