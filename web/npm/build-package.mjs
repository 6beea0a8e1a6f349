// Makes the package's builds beside the ES module, in the package's folder:
//   wasm-inline.js  the module's bytes inlined (base64), what bundlers take for browsers, so
//                   no bundler needs to copy tesmadil.wasm or leave out node's modules; the
//                   word tables imported only when words are first asked, from
//   words-traditional.js, words-simplified.js  each direction's tables (base64), a chunk of
//                   their own in bundlers that split;
//   index.cjs       the CommonJS entry (require('tesmadil'), then await ready());
//   tesmadil.js     a plain <script> build: the global `tesmadil`, then await tesmadil.ready();
//                   its word tables from tesmadil-words-traditional.js and
//                   tesmadil-words-simplified.js beside it, added as scripts when asked.
// Usage: node web/npm/build-package.mjs PACKAGE_DIR (holding engine.js, tesmadil.wasm and
// words-traditional.bin, words-simplified.bin)
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const dir = process.argv[2];
const engine = readFileSync(path.join(dir, 'engine.js'), 'utf8').replace(/^export \{[^}]*\};\s*$/m, '');
if (/^export /m.test(engine)) throw new Error('engine.js: an export other than its last line');
const base64 = (name) => readFileSync(path.join(dir, name)).toString('base64');
const fromBase64 = `function bytesFromBase64(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}
`;
const wasm = base64('tesmadil.wasm');
for (const to of ['traditional', 'simplified']) {
  const words = base64(`words-${to}.bin`);
  writeFileSync(path.join(dir, `words-${to}.js`), `// The word tables to ${to}, inlined for browsers.
export default '${words}';
`);
  writeFileSync(path.join(dir, `tesmadil-words-${to}.js`), `// The word tables to ${to} for the plain script build (tesmadil.js).
(globalThis.tesmadilWords ??= {}).${to} = '${words}';
`);
}
// Each import is written out, so that bundlers see two chunks.
writeFileSync(path.join(dir, 'wasm-inline.js'), `// The module's bytes, inlined for browsers; the word tables imported when first asked.
${fromBase64}
export async function wasmSource() { return bytesFromBase64('${wasm}'); }
export function wordsNow() { return undefined; }
export async function wordsLoad(to) {
  const data = to === 'traditional' ? await import('./words-traditional.js') : await import('./words-simplified.js');
  return bytesFromBase64(data.default);
}
`);
writeFileSync(path.join(dir, 'index.cjs'), `'use strict';
// tesmadil for CommonJS: const tesmadil = require('tesmadil'); await tesmadil.ready();
${engine}
const read = (name) => require('node:fs').readFileSync(require('node:path').join(__dirname, name));
module.exports = makeApi(async () => read('tesmadil.wasm'), { now: (to) => read(WORDS_FILES[to]) });
`);
writeFileSync(path.join(dir, 'tesmadil.js'), `// tesmadil as a plain script: the global \`tesmadil\`; await tesmadil.ready() before the calls,
// and await tesmadil.ready({ phrases: true }) before calls by words (their tables are the
// scripts tesmadil-words-*.js beside this one, added when asked).
var tesmadil = (() => {
${engine}
${fromBase64}
const here = typeof document === 'object' && document.currentScript ? document.currentScript.src : self.location?.href;
const wordsScript = (to) => new URL(\`tesmadil-words-\${to}.js\`, here).href;
const given = (to) => globalThis.tesmadilWords?.[to];
async function wordsLoad(to) {
  if (given(to) === undefined) {
    if (typeof document === 'object') {
      await new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = wordsScript(to);
        script.onload = resolve;
        script.onerror = () => reject(new Error(\`tesmadil: cannot load \${script.src}\`));
        document.head.append(script);
      });
    } else {
      importScripts(wordsScript(to));
    }
  }
  const words = bytesFromBase64(given(to));
  delete globalThis.tesmadilWords[to];
  return words;
}
return makeApi(async () => bytesFromBase64('${wasm}'), { load: wordsLoad });
})();
`);
