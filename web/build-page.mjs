// Makes the one-file page: the page's HTML with its style, its scripts, the engine and the
// WebAssembly module (base64) and the banner inlined, so it works opened from the disk.
// The word tables stand in elements of their own that no script reads until words are asked.
// Usage: node web/build-page.mjs tesmadil.wasm words-traditional.bin words-simplified.bin banner.jpg HOST OUT.html
import { readFileSync, writeFileSync } from 'node:fs';

const [wasmPath, traditionalPath, simplifiedPath, bannerPath, host, out] = process.argv.slice(2);
if (!out || !/^[A-Za-z0-9.-]+(:[0-9]+)?$/.test(host)) {
  console.error('usage: node web/build-page.mjs tesmadil.wasm words-traditional.bin words-simplified.bin banner.jpg HOST OUT.html (HOST a bare host name)');
  process.exit(2);
}
const here = new URL('.', import.meta.url);
const read = (name) => readFileSync(new URL(name, here), 'utf8');
// The engine as a classic script: its one export line dropped.
const engine = read('engine.js').replace(/^export \{[^}]*\};\s*$/m, '');
if (/^export /m.test(engine)) throw new Error('engine.js: an export other than its last line');
const wasm = readFileSync(wasmPath).toString('base64');
const banner = `data:image/jpeg;base64,${readFileSync(bannerPath).toString('base64')}`;

const pieces = {
  '/*@PAGE_CSS@*/': read('page/page.css'),
  '/*@WORKER_JS@*/': engine + read('page/worker.js'),
  '/*@PAGE_JS@*/': engine + read('page/page.js').replace("'@WASM_BASE64@'", `'${wasm}'`),
  // The word tables the module carries come from OpenCC and jieba: their notice, in the page.
  '<!--@NOTICE@-->': `<!--\n${readFileSync(new URL('../NOTICE', here), 'utf8').replace(/--/g, '- -')}-->`,
  '<!--@WORDS@-->': [['traditional', traditionalPath], ['simplified', simplifiedPath]].map(([to, file]) =>
    `<script id="words-${to}" type="text/plain">${readFileSync(file).toString('base64')}</script>`).join('\n'),
  '@BANNER@': banner,
  '@HOME_URL@': `http://${host}/?Tesmadil=Tesmadil`,
  '@DONATE_URL@': `http://${host}/pellumoindex/onlinepay.asp?Tesmadil=Tesmadil`,
};
let page = read('page/index.html');
for (const [mark, text] of Object.entries(pieces)) {
  if (!page.includes(mark)) throw new Error(`page/index.html: no ${mark}`);
  page = page.split(mark).join(text);
}
if (/<\/script/i.test(pieces['/*@WORKER_JS@*/'] + pieces['/*@PAGE_JS@*/'])) throw new Error('a script holds </script');
writeFileSync(out, page);
