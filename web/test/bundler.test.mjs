// The packed package in a program built by a bundler (Vite), in chromium: its production build
// (the module and tesmadil.wasm as hashed files) served over HTTP, and Vite's development server,
// which rewrites the package's imports as it serves them.
// TESMADIL_SCRATCH: a project with the packed package installed; CHROMIUM: the browser.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { build, createServer, preview } from 'vite';

const scratch = path.resolve(process.env.TESMADIL_SCRATCH);
const root = path.join(scratch, 'bundled');
const outDir = path.join(root, 'dist');
const expected = {
  traditional: '國家的簡體中文',
  annotated: '国(國) 家',
  simplified: '干隆',
  gbk: '87f8bcd2',
  offset: 0,
};

let browser;
before(async () => {
  rmSync(root, { recursive: true, force: true });
  cpSync(path.join(path.dirname(fileURLToPath(import.meta.url)), 'bundler'), root, { recursive: true });
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
});
after(async () => {
  await browser?.close();
});

// The server's page converts as expected with no error; the server is closed after.
async function convertsThere(server) {
  try {
    const { got, errors } = await results(server.resolvedUrls.local[0]);
    assert.deepEqual(errors, []);
    assert.deepEqual(got, expected);
  } finally {
    await server.close();
  }
}

// What the page wrote once the package had loaded, and the page's errors.
async function results(url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('requestfailed', (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400 && !response.url().endsWith('/favicon.ico'))
      errors.push(`${response.url()}: HTTP ${response.status()}`);
  });
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('out').textContent !== '', { timeout: 15000 })
    .catch(() => {});
  const text = await page.$eval('#out', (out) => out.textContent);
  await page.close();
  return { got: text ? JSON.parse(text) : null, errors };
}

describe('the package through Vite', () => {
  test('a production build keeps the module and its wasm, and converts in the browser', async () => {
    await build({ root, logLevel: 'silent', build: { outDir, emptyOutDir: true } });
    const assets = readdirSync(path.join(outDir, 'assets'));
    const wasm = assets.find((name) => name.endsWith('.wasm'));
    assert.ok(wasm, `no .wasm among ${assets}`);
    assert.deepEqual(readFileSync(path.join(outDir, 'assets', wasm)),
                     readFileSync(path.join(scratch, 'node_modules/tesmadil/tesmadil.wasm')));
    await convertsThere(await preview({ root, logLevel: 'silent', build: { outDir },
                                        preview: { host: '127.0.0.1', port: 0, strictPort: false } }));
  });

  test('the development server serves it as it is imported', async () => {
    const server = await createServer({ root, logLevel: 'silent', server: { host: '127.0.0.1', port: 0 } });
    await server.listen();
    await convertsThere(server);
  });
});
