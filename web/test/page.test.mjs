// The one-file page in headless chromium, opened from the disk and over HTTP: typing, the
// button, annotation, both directions, opening GBK and UTF-8 files, saving, dropped files, a
// large file through the worker while the page stays responsive, the keyboard, the dictionary
// tab, the accessibility check and a phone's width.
// TESMADIL_PAGE: build-web/tesmadil.html; TESMADIL_CONVERT: the native converter;
// CHROMIUM: the browser (default /usr/bin/chromium).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readdirSync, readFileSync, unlinkSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const pagePath = path.resolve(process.env.TESMADIL_PAGE);
const nativeConverter = process.env.TESMADIL_CONVERT;
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const scratch = mkdtempSync(path.join(tmpdir(), 'tesmadil-page-'));
const DONE = '恭喜,全部转换完毕...';

function native(args, input) {
  const run = spawnSync(nativeConverter, args, { input, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0, run.stderr.toString());
  return run.stdout;
}
function iconv(text, encoding) {
  const run = spawnSync('iconv', ['-f', 'UTF-8', '-t', encoding], { input: text });
  assert.equal(run.status, 0);
  return run.stdout;
}

let browser, server, httpUrl;
before(async () => {
  server = createServer((request, response) => {
    if (request.url !== '/' && request.url !== '/tesmadil.html') return response.writeHead(404).end();
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(readFileSync(pagePath));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  httpUrl = `http://127.0.0.1:${server.address().port}/tesmadil.html`;
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    // Root may not use the sandbox.
    args: process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [],
  });
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(url, downloads) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  if (downloads) {
    // Downloads are saved there; page.finished counts those written to the end.
    const cdp = await page.createCDPSession();
    page.finished = 0;
    cdp.on('Browser.downloadProgress', (event) => { if (event.state === 'completed') page.finished++; });
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
  }
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 10000 });
  return page;
}
const value = (page, selector) => page.$eval(selector, (e) => e.value);
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
// Clicks the save button and waits for the download to be written to its end.
async function save(page, folder, name) {
  const before = page.finished;
  await page.click('#save');
  for (let i = 0; i < 200 && page.finished === before; i++) await new Promise((r) => setTimeout(r, 50));
  const file = path.join(folder, name);
  assert.ok(existsSync(file), `no download ${name} in ${readdirSync(folder)}`);
  const bytes = readFileSync(file);
  unlinkSync(file);
  return bytes;
}
async function typeInto(page, selector, typed) {
  await page.click(selector);
  await page.keyboard.down('Control');
  await page.keyboard.press('a');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(typed);
}

for (const origin of ['file', 'http']) {
  describe(`the page over ${origin}`, () => {
    const url = () => (origin === 'file' ? pathToFileURL(pagePath).href : httpUrl);
    let page, downloads;
    before(async () => {
      downloads = mkdtempSync(path.join(scratch, `${origin}-`));
      page = await openPage(url(), downloads);
    });
    after(async () => {
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    test('starts as the window does', async () => {
      assert.equal(await value(page, '#source'), 'Pellumo\n');
      assert.equal(await page.$eval('#to-traditional', (e) => e.checked), true);
      assert.equal(await page.$eval('#annotate', (e) => e.checked), false);
      assert.equal(await text(page, '#status-size'), '繁简汉字库：共2553条');
    });

    test('converts as you type, annotated and back', async () => {
      await typeInto(page, '#source', '简体中文转换为繁体中文，里面的国家。');
      await page.waitForFunction(() => document.querySelector('#result').value.includes('國家'));
      assert.equal(await value(page, '#result'), '簡體中文轉換為繁體中文，裏麵的國家。');
      assert.equal(await text(page, '#status'), DONE);
      await page.click('#annotate');
      await page.waitForFunction(() => document.querySelector('#result').value.includes('(國)'));
      assert.match(await value(page, '#result'), /^简\(簡\) 体\(體\) 中文/);
      await page.click('#annotate');
      await typeInto(page, '#source', '國家乾隆');
      await page.click('#to-simplified');
      await page.waitForFunction(() => document.querySelector('#result').value === '国家干隆');
      await page.click('#to-traditional');
    });

    test('the keyboard alone: the button, and the tabs with the arrow keys', async () => {
      await page.focus('#live');
      await page.keyboard.press('Space');
      assert.equal(await page.$eval('#live', (e) => e.checked), false);
      await typeInto(page, '#source', '国');
      await page.focus('#live');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'convert');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.querySelector('#result').value === '國');
      await page.focus('#live');
      await page.keyboard.press('Space');

      await page.focus('#tab-convert');
      await page.keyboard.press('ArrowRight');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'tab-dictionary');
      assert.equal(await page.$eval('#panel-dictionary', (e) => e.hidden), false);
      assert.equal(await text(page, '#caption-j'), '汉字简体库：共2553条');
      assert.equal(await text(page, '#caption-f'), '汉字繁体库：共2553条');
      assert.equal(await text(page, '#dictionary-size'), '本字典可以识别2553（繁简体）的汉字。');
      // Item for item the lists the program ships.
      for (const [id, file] of [['#list-j', 'Jdic.txt'], ['#list-f', 'Fdic.txt']]) {
        const shipped = spawnSync('iconv', ['-f', 'GBK', '-t', 'UTF-8', new URL(`../../data/${file}`, import.meta.url).pathname])
          .stdout.toString().split('\r\n').filter((line) => line !== '');
        assert.equal(shipped.length, 2553);
        assert.deepEqual(await page.$eval(id, (list) => [...list.children].map((item) => item.textContent)), shipped, id);
      }
      await page.keyboard.press('ArrowLeft');
      assert.equal(await page.$eval('#panel-convert', (e) => e.hidden), false);
    });

    test('opens a GBK file and saves the result in GBK, byte for byte, or in UTF-8', async () => {
      const original = '简体中文转换为繁体中文。\r\n这是一个国家的文件，里面有汉字。\r\n';
      const file = path.join(scratch, `${origin}-gbk.txt`);
      writeFileSync(file, iconv(original, 'GBK'));
      const input = await page.$('#open-file');
      await input.uploadFile(file);
      await page.waitForFunction(() => document.querySelector('#result').value.includes('國家'));
      assert.equal(await value(page, '#source'), original.replace(/\r\n/g, '\n'));
      assert.equal(await page.$eval('#save-encoding', (e) => e.selectedOptions[0].textContent), '原文件的编码（GBK）');
      const saved = await save(page, downloads, `${origin}-gbk-繁体.txt`);
      assert.equal(Buffer.compare(saved, native(['-e', 'gbk'], readFileSync(file))), 0);
      await page.select('#save-encoding', 'utf-8');
      const utf8 = await save(page, downloads, `${origin}-gbk-繁体.txt`);
      assert.equal(utf8.toString(), native(['-e', 'gbk', '-E', 'utf-8'], readFileSync(file)).toString());
    });

    test('opens a UTF-8 file; a damaged one is refused with the byte at fault', async () => {
      const file = path.join(scratch, `${origin}-utf8.txt`);
      writeFileSync(file, '后来，这里的乾隆皇帝说：“发展”。\n😀\n');
      await (await page.$('#open-file')).uploadFile(file);
      await page.waitForFunction(() => document.querySelector('#result').value.includes('😀'));
      assert.equal(await value(page, '#result'), '後來，這裏的乾隆皇帝說：“發展”。\n😀\n');
      const damaged = path.join(scratch, `${origin}-damaged.txt`);
      writeFileSync(damaged, Buffer.concat([Buffer.from('简体中文的文件内容'.repeat(40)), Buffer.from([0xe4, 0xb8]), Buffer.from('国家')]));
      await (await page.$('#open-file')).uploadFile(damaged);
      await page.waitForSelector('#notice:not([hidden])');
      assert.match(await text(page, '#notice'), /无法打开.*not valid UTF-8 at byte offset 1080/);
      assert.equal(await value(page, '#source'), '后来，这里的乾隆皇帝说：“发展”。\n😀\n');
    });

    test('dropped files are each converted in their own encoding and offered', async () => {
      const files = [
        ['a.txt', [...iconv('简体中文的文件，国家的汉字转换。'.repeat(3), 'GBK')]],
        ['b.txt', [...iconv('这是繁体字的文件，国家，里面。'.repeat(3), 'UTF-16LE')]],
      ];
      await page.evaluate((files) => {
        const transfer = new DataTransfer();
        for (const [name, bytes] of files) transfer.items.add(new File([new Uint8Array(bytes)], name));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, files);
      await page.waitForFunction(() => document.querySelectorAll('#downloads a').length >= 2);
      const got = await page.$$eval('#downloads a', async (links) => Promise.all(links.slice(-2).map(
        async (link) => [link.download, [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())]])));
      assert.deepEqual(got.map(([name]) => name), ['a-繁体.txt', 'b-繁体.txt']);
      for (const [i, [, bytes]] of got.entries()) {
        assert.equal(Buffer.compare(Buffer.from(bytes), native([], Buffer.from(files[i][1]))), 0, files[i][0]);
      }
      assert.match(await text(page, '#downloads'), /a\.txt（GBK）：恭喜/);
    });
  });
}

test('a 50 MB file goes through the worker with progress, and the page stays responsive', async () => {
  const page = await openPage(httpUrl);
  const line = iconv('简体中文转换为繁体中文，这里是一个国家的大文件。里面有很多汉字和 ASCII text.\r\n', 'GBK');
  const big = Buffer.concat(Array(Math.ceil((50 << 20) / line.length)).fill(line));
  const file = path.join(scratch, 'big.txt');
  writeFileSync(file, big);
  const expected = createHash('sha256').update(native(['-e', 'gbk'], big)).digest('hex');
  // The longest the page's thread went without running a timer, while the file converts.
  await page.evaluate(() => {
    window.longest = 0;
    window.seenProgress = false;
    let last = performance.now();
    window.ticker = setInterval(() => {
      const now = performance.now();
      window.longest = Math.max(window.longest, now - last);
      last = now;
      const bar = document.querySelector('#progress');
      if (!bar.hidden && bar.value > 0 && bar.value < 1) window.seenProgress = true;
    }, 10);
  });
  await (await page.$('#open-file')).uploadFile(file);
  await page.waitForFunction(() => document.querySelector('#downloads a'), { timeout: 120000 });
  const [longest, seenProgress] = await page.evaluate(() => [window.longest, window.seenProgress]);
  const digest = await page.$eval('#downloads a', async (link) => {
    const bytes = await (await fetch(link.href)).arrayBuffer();
    return [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
  });
  assert.equal(digest, expected);
  assert.ok(seenProgress, 'the progress bar never showed a part done');
  // A frozen page would go seconds without a timer; a busy one tens of milliseconds.
  assert.ok(longest < 1000, `the page's thread stood still for ${Math.round(longest)} ms`);
  assert.equal(await value(page, '#source'), 'Pellumo\n');
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('no serious accessibility violation on either tab; readable at a phone\'s width and at 200% zoom', async () => {
  const page = await openPage(httpUrl);
  await page.addScriptTag({ content: axeSource });
  for (const tab of ['#tab-convert', '#tab-dictionary']) {
    await page.click(tab);
    const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    assert.deepEqual(violations, [], tab);
  }
  await page.click('#tab-convert');
  // 320 CSS pixels: a phone, and a 640-pixel-wide window at 200%.
  for (const [width, scale] of [[390, 3], [320, 2]]) {
    await page.setViewport({ width, height: 800, deviceScaleFactor: scale });
    const [scrollWidth, clientWidth] = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    assert.ok(scrollWidth <= clientWidth, `${width} px: the page is ${scrollWidth} px wide`);
  }
  await page.close();
});
