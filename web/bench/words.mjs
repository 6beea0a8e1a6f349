// The package by words beside its table's rule, on the same 1 MB text in the same run: as
// bytes and as a string (MB/s, the best of 9), the first call by words in each direction (which
// loads that direction's dictionary, in ms), one short call (µs), and the uncertain characters'
// list.
//     node web/bench/words.mjs [--package build-web/npm] [--text FILE]
// The text is the first megabyte of Debian's fortunes-zh (UTF-8).
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { values } = parseArgs({ options: {
  package: { type: 'string', default: path.join(root, 'build-web/npm') },
  text: { type: 'string', default: '/usr/share/games/fortunes/chinese' },
} });
const lazy = await import(pathToFileURL(path.join(values.package, 'lazy.js')).href);
await lazy.ready();

// Whole characters of the first megabyte.
const all = readFileSync(values.text, 'utf8');
let text = '';
for (let n = 1 << 20; Buffer.byteLength(text) < (1 << 20); n += 4096) text = all.slice(0, n);
text = Buffer.from(text).subarray(0, 1 << 20).toString().replace(/\ufffd$/, '');
const bytes = Buffer.from(text);
const megabytes = bytes.length / 1048576;

const rows = [];
// The first call by words in each direction loads its dictionary.
for (const to of ['traditional', 'simplified']) {
  const start = performance.now();
  lazy.convert('头发', { to, phrases: true });
  rows.push([`first call by words → ${to} (loads its dictionary)`, `${(performance.now() - start).toFixed(0)} ms`]);
}
const rate = (call) => {
  let best = Infinity;
  for (let round = 0; round < 9; round++) {
    const start = performance.now();
    call();
    best = Math.min(best, performance.now() - start);
  }
  return `${(bytes.length / (best / 1000) / 1e6).toFixed(1)} MB/s`;
};
for (const to of ['traditional', 'simplified']) {
  for (const [mode, options] of [['table', {}], ['words', { phrases: true }], ['words, region tw', { phrases: true, region: 'tw' }]]) {
    rows.push([`${megabytes.toFixed(1)} MB bytes → ${to}, ${mode}`, rate(() => lazy.convert(bytes, { to, ...options }))]);
    rows.push([`${megabytes.toFixed(1)} MB string → ${to}, ${mode}`, rate(() => lazy.convert(text, { to, ...options }))]);
  }
  rows.push([`${megabytes.toFixed(1)} MB string → ${to}, uncertain()`, rate(() => lazy.uncertain(text, { to }))]);
}
const perCall = (options) => {
  let n = 20000;
  for (;;) {
    const start = performance.now();
    for (let i = 0; i < n; i++) lazy.toTraditional('简体中文的转换测试啊', options);
    const seconds = (performance.now() - start) / 1000;
    if (seconds > 0.2) return `${((seconds / n) * 1e6).toFixed(2)} µs`;
    n *= 4;
  }
};
rows.push(['one call, 10 characters, table', perCall({})]);
rows.push(['one call, 10 characters, words', perCall({ phrases: true })]);
const found = lazy.uncertain(text, { to: 'traditional' }).length;
rows.push(['uncertain characters → traditional', `${found} (${(found / [...text].length * 1000).toFixed(1)} per 1,000 characters)`]);

const widths = [0, 1].map((i) => Math.max(...rows.map((r) => r[i].length)));
for (const [what, figure] of rows) console.log(`${what.padEnd(widths[0])}  ${figure.padStart(widths[1])}`);
