// What only a real browser window shows: 打开 through the desktop's own file dialog, driven
// with real X input (xdotool, xclip) on a virtual screen, 保存's download, and by words the
// characters to check, marked and selected by a real click. The page's state
// is read through the browser's debugging protocol; every key and click is the X server's.
// Run under xvfb-run. TESMADIL_PAGE, TESMADIL_CONVERT, CHROMIUM as for page.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import puppeteer from 'puppeteer-core';

const scratch = mkdtempSync(path.join(tmpdir(), 'tesmadil-real-'));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const xdotool = (...args) => execFileSync('xdotool', args, { encoding: 'utf8' });
const paste = (text) => {
  // xclip stays behind to serve the clipboard: its output is not waited for.
  execFileSync('xclip', ['-selection', 'clipboard'], { input: text, stdio: ['pipe', 'ignore', 'ignore'] });
  xdotool('key', 'ctrl+v');
};
// Waits for what the page or the desktop shows, with a bound a busy machine does not reach:
// under load, a key or a click can take seconds to arrive.
async function until(what, check, ms = 120000) {
  for (const end = Date.now() + ms; Date.now() < end;) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out: ${what}`);
}
const focusedId = (page) => page.evaluate(() => document.activeElement?.id);
const dialogOpen = () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Open File$']).status === 0;

test('打开 through the file dialog and 保存 to a download, with real input', { skip: !process.env.DISPLAY }, async () => {
  const downloads = path.join(scratch, 'downloads');
  const file = path.join(scratch, '真的文件.txt');
  const original = '简体中文转换为繁体中文。\r\n这是一个国家的文件，里面有汉字。\r\n';
  writeFileSync(file, spawnSync('iconv', ['-f', 'UTF-8', '-t', 'GBK'], { input: original }).stdout);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: false,
    args: [...(process.getuid() === 0 ? ['--no-sandbox'] : []), '--window-position=0,0', '--window-size=1000,850'],
    env: { ...process.env, HOME: scratch },
    defaultViewport: null,
  });
  try {
    const page = (await browser.pages())[0];
    page.setDefaultTimeout(120000);  // every wait for the page, as for the desktop above
    const cdp = await page.createCDPSession();
    let finished = 0;
    cdp.on('Browser.downloadProgress', (event) => { if (event.state === 'completed') finished++; });
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true });
    await page.goto(pathToFileURL(path.resolve(process.env.TESMADIL_PAGE)).href);
    await page.waitForSelector('html[data-ready="true"]');
    const window = xdotool('search', '--sync', '--onlyvisible', '--name', 'Tesmadil').trim().split('\n')[0];
    xdotool('windowfocus', '--sync', window);

    // A click on the page's empty margin gives it the keyboard; from the banner, the keyboard
    // goes to the first tab, then 打开.
    xdotool('mousemove', '--window', window, '980', '600', 'click', '1');
    await until('the page has the keyboard', () => page.evaluate(() => document.hasFocus()));
    await page.focus('.banner');
    for (const expected of ['tab-convert', 'open']) {
      xdotool('key', 'Tab');
      await until(`Tab reaches #${expected}`, async () => (await focusedId(page)) === expected);
    }
    xdotool('key', 'Return');
    await until('the file dialog opens', dialogOpen);
    // The file's name typed into the location field (Ctrl+L), then the dialog's Open button by
    // its mnemonic: Return in the location field may close the dialog with no file chosen. The
    // dialog's own fields cannot be read from here, so where a busy machine let the keys arrive
    // before the field was there, the dialog stays open and the name is given again.
    for (let tries = 1; dialogOpen(); tries++) {
      assert.ok(tries <= 5, 'the file dialog takes no file name');
      xdotool('key', 'ctrl+l');
      await sleep(300 * tries);
      paste(file);
      await sleep(300 * tries);
      xdotool('key', 'alt+o');
      await until('the dialog closes', () => !dialogOpen(), 20000 * tries).catch(() => {});
    }
    await page.waitForFunction(() => document.querySelector('#result').value.includes('國家'));
    assert.equal(await page.$eval('#source', (e) => e.value), original.replace(/\r\n/g, '\n'));
    assert.equal(await page.$eval('#result', (e) => e.value), '簡體中文轉換為繁體中文。\n這是一個國家的文件，裏麵有漢字。\n');

    // 保存 with the keyboard: the download is the file converted byte for byte.
    await page.focus('#save');
    xdotool('key', 'space');
    await until('the download is written', () => finished > 0);
    const expected = spawnSync(process.env.TESMADIL_CONVERT, ['-e', 'gbk', file]).stdout;
    assert.equal(Buffer.compare(readFileSync(path.join(downloads, '真的文件-繁体.txt')), expected), 0);
    execFileSync('import', ['-window', 'root', path.join(process.env.TESMADIL_SHOTS || scratch, 'page-real-input.png')]);

    // 按词转换 by a real click; a text pasted into the source box; a real click on the first
    // character listed to check, which selects it in the result. The last screen is kept in
    // page-real-input-words.png.
    const click = async (selector) => {
      const [x, y] = await page.$eval(selector, (e) => {
        e.scrollIntoView({ block: 'center' });
        const box = e.getBoundingClientRect();
        return [box.x + box.width / 2 + (window.outerWidth - window.innerWidth) / 2,
          box.y + box.height / 2 + window.outerHeight - window.innerHeight];
      });
      xdotool('mousemove', '--window', window, String(Math.round(x)), String(Math.round(y)), 'click', '1');
    };
    await click('#phrases');
    await page.waitForFunction(() => document.querySelector('#result').value.includes('裏面有漢字'));
    await click('#source');
    await until('the click reaches the source box', async () => (await focusedId(page)) === 'source');
    xdotool('key', 'ctrl+a');
    paste('他说：发，干！\n头发和系统。');
    await page.waitForFunction(() => document.querySelector('#result').value === '他說：發，幹！\n頭髮和系統。');
    await page.waitForSelector('#uncertain:not([hidden])');
    assert.deepEqual(await page.$$eval('#result-marks mark', (marks) => marks.map((m) => m.textContent)), ['發', '幹']);
    await click('#uncertain-list li:first-child button');
    const selection = () => page.$eval('#result', (e) => [document.activeElement.id, e.selectionStart, e.selectionEnd]);
    await until('the click selects the character in the result', async () => (await selection())[0] === 'result');
    assert.deepEqual(await selection(), ['result', 3, 4]);
    execFileSync('import', ['-window', 'root', path.join(process.env.TESMADIL_SHOTS || scratch, 'page-real-input-words.png')]);
  } catch (error) {
    // What the screen showed when it went wrong.
    execFileSync('import', ['-window', 'root', path.join(process.env.TESMADIL_SHOTS || scratch, 'page-real-input-failed.png')]);
    throw error;
  } finally {
    await browser.close();
  }
});
