// The packed package in programs built by bundlers, in chromium, each with the bundler's own
// settings and nothing more: esbuild, webpack and Vite (its build and its development server).
// Each page converts on its own thread and in a module worker that gets a message at once; the
// webpack build also opened from the disk; and the plain <script> build from the disk.
// TESMADIL_SCRATCH: a project with the packed package installed; CHROMIUM: the browser.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, existsSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import * as esbuild from 'esbuild';
import puppeteer from 'puppeteer-core';
import { build, createServer, preview } from 'vite';
import webpack from 'webpack';

const here = path.dirname(fileURLToPath(import.meta.url));
const scratch = path.resolve(process.env.TESMADIL_SCRATCH);
const root = path.join(scratch, 'bundled');
const expected = {
  traditional: '國家的簡體中文',
  annotated: '国(國) 家',
  simplified: '干隆',
  gbk: '87f8bcd2',
  offset: 0,
  byWords: '他的頭髮',
  beforeReady: 'await ready',
  fetchedForWords: true,
  worker: '國家的簡體中文 頭髮',
};
// A bundle that holds the word tables (no splitting) fetches nothing for them.
const inOneFile = { ...expected, fetchedForWords: false };
// The entry's files are the engine without the word tables: under 1 MB (2.5 MB with them, 1.4
// MB the tables to traditional alone).
function assertSmall(folder, file) {
  const size = statSync(path.join(folder, file)).size;
  assert.ok(size < 1000000, `${file} is ${size} bytes`);
}

let browser;
before(async () => {
  rmSync(root, { recursive: true, force: true });
  cpSync(path.join(here, 'bundler'), root, { recursive: true });
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
});
after(async () => {
  await browser?.close();
});

// What the page wrote once the package had loaded, and the page's errors.
async function results(url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => {
    // Requests a reload cut short are not failures of the package.
    if (request.failure()?.errorText !== 'net::ERR_ABORTED') errors.push(`${request.url()}: ${request.failure()?.errorText}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400 && !response.url().endsWith('/favicon.ico'))
      errors.push(`${response.url()}: HTTP ${response.status()}`);
  });
  await page.goto(url);
  // Vite's development server may reload the page once, when it first meets the worker's
  // import and bundles it: the page's output is read from the page that stays.
  let text = '';
  for (let attempt = 0; attempt < 3; attempt++) {
    try {
      await page.waitForFunction(() => document.getElementById('out')?.textContent !== '', { timeout: 120000 })
        .catch(() => {});
      text = await page.$eval('#out', (out) => out.textContent);
      break;
    } catch (error) {
      if (!/context was destroyed/.test(error.message)) throw error;
    }
  }
  await page.close();
  return { got: text ? JSON.parse(text) : null, errors };
}
async function convertsAt(url, wanted = expected) {
  const { got, errors } = await results(url);
  assert.deepEqual(errors, []);
  assert.deepEqual(got, wanted);
}

// A folder served over HTTP, for as long as `use` runs.
async function served(folder, use) {
  const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const server = createHttpServer((request, response) => {
    const file = path.join(folder, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!file.startsWith(folder) || !existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' }).end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  try {
    await use(`http://127.0.0.1:${server.address().port}`);
  } finally {
    server.close();
  }
}
const page = (script, type) => `<!doctype html><html lang="zh-Hans"><meta charset="utf-8"><title>tesmadil</title>
<output id="out"></output><script ${type ? `type="${type}" ` : ''}src="${script}"></script></html>`;
const fromDisk = { ...expected, worker: 'none from the disk' };

describe('the package through esbuild', () => {
  test('a browser bundle with no settings but the format converts, in the page and in a worker', async () => {
    const outdir = path.join(root, 'dist-esbuild');
    await esbuild.build({
      entryPoints: [path.join(root, 'main.js'), path.join(root, 'worker.js')],
      bundle: true, format: 'esm', platform: 'browser', outdir, logLevel: 'silent',
    });
    writeFileSync(path.join(outdir, 'index.html'), page('main.js', 'module'));
    await served(outdir, (url) => convertsAt(`${url}/index.html`, inOneFile));
  });
  test('with splitting, the word tables are a chunk fetched when words are first asked', async () => {
    const outdir = path.join(root, 'dist-esbuild-split');
    await esbuild.build({
      entryPoints: [path.join(root, 'main.js'), path.join(root, 'worker.js')],
      bundle: true, format: 'esm', platform: 'browser', splitting: true, outdir, logLevel: 'silent',
    });
    writeFileSync(path.join(outdir, 'index.html'), page('main.js', 'module'));
    assertSmall(outdir, 'main.js');
    await served(outdir, (url) => convertsAt(`${url}/index.html`));
  });
});

describe('the package through webpack', () => {
  const outdir = path.join(root, 'dist-webpack');
  before(async () => {
    const stats = await new Promise((resolve, reject) => webpack({
      mode: 'production', context: root, entry: './main.js', target: 'web',
      output: { path: outdir, filename: 'main.js' },
    }, (error, result) => (error ? reject(error) : resolve(result))));
    assert.ok(!stats.hasErrors(), stats.toString('errors-only'));
    writeFileSync(path.join(outdir, 'index.html'), page('main.js'));
  });
  test('its default production build converts over HTTP, in the page and in a worker', async () => {
    assertSmall(outdir, 'main.js');
    await served(outdir, (url) => convertsAt(`${url}/index.html`));
  });
  test('the same build opened from the disk takes the browser for a browser', async () => {
    await convertsAt(pathToFileURL(path.join(outdir, 'index.html')).href, fromDisk);
  });
});

describe('the package through Vite', () => {
  test('a production build converts in the browser, in the page and in a worker', async () => {
    const outDir = path.join(root, 'dist');
    await build({ root, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
    const entry = readFileSync(path.join(outDir, 'index.html'), 'utf8').match(/src="\/(assets\/[^"]+\.js)"/)[1];
    assertSmall(outDir, entry);
    const server = await preview({ root, logLevel: 'silent', build: { outDir }, preview: { host: '127.0.0.1', port: 0, strictPort: false } });
    try {
      await convertsAt(server.resolvedUrls.local[0]);
    } finally {
      await server.close();
    }
  });

  test('the development server serves it as it is imported', async () => {
    const server = await createServer({ root, logLevel: 'silent', server: { host: '127.0.0.1', port: 0 } });
    await server.listen();
    try {
      await convertsAt(server.resolvedUrls.local[0]);
    } finally {
      await server.close();
    }
  });
});

test('the plain <script> build, opened from the disk, converts after await tesmadil.ready(), by words after its tables\' script is added', async () => {
  const folder = path.join(root, 'script');
  cpSync(path.join(here, 'script'), folder, { recursive: true });
  for (const file of ['tesmadil.js', 'tesmadil-words-traditional.js'])
    cpSync(path.join(scratch, 'node_modules/tesmadil', file), path.join(folder, file));
  await convertsAt(pathToFileURL(path.join(folder, 'index.html')).href,
    { traditional: '國家的簡體中文', simplified: '干隆', version: '1.03', scriptsBeforeWords: 2, byWords: '他的頭髮', scriptsAfterWords: 3 });
});

test('convertDocument converts a page in place, from its text to its lang, and restore() puts it back', async () => {
  const folder = path.join(root, 'script');
  cpSync(path.join(here, 'script'), folder, { recursive: true });
  cpSync(path.join(scratch, 'node_modules/tesmadil/tesmadil.js'), path.join(folder, 'tesmadil.js'));
  await convertsAt(pathToFileURL(path.join(folder, 'document.html')).href, {
    converted: {
      title: '簡體中文的網頁',
      lang: 'zh-TW',
      heading: '簡體中文轉換為繁體中文',
      headingTitle: '國家的標題',
      paragraph: '這裏有國家和發展。',
      alt: '國家的圖',
      placeholder: '請輸入簡體',
      inner: 'zh-Hant-TW 裏麵的漢字',
      untouched: '国家不转换 国家在文本框里',
      english: 'English, 国家 kept as English is',
    },
    restored: true,
  });
});
