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
  const run = spawnSync('iconv', ['-f', 'UTF-8', '-t', encoding], { input: text, maxBuffer: 1 << 30 });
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
  // Every wait is for what the page shows, bounded well beyond what a busy machine takes
  // (chromium under load can take many seconds to start the engine or write a download).
  page.setDefaultTimeout(120000);
  await page.setViewport({ width: 1000, height: 900 });
  await page.goto(url);
  await page.waitForSelector('html[data-ready="true"]');
  return page;
}
const value = (page, selector) => page.$eval(selector, (e) => e.value);
const text = (page, selector) => page.$eval(selector, (e) => e.textContent);
// Clicks the save button and waits for the download to be written to its end.
async function save(page, folder, name) {
  const before = page.finished;
  await page.click('#save');
  for (const end = Date.now() + 120000; page.finished === before && Date.now() < end;) {
    await new Promise((r) => setTimeout(r, 50));
  }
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
      // The window's panel, with the version the build was given.
      assert.equal(await text(page, '#status-version'), '当前版本：V1.03 20061225');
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
      // 國家 stands in the result already, from the typing before.
      await page.waitForFunction(() => document.querySelector('#result').value.includes('有漢字'));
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
      // In Chinese, by line and column: 360 characters, then the byte lost.
      assert.match(await text(page, '#notice'), /无法打开.*第 1 行第 361 个字符不是有效的 UTF-8 文字/);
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
        // The direction chosen when they were dropped holds, though another is chosen at once.
        document.querySelector('#to-simplified').click();
      }, files);
      await page.waitForFunction(() => document.querySelectorAll('#downloads a').length >= 2);
      await page.click('#to-traditional');
      const got = await page.$$eval('#downloads a', async (links) => Promise.all(links.slice(-2).map(
        async (link) => [link.download, [...new Uint8Array(await (await fetch(link.href)).arrayBuffer())]])));
      assert.deepEqual(got.map(([name]) => name), ['a-繁体.txt', 'b-繁体.txt']);
      for (const [i, [, bytes]] of got.entries()) {
        assert.equal(Buffer.compare(Buffer.from(bytes), native([], Buffer.from(files[i][1]))), 0, files[i][0]);
      }
      assert.match(await text(page, '#downloads'), /a\.txt（GBK）：恭喜/);
    });

    test('by words with the tables the page holds, on its own thread and in its worker', async () => {
      await page.click('#phrases');
      try {
        await typeInto(page, '#source', '他的头发');
        await page.waitForFunction(() => document.querySelector('#result').value === '他的頭髮');
        // A dropped file is converted in the worker, which is given the same tables.
        const got = await page.evaluate(async () => {
          const transfer = new DataTransfer();
          transfer.items.add(new File([new TextEncoder().encode('头发和系统')], 'words.txt'));
          document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
          const link = () => document.querySelector('#downloads a[download="words-繁体.txt"]');
          for (const end = Date.now() + 120000; !link() && Date.now() < end;) await new Promise((r) => setTimeout(r, 20));
          if (!link()) return `no download: ${document.querySelector('#downloads').textContent}`;
          return new TextDecoder().decode(await (await fetch(link().href)).arrayBuffer());
        });
        assert.equal(got, '頭髮和系統');
      } finally {
        await page.click('#phrases');
      }
    });
  });
}

describe('files, results and saving on the page', () => {
  let page, downloads;
  before(async () => {
    downloads = mkdtempSync(path.join(scratch, 'saving-'));
    page = await openPage(httpUrl, downloads);
  });
  after(async () => {
    assert.deepEqual(page.errors, []);
    await page.close();
  });
  const upload = async (name, bytes) => {
    const file = path.join(scratch, name);
    writeFileSync(file, bytes);
    await (await page.$('#open-file')).uploadFile(file);
    return file;
  };
  // Clicks 保存 and expects a refusal in the notice, with no download.
  async function refused(message) {
    const before = page.finished;
    await page.click('#save');
    await page.waitForFunction(() => !document.querySelector('#notice').hidden);
    assert.match(await text(page, '#notice'), message);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(page.finished, before, 'a download was offered');
  }

  test('a Big5 file made simplified shows its result; only saving in Big5 is refused, naming what can hold it', async () => {
    const big5 = iconv('禮物與國家的文件。\n這是繁體字，裏面有國家。\n'.repeat(20), 'BIG5');
    await page.click('#to-simplified');
    await upload('big5.txt', big5);
    await page.waitForFunction(() => document.querySelector('#result').value.includes('礼物'));
    assert.equal(await value(page, '#result'), native(['-t', 'simplified', '-e', 'big5', '-E', 'utf-8'], big5).toString());
    assert.equal(await page.$eval('#save-encoding', (e) => e.selectedOptions[0].textContent), '原文件的编码（Big5）');
    await refused(/无法保存为 Big5：第 1 行第 1 个字符“礼”（U\+793C）无法用 Big5 写出；请保存为 UTF-8 或 GB18030/);
    await page.select('#save-encoding', 'utf-8');
    const saved = await save(page, downloads, 'big5-简体.txt');
    assert.equal(Buffer.compare(saved, native(['-t', 'simplified', '-e', 'big5', '-E', 'utf-8'], big5)), 0);
    await page.click('#to-traditional');
  });

  test('a GBK file with a stray byte opens, converts and saves byte for byte', async () => {
    const good = iconv('简体中文转换为繁体中文。\r\n这是国家的文件。\r\n', 'GBK');
    const stray = Buffer.concat([good.subarray(0, 8), Buffer.from([0xff]), good.subarray(8)]);
    await upload('stray.txt', stray);
    // Words of this file's own in both boxes: 國家的文件 may still stand there from the file before.
    await page.waitForFunction(() => document.querySelector('#source').value.includes('转换为繁体中文') &&
      document.querySelector('#result').value.includes('轉換為繁體中文'));
    assert.match(await value(page, '#source'), /\ufffd/);
    assert.match(await text(page, '#notice'), /不是 GBK 字符的字节/);
    const saved = await save(page, downloads, 'stray-繁体.txt');
    assert.equal(Buffer.compare(saved, native(['-e', 'gbk'], stray)), 0);
  });

  // What is no text is refused through 打开 and a drop alike, as the converter refuses it; and
  // 保存 with nothing converted says so.
  const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]),
    Buffer.from('IHDR'), Buffer.alloc(4000, 7), Buffer.from([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44])]);
  const notText = '这不是文本文件（可能是程序或图片）';
  for (const [name, bytes, why] of [
    ['ls.txt', readFileSync('/bin/ls'), notText],
    ['image.txt', png, notText],
    ['korean.txt', iconv('안녕하세요. 한국어 텍스트입니다. 이것은 시험입니다.'.repeat(20), 'EUC-KR'), '这不是中文文本：看来是 ?EUC-KR 编码的韩文'],
    ['russian.txt', iconv('Привет, это русский текст для проверки.'.repeat(20), 'CP1251'), '这不是中文文本：看来是八位编码'],
  ]) {
    test(`${name}, no Chinese text, is refused in Chinese when opened and when dropped; 保存 then has nothing to save`, async () => {
      await page.click('#clear');
      await upload(name, bytes);
      await page.waitForFunction(() => /无法打开/.test(document.querySelector('#notice').textContent));
      assert.match(await text(page, '#notice'), new RegExp(`无法打开“${name}”：${why}`));
      // Nothing of it is taken into the boxes, which keep what they held.
      assert.deepEqual([await value(page, '#source'), await value(page, '#result')], ['', '']);
      await refused(/没有可保存的转换结果/);
      await page.evaluate((name, bytes) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(bytes)], name));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, name, [...bytes]);
      await page.waitForFunction((name) => [...document.querySelectorAll('#downloads li')].some(
        (item) => item.textContent.startsWith(`${name}：无法`)), {}, name);
      const item = await page.$$eval('#downloads li', (items, name) => items.find((i) => i.textContent.startsWith(name)).outerHTML, name);
      assert.match(item, new RegExp(`无法转换：${why}`));
      assert.doesNotMatch(item, /<a /);
    });
  }

  test('清空 leaves nothing to save, and says so', async () => {
    await page.click('#clear');
    assert.deepEqual([await value(page, '#source'), await value(page, '#result')], ['', '']);
    await refused(/没有可保存的转换结果/);
  });

  test('a character the encoding cannot hold is named in Chinese by line and column', async () => {
    await page.click('#clear');
    await page.$eval('#source', (box) => { box.value = '第一行\n一二三四五六七八😀'; box.dispatchEvent(new Event('input')); });
    await page.waitForFunction(() => document.querySelector('#result').value.includes('😀'));
    await page.select('#save-encoding', 'gbk');
    await refused(/无法保存为 GBK：第 2 行第 9 个字符“😀”（U\+1F600）无法用 GBK 写出/);
    await page.select('#save-encoding', 'utf-8');
  });

  test('the download is named after the direction its text was converted in', async () => {
    // A file the worker holds: the box shows its start.
    const big = iconv('简体中文转换为繁体中文，国家的文件。\r\n'.repeat(80000), 'GBK');
    await page.click('#live');
    await upload('direction.txt', big);
    await page.waitForFunction(() => document.querySelector('#source-note').textContent.includes('共'));
    await page.click('#convert');
    await new Promise((r) => setTimeout(r, 150));
    await page.click('#to-simplified');
    await page.waitForFunction((done) => document.querySelector('#status').textContent === done, { timeout: 300000 }, DONE);
    const saved = await save(page, downloads, 'direction-繁体.txt');
    assert.equal(Buffer.compare(saved, native(['-e', 'gbk'], big)), 0);
    await page.click('#to-traditional');
    await page.click('#live');
  });

  test('text dragged into the source box is left to the browser; only files are taken by the page', async () => {
    const [overText, dropText, overFile] = await page.evaluate(() => {
      const withText = () => { const t = new DataTransfer(); t.setData('text/plain', '国家'); return t; };
      const withFile = () => { const t = new DataTransfer(); t.items.add(new File(['x'], 'x.txt')); return t; };
      const box = document.querySelector('#source');
      const send = (type, transfer) => box.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
      return [send('dragover', withText()), send('drop', withText()), send('dragover', withFile())];
    });
    // dispatchEvent is true when nobody prevented the browser's own handling.
    assert.deepEqual([overText, dropText, overFile], [true, true, false]);
  });
});

describe('a save follows the file the text came from', () => {
  let page, downloads;
  before(async () => {
    downloads = mkdtempSync(path.join(scratch, 'follows-'));
    page = await openPage(httpUrl, downloads);
  });
  after(async () => {
    assert.deepEqual(page.errors, []);
    await page.close();
  });
  const bom = Buffer.from([0xef, 0xbb, 0xbf]);
  // [what, file name and bytes (null: typed), the save's encoding, edit the result first,
  //  the name offered, the bytes expected]
  const cases = [
    ['a UTF-8 file with a mark, saved in UTF-8, keeps its mark', ['marked.txt', Buffer.concat([bom, Buffer.from('国家\r\n里面\r\n')])],
      'utf-8', false, 'marked-繁体.txt', Buffer.concat([bom, Buffer.from('國家\r\n裏麵\r\n')])],
    ['…and an edited result of it too', ['marked.txt', Buffer.concat([bom, Buffer.from('国家\r\n里面\r\n')])],
      'utf-8', true, 'marked-繁体.txt', Buffer.concat([bom, Buffer.from('國家\r\n裏麵\r\n!')])],
    ['…but not in GB18030', ['marked.txt', Buffer.concat([bom, Buffer.from('国家\r\n')])],
      'gb18030', false, 'marked-繁体.txt', iconv('國家\r\n', 'GB18030')],
    ['LF alone stays LF alone in an edited result', ['lines.md', Buffer.from('国家\n里面\n')],
      'utf-8', true, 'lines-繁体.md', Buffer.from('國家\n裏麵\n!')],
    ['…but GBK is saved with CR LF, as the window has it', ['lines.md', Buffer.from('国家\n里面\n')],
      'gbk', true, 'lines-繁体.md', iconv('國家\r\n裏麵\r\n!', 'GBK')],
    ['a typed text is saved with CR LF', [null, '国家\n里面\n'],
      'utf-8', false, '转换结果.txt', Buffer.from('國家\r\n裏麵\r\n')],
    ['…and with a mark in UTF-16', [null, '国家\n'],
      'utf-16le', false, '转换结果.txt', Buffer.concat([Buffer.from([0xff, 0xfe]), iconv('國家\r\n', 'UTF-16LE')])],
  ];
  for (const [what, [name, content], encoding, edit, offered, expected] of cases) {
    test(what, async () => {
      await page.click('#clear');
      if (name) {
        const file = path.join(scratch, name);
        writeFileSync(file, content);
        await (await page.$('#open-file')).uploadFile(file);
      } else {
        await page.$eval('#source', (box, typed) => { box.value = typed; box.dispatchEvent(new Event('input')); }, content);
      }
      await page.waitForFunction(() => document.querySelector('#result').value.includes('國家'));
      if (edit) await page.$eval('#result', (box) => { box.value += '!'; });
      await page.select('#save-encoding', encoding);
      assert.equal(Buffer.compare(await save(page, downloads, offered), expected), 0);
    });
  }
});

describe('by words on the page', () => {
  let page, downloads;
  before(async () => {
    downloads = mkdtempSync(path.join(scratch, 'words-'));
    page = await openPage(httpUrl, downloads);
  });
  after(async () => {
    // The choice is remembered: the pages after this one start with the table's rule again.
    if (await page.$eval('#phrases', (e) => e.checked)) await page.click('#phrases');
    assert.deepEqual(page.errors, []);
    await page.close();
  });
  const setSource = (typed) => page.$eval('#source', (box, typed) => { box.value = typed; box.dispatchEvent(new Event('input')); }, typed);
  const resultIs = (expected) => page.waitForFunction((expected) => document.querySelector('#result').value === expected, {}, expected);

  // The word tables are read only for the direction words are first asked in.
  const tablesHeld = () => page.evaluate(() => ['traditional', 'simplified'].filter((to) => document.getElementById(`words-${to}`)));
  test('off at first, the table\'s rule; on, words and the region; remembered after a reload', async () => {
    assert.deepEqual(await page.$eval('#phrases', (e) => [e.checked, document.querySelector('#region').disabled]), [false, true]);
    await setSource('他的头发，系统里面');
    await resultIs('他的頭發，係統裏麵');
    assert.deepEqual(await tablesHeld(), ['traditional', 'simplified']);
    await page.click('#phrases');
    await resultIs('他的頭髮，系統裏面');
    assert.deepEqual(await tablesHeld(), ['simplified']);
    await page.select('#region', 'tw');
    await resultIs('他的頭髮，系統裡面');
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.deepEqual(await page.$eval('#phrases', (e) => [e.checked, document.querySelector('#region').value]), [true, 'tw']);
    await page.select('#region', '');
  });

  test('the region\'s words: only with a region; on, 软件 as 軟體 there; remembered after a reload', async () => {
    const state = () => page.$eval('#region-words', (e) => [e.checked, e.disabled]);
    if (!(await page.$eval('#phrases', (e) => e.checked))) await page.click('#phrases');
    await page.select('#region', '');
    assert.deepEqual(await state(), [false, true]);
    await setSource('软件的鼠标');
    await resultIs('軟件的鼠標');
    await page.select('#region', 'tw');
    assert.deepEqual(await state(), [false, false]);
    await resultIs('軟件的鼠標');
    await page.click('#region-words');
    await resultIs('軟體的滑鼠');
    await page.reload();
    await page.waitForSelector('html[data-ready="true"]');
    assert.deepEqual(await state(), [true, false]);
    await setSource('软件的鼠标');
    await resultIs('軟體的滑鼠');
    await page.click('#region-words');
    await page.select('#region', '');
  });

  // [to, region, annotate, text]: what the converter's --report-uncertain names is marked, in the
  // result's own places, and listed.
  const cases = [
    ['traditional', '', false, '发。\n他说：发，干！😀只\n'],
    ['traditional', 'tw', true, '为了发，干\r\n里面的发'],
    ['simplified', '', false, '發。\n乾'],
  ];
  for (const [to, region, annotate, typed] of cases) {
    test(`${to}${region ? ` ${region}` : ''}${annotate ? ' annotated' : ''}: the characters no word decided are marked and listed; a click selects one`, async () => {
      if (!(await page.$eval('#phrases', (e) => e.checked))) await page.click('#phrases');
      await page.select('#region', region);
      await page.click(to === 'traditional' ? '#to-traditional' : '#to-simplified');
      if ((await page.$eval('#annotate', (e) => e.checked)) !== annotate) await page.click('#annotate');
      await setSource(typed);
      const args = ['-e', 'utf-8', '-t', to, '--phrases', '--report-uncertain', ...(region ? [`--region=${region}`] : []), ...(annotate ? ['-a'] : [])];
      const run = spawnSync(nativeConverter, args, { input: Buffer.from(typed) });
      await resultIs(run.stdout.toString().replace(/\r\n/g, '\n'));
      const reported = run.stderr.toString().split('\n').filter((line) => line)
        .map((line) => /^-:\d+:\d+: (\S+) -> (\S+) \(also (.*)\)$/.exec(line).slice(1));
      assert.ok(reported.length >= 1);
      await page.waitForSelector('#uncertain:not([hidden])');
      const items = await page.$$eval('#uncertain-list button', (buttons) => buttons.map((b) => b.textContent));
      assert.deepEqual(items.map((item) => /：(\S+) → (\S+)（也可能是 (.*)）$/.exec(item).slice(1)),
        reported.map(([c, chosen, others]) => [c, chosen, others.split(' ').join('、')]));
      // Each mark lies on the character in the result that the list names, as the box shows it.
      const marked = await page.$eval('#result-marks', (marks) => {
        let at = 0;
        const found = [];
        for (const node of marks.childNodes) {
          if (node.nodeName === 'MARK') found.push([at, node.textContent]);
          at += node.textContent.length;
        }
        return found;
      });
      assert.equal(marked.length, reported.length);
      const shown = await value(page, '#result');
      assert.equal(await page.$eval('#result-marks', (m) => m.textContent), `${shown}\n`);
      for (const [[at, c], [character, chosen]] of marked.map((m, i) => [m, reported[i]])) {
        assert.equal(c, annotate ? character : chosen);
        assert.equal(shown.slice(at, at + c.length), c);
      }
      await page.click('#uncertain-list li:last-child button');
      const [start, end] = await page.$eval('#result', (box) => [box.selectionStart, box.selectionEnd]);
      assert.deepEqual([start, end], [marked.at(-1)[0], marked.at(-1)[0] + marked.at(-1)[1].length]);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'result');
    });
  }

  test('an edited result, and the table\'s rule, mark nothing', async () => {
    if ((await page.$eval('#annotate', (e) => e.checked))) await page.click('#annotate');
    await page.click('#to-traditional');
    await setSource('发');
    await page.waitForSelector('#uncertain:not([hidden])');
    await page.focus('#result');
    await page.keyboard.press('End');
    await page.keyboard.type('了');
    assert.deepEqual(await page.$eval('#uncertain', (e) => [e.hidden, document.querySelectorAll('#result-marks mark').length]), [true, 0]);
    await setSource('发');
    await page.waitForSelector('#uncertain:not([hidden])');
    await page.click('#phrases');
    await resultIs('發');
    assert.deepEqual(await page.$eval('#uncertain', (e) => [e.hidden, document.querySelectorAll('#result-marks mark').length]), [true, 0]);
  });

  test('a large GBK file by words, in the worker: the converter\'s --phrases bytes, its start marked; dropped files too', async () => {
    await page.click('#phrases');
    const big = iconv('他的头发，系统里面的发。\r\n'.repeat(4000), 'GBK');
    const file = path.join(scratch, 'words-big.txt');
    writeFileSync(file, big);
    await (await page.$('#open-file')).uploadFile(file);
    await page.waitForFunction(() => document.querySelector('#source-note').textContent.includes('共'));
    await page.waitForFunction((done) => document.querySelector('#status').textContent === done, { timeout: 300000 }, DONE);
    assert.ok((await value(page, '#result')).startsWith('他的頭髮，系統裏面的發。'));
    assert.match(await text(page, '#uncertain-note'), /结果的前 20000 个字符中有 \d+ 个字/);
    const saved = await save(page, downloads, 'words-big-繁体.txt');
    assert.equal(Buffer.compare(saved, native(['-e', 'gbk', '--phrases'], big)), 0);
    await page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'dropped.txt'));
      document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, [...iconv('他的头发，系统里面。', 'GBK')]);
    await page.waitForFunction(() => [...document.querySelectorAll('#downloads a')].some((a) => a.download === 'dropped-繁体.txt'));
    const dropped = await page.$$eval('#downloads a', async (links) => [...new Uint8Array(await (await fetch(links.find((a) => a.download === 'dropped-繁体.txt').href)).arrayBuffer())]);
    assert.equal(Buffer.compare(Buffer.from(dropped), native(['-e', 'gbk', '--phrases'], iconv('他的头发，系统里面。', 'GBK'))), 0);
  });

  test('no serious accessibility violation with the marks shown, light or dark', async () => {
    await page.click('#clear');
    if (!(await page.$eval('#phrases', (e) => e.checked))) await page.click('#phrases');
    await setSource('发。\n他说：发，干！');
    await page.waitForSelector('#uncertain:not([hidden])');
    await page.addScriptTag({ content: axeSource });
    for (const scheme of ['light', 'dark']) {
      await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
      const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
      assert.deepEqual(violations, [], scheme);
    }
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  });
});

// The longest the page's thread stood still while `act` ran and until `done` held: the gap
// between timer runs, and the longest animation frame where the browser reports them.
async function longestStill(page, act, done, ...args) {
  await page.evaluate(() => {
    window.still = 0;
    window.seenProgress = false;
    let last = performance.now();
    window.ticker = setInterval(() => {
      const now = performance.now();
      window.still = Math.max(window.still, now - last);
      last = now;
    }, 10);
    // Every change of the bar is seen, not only those a tick happens to fall on: on a quiet
    // machine the worker's parts and its end can come between two ticks.
    const bar = document.querySelector('#progress');
    new MutationObserver(() => {
      if (!bar.hidden && bar.value > 0 && bar.value < 1) window.seenProgress = true;
    }).observe(bar, { attributes: true, attributeFilter: ['value', 'hidden'] });
    if (PerformanceObserver.supportedEntryTypes.includes('long-animation-frame')) {
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.still = Math.max(window.still, entry.duration);
      }).observe({ type: 'long-animation-frame' });
    }
  });
  await act();
  await page.waitForFunction(done, { timeout: 300000, polling: 100 }, ...args);
  return page.evaluate(() => { clearInterval(window.ticker); return [window.still, window.seenProgress]; });
}
const digestOfLink = (page) => page.evaluate(async () => {
  const link = document.querySelector('a[download]');
  const bytes = await (await fetch(link.href)).arrayBuffer();
  return [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
});
// Clicks 保存 and gives the offered file's name and digest, from the link the page makes.
async function savedDigest(page) {
  await page.evaluate(() => { window.offered = null; HTMLAnchorElement.prototype.click = function () { window.offered = this; }; });
  await page.click('#save');
  await page.waitForFunction(() => window.offered, { timeout: 300000 });
  return page.evaluate(async () => {
    const bytes = await (await fetch(window.offered.href)).arrayBuffer();
    const digest = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))].map((b) => b.toString(16).padStart(2, '0')).join('');
    return [window.offered.download, digest];
  });
}
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

test('a 10 MB file opens and converts with no frame over 200 ms; the boxes show its start, saving gives the whole', async () => {
  const page = await openPage(httpUrl);
  // A small file first: the large one takes its place in both boxes and in what is saved.
  const small = path.join(scratch, 'small-before.txt');
  writeFileSync(small, iconv('国家\r\n', 'GBK'));
  await (await page.$('#open-file')).uploadFile(small);
  await page.waitForFunction((done) => document.querySelector('#status').textContent === done &&
    document.querySelector('#result').value.startsWith('國家'), {}, DONE);
  const line = iconv('简体中文转换为繁体中文，这里是一个国家的大文件。里面有很多汉字和 ASCII text.\r\n', 'GBK');
  const big = Buffer.concat(Array(Math.ceil((10 << 20) / line.length)).fill(line));
  const file = path.join(scratch, 'big.txt');
  writeFileSync(file, big);
  const [still, seenProgress] = await longestStill(page, async () => (await page.$('#open-file')).uploadFile(file),
    (done) => document.querySelector('#status').textContent === done && document.querySelector('#result').value.startsWith('簡體中文'), DONE);
  console.log(`10 MB file: the page's thread stood still at most ${Math.round(still)} ms`);
  assert.ok(still < 200, `the page's thread stood still for ${Math.round(still)} ms`);
  assert.ok(seenProgress, 'the progress bar never showed a part done');
  assert.match(await text(page, '#source-note'), /^共 \d+ 个字符，这里只显示前 20000 个/);
  assert.match(await text(page, '#result-note'), /^共 \d+ 个字符/);
  assert.ok((await value(page, '#result')).startsWith('簡體中文轉換為繁體中文'));
  assert.ok((await value(page, '#source')).startsWith('简体中文转换为繁体中文'));
  assert.deepEqual(await savedDigest(page), ['big-繁体.txt', sha256(native(['-e', 'gbk'], big))]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('20 MB pasted converts with no frame over 200 ms; typing after 清空 converts again', async () => {
  const page = await openPage(httpUrl);
  const line = '简体中文转换为繁体中文，这里是一个国家的大文本。里面有很多汉字和 ASCII text.\n';
  const count = Math.ceil((20 << 20) / Buffer.byteLength(line));
  await page.click('#clear');
  // The clipboard's text is made before the measure: a real paste finds it there.
  await page.evaluate((line, count) => {
    window.pasted = line.repeat(count);
    window.transfer = new DataTransfer();
    window.transfer.setData('text/plain', window.pasted);
    document.querySelector('#source').focus();
  }, line, count);
  const [still] = await longestStill(page, () => page.evaluate(() => {
    document.querySelector('#source').dispatchEvent(new ClipboardEvent('paste', { clipboardData: window.transfer, bubbles: true, cancelable: true }));
  }), (done) => document.querySelector('#status').textContent === done, DONE);
  console.log(`20 MB pasted: the page's thread stood still at most ${Math.round(still)} ms`);
  assert.ok(still < 200, `the page's thread stood still for ${Math.round(still)} ms`);
  assert.match(await text(page, '#source-note'), new RegExp(`^共 ${line.length * count} 个字符`));
  // A pasted text is saved as a typed one is, with the window's CR LF.
  assert.deepEqual(await savedDigest(page), ['转换结果.txt', sha256(native(['-e', 'utf-8'], Buffer.from(line.repeat(count).replace(/\n/g, '\r\n'))))]);
  await page.click('#clear');
  await typeInto(page, '#source', '国家');
  await page.waitForFunction(() => document.querySelector('#result').value === '國家');
  assert.equal(await page.$eval('#source-note', (e) => e.hidden), true);
  assert.equal(await page.$eval('#notice', (e) => e.hidden), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a typed text of a megabyte converts as it is edited; the old result and status do not stay', async () => {
  const page = await openPage(httpUrl);
  const setSource = (typed) => page.$eval('#source', (box, typed) => { box.value = typed; box.dispatchEvent(new Event('input')); }, typed);
  const shows = (start, length) => page.waitForFunction((start, length, done) =>
    document.querySelector('#result').value.startsWith(start) && document.querySelector('#status').textContent === done &&
    document.querySelector('#result-note').textContent.startsWith(`共 ${length} 个字符`), { timeout: 300000 }, start, length, DONE);
  const first = '国家的简体中文。\n'.repeat(1 << 17), second = '发展里面的头发。\n'.repeat(1 << 17);
  await setSource(first);
  await shows('國家的簡體中文。', first.length);
  // What the status said from the edit on: emptied at once, then done again.
  await page.evaluate(() => {
    window.statuses = [];
    new MutationObserver(() => window.statuses.push(document.querySelector('#status').textContent))
      .observe(document.querySelector('#status'), { childList: true, characterData: true, subtree: true });
  });
  await setSource(second);
  await shows('發展裏麵的頭發。', second.length);
  assert.deepEqual(await page.evaluate(() => window.statuses.filter((said, i, all) => said !== all[i - 1])), ['', DONE]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('a paste too large to hold is refused at once, saying so; the next typing converts and clears the notice', async () => {
  const page = await openPage(httpUrl);
  await page.click('#clear');
  await typeInto(page, '#source', '国家');
  await page.waitForFunction(() => document.querySelector('#result').value === '國家');
  await page.evaluate(() => {
    const transfer = new DataTransfer();
    transfer.setData('text/plain', '国'.repeat((64 << 20) + 1));
    document.querySelector('#source').dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => !document.querySelector('#notice').hidden);
  assert.match(await text(page, '#notice'), /^粘贴的文本有 67108865 个字符，太大；请把它存为文件，用“打开”转换。$/);
  assert.equal(await value(page, '#source'), '国家');
  await typeInto(page, '#source', '发展');
  await page.waitForFunction(() => document.querySelector('#result').value === '發展');
  assert.equal(await page.$eval('#notice', (e) => e.hidden), true);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('no serious accessibility violation on either tab, light or dark; readable at a phone\'s width and at 200% zoom', async () => {
  const page = await openPage(httpUrl);
  await page.addScriptTag({ content: axeSource });
  // In the light theme and the dark one the system may ask for, each readable.
  for (const [scheme, tab] of [['light', '#tab-convert'], ['light', '#tab-dictionary'], ['dark', '#tab-convert'], ['dark', '#tab-dictionary']]) {
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: scheme }]);
    await page.click(tab);
    if (scheme === 'dark') {
      const background = await page.evaluate(() => getComputedStyle(document.documentElement).backgroundColor);
      assert.equal(background, 'rgb(30, 30, 28)', 'the dark theme is not taken');
    }
    const violations = await page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
      .filter((v) => v.impact === 'serious' || v.impact === 'critical')
      .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
    assert.deepEqual(violations, [], `${scheme} ${tab}`);
  }
  await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
  await page.click('#tab-convert');
  // 320 CSS pixels: a phone, and a 640-pixel-wide window at 200%.
  for (const [width, scale] of [[390, 3], [320, 2]]) {
    await page.setViewport({ width, height: 800, deviceScaleFactor: scale });
    const [scrollWidth, clientWidth] = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    assert.ok(scrollWidth <= clientWidth, `${width} px: the page is ${scrollWidth} px wide`);
  }
  await page.close();
});
