// The WebAssembly build beside the native library, on the same text in the same run: large
// texts (MB/s, each the best of 5) and one short call (µs), with their ratios.
//     node web/bench/bench.mjs [--build build] [--package build-web/npm] [--text FILE]
// The text is Debian's fortunes-zh (UTF-8, 2 MB) repeated to about 20 MB, and the same in GBK.
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync, mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { parseArgs } from 'node:util';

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

const rows = [];
for (const [encoding, bytes] of [['utf-8', utf8], ['gbk', gbk]]) {
  const file = path.join(scratch, `text.${encoding}`);
  writeFileSync(file, bytes);
  const nativeRun = spawnSync(path.join(values.build, 'bench/tesmadil_library_throughput'), [file, encoding]);
  if (nativeRun.status !== 0) throw new Error(`native: ${nativeRun.stderr}`);
  const native = Object.fromEntries(nativeRun.stdout.toString().trim().split('\n')
    .map((line) => line.split(' ')).map(([, , to, rate]) => [to, Number(rate)]));
  for (const to of ['traditional', 'simplified']) {
    const convert = to === 'traditional' ? t.toTraditional : t.toSimplified;
    let best = Infinity;
    for (let round = 0; round < 5; round++) {
      const start = performance.now();
      convert(bytes, { encoding });
      best = Math.min(best, performance.now() - start);
    }
    const wasm = bytes.length / (best / 1000) / 1e6;
    rows.push([`${(bytes.length / 1048576).toFixed(0)} MB ${encoding} → ${to}`, `${native[to].toFixed(0)} MB/s`,
      `${wasm.toFixed(0)} MB/s`, (wasm / native[to]).toFixed(2)]);
  }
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
rows.push(['one call, 10 characters', `${nativeCall.toFixed(2)} µs`, `${wasmCall.toFixed(2)} µs`, (nativeCall / wasmCall).toFixed(2)]);

const header = ['text', 'native library', 'WebAssembly (node)', 'speed ratio (wasm / native)'];
const widths = header.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
for (const row of [header, widths.map((w) => '-'.repeat(w)), ...rows]) {
  console.log(row.map((cell, i) => (i === 0 ? cell.padEnd(widths[i]) : cell.padStart(widths[i]))).join('  '));
}
