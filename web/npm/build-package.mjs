// Makes the package's builds beside the ES module, in the package's folder:
//   wasm-inline.js  the module's bytes inlined (base64), what bundlers take for browsers, so
//                   no bundler needs to copy tesmadil.wasm or leave out node's modules;
//   index.cjs       the CommonJS entry (require('tesmadil'), then await ready());
//   tesmadil.js     a plain <script> build: the global `tesmadil`, then await tesmadil.ready().
// Usage: node web/npm/build-package.mjs PACKAGE_DIR (holding engine.js and tesmadil.wasm)
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const dir = process.argv[2];
const engine = readFileSync(path.join(dir, 'engine.js'), 'utf8').replace(/^export \{[^}]*\};\s*$/m, '');
if (/^export /m.test(engine)) throw new Error('engine.js: an export other than its last line');
const base64 = readFileSync(path.join(dir, 'tesmadil.wasm')).toString('base64');
const fromBase64 = `function wasmFromBase64() {
  const text = atob('${base64}');
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}
`;
writeFileSync(path.join(dir, 'wasm-inline.js'), `// The module's bytes, inlined for browsers.
${fromBase64}
export async function wasmSource() { return wasmFromBase64(); }
`);
writeFileSync(path.join(dir, 'index.cjs'), `'use strict';
// tesmadil for CommonJS: const tesmadil = require('tesmadil'); await tesmadil.ready();
${engine}
module.exports = makeApi(async () => require('node:fs').readFileSync(require('node:path').join(__dirname, 'tesmadil.wasm')));
`);
writeFileSync(path.join(dir, 'tesmadil.js'), `// tesmadil as a plain script: the global \`tesmadil\`; await tesmadil.ready() before the calls.
var tesmadil = (() => {
${engine}
${fromBase64}
return makeApi(async () => wasmFromBase64());
})();
`);
