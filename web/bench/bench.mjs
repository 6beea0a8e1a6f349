// The WebAssembly build beside the native library, on the same text in the same run: large
// texts (MB/s, each the best of 15 in three turns) and one short call (µs), with their ratios.
//     node web/bench/bench.mjs [--build build] [--package build-web/npm] [--text FILE]
// The text is Debian's fortunes-zh (UTF-8, 2 MB) repeated to about 20 MB, and the same in GBK.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';

// A collection before each timed round: the rounds' 20 MB results are otherwise freed at times
// inside the next round, which then pays for it.
setFlagsFromString('--expose-gc');
const collect = runInNewContext('gc');

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { values } = parseArgs({ options: {
  build: { type: 'string', default: path.join(root, 'build') },
  package: { type: 'string', default: path.join(root, 'build-web/npm') },
  text: { type: 'string', default: '/usr/share/games/fortunes/chinese' },
} });
const t = await import(pathToFileURL(path.join(values.package, 'index.js')).href);

const one = readFileSync(values.text, 'utf8');
const utf8 = Buffer.from(one.repeat(Math.ceil((20 << 20) / Buffer.byteLength(one))));
const scratch = mkdtempSync(path.join(tmpdir(), 'tesmadil-bench-'));
// GBK holds nearly all of it; what it cannot hold is left out, as iconv -c does.
const gbk = spawnSync('iconv', ['-c', '-f', 'UTF-8', '-t', 'GBK'], { input: utf8, maxBuffer: 1 << 30 }).stdout;

// The native runs and the wasm runs take turns, three times each, and each side's best counts:
// a machine whose speed drifts during the run favours neither.
const nativeRates = (file, encoding, extra) => {
  const run = spawnSync(path.join(values.build, 'bench/tesmadil_library_throughput'), [file, encoding, ...extra]);
  if (run.status !== 0) throw new Error(`native: ${run.stderr}`);
  return Object.fromEntries(run.stdout.toString().trim().split('\n')
    .map((line) => line.split(' ')).map(([, , to, rate]) => [to, Number(rate)]));
};
const wasmRate = (bytes, encoding, to) => {
  const convert = to === 'traditional' ? t.toTraditional : t.toSimplified;
  let best = Infinity;
  for (let round = 0; round < 5; round++) {
    collect();
    const start = performance.now();
    convert(bytes, { encoding });
    best = Math.min(best, performance.now() - start);
  }
  return bytes.length / (best / 1000) / 1e6;
};
const rows = [];
for (const [encoding, bytes] of [['utf-8', utf8], ['gbk', gbk]]) {
  const file = path.join(scratch, `text.${encoding}`);
  writeFileSync(file, bytes);
  const best = { native: {}, narrow: {}, wasm: {} };
  const keep = (side, to, rate) => { best[side][to] = Math.max(best[side][to] ?? 0, rate); };
  for (let turn = 0; turn < 3; turn++) {
    for (const [to, rate] of Object.entries(nativeRates(file, encoding, []))) keep('native', to, rate);
    for (const [to, rate] of Object.entries(nativeRates(file, encoding, ['--no-avx512']))) keep('narrow', to, rate);
    for (const to of ['traditional', 'simplified']) keep('wasm', to, wasmRate(bytes, encoding, to));
  }
  for (const to of ['traditional', 'simplified']) {
    const { native: { [to]: native }, narrow: { [to]: narrow }, wasm: { [to]: wasm } } = best;
    rows.push([`${(bytes.length / 1048576).toFixed(0)} MB ${encoding} → ${to}`, `${native.toFixed(0)} MB/s`,
      `${narrow.toFixed(0)} MB/s`, `${wasm.toFixed(0)} MB/s`, (wasm / native).toFixed(2), (wasm / narrow).toFixed(2)]);
  }
}

// The same UTF-8 text as a JavaScript string, in and out: the package's copy into the module
// and back counts here.
const asString = utf8.toString();
for (const to of ['traditional', 'simplified']) {
  const convert = to === 'traditional' ? t.toTraditional : t.toSimplified;
  let best = Infinity;
  for (let round = 0; round < 15; round++) {
    collect();
    const start = performance.now();
    convert(asString);
    best = Math.min(best, performance.now() - start);
  }
  rows.push([`${(utf8.length / 1048576).toFixed(0)} MB string → ${to}`, '', '',
    `${(utf8.length / (best / 1000) / 1e6).toFixed(0)} MB/s`, '', '']);
}

// One call on 10 characters, from a JavaScript string and back; the native Converter's cost
// from the library's call benchmark.
const shortText = '简体中文的转换测试啊';
const perCall = () => {
  let n = 20000, seconds = 0;
  for (;;) {
    const start = performance.now();
    for (let i = 0; i < n; i++) t.toTraditional(shortText);
    seconds = (performance.now() - start) / 1000;
    if (seconds > 0.2) return (seconds / n) * 1e6;
    n *= 4;
  }
};
const wasmCall = Math.min(perCall(), perCall(), perCall());
const calls = spawnSync(path.join(values.build, 'bench/tesmadil_call_benchmark')).stdout.toString();
const nativeCall = Number(/^cpp Converter\.convert 10 ([\d.]+)$/m.exec(calls)[1]) / 1000;
rows.push(['one call, 10 characters', `${nativeCall.toFixed(2)} µs`, '', `${wasmCall.toFixed(2)} µs`,
  (nativeCall / wasmCall).toFixed(2), '']);

// "without AVX-512": the native library with the UTF-8 walk's 512-bit blocks turned off, as it
// runs on processors without them; WebAssembly has 128-bit vectors only.
const header = ['text', 'native', 'native without AVX-512', 'WebAssembly (node)', 'wasm / native',
  'wasm / native without AVX-512'];
const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
for (const row of [header, widths.map((w) => '-'.repeat(w)), ...rows]) {
  console.log(row.map((cell, i) => (i === 0 ? cell.padEnd(widths[i]) : cell.padStart(widths[i]))).join('  '));
}
