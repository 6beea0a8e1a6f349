// What only a real browser window shows: 打开 through the desktop's own file dialog, driven
// with real X input (xdotool, xclip) on a virtual screen, and 保存's download. The page's state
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
async function until(what, check, ms = 10000) {
  for (let waited = 0; waited < ms; waited += 100) {
    if (await check()) return;
    await sleep(100);
  }
  assert.fail(`timed out: ${what}`);
}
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
    await sleep(200);
    await page.focus('.banner');
    for (const expected of ['tab-convert', 'open']) {
      xdotool('key', 'Tab');
      await sleep(150);
      assert.equal(await page.evaluate(() => document.activeElement.id), expected);
    }
    xdotool('key', 'Return');
    await until('the file dialog opens', dialogOpen);
    xdotool('key', 'ctrl+l');
    await sleep(300);
    paste(file);
    await sleep(300);
    // The dialog's Open button, by its mnemonic: Return in the location field may close the
    // dialog with no file chosen.
    xdotool('key', 'alt+o');
    await until('the dialog closes', () => !dialogOpen());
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
  } catch (error) {
    // What the screen showed when it went wrong.
    execFileSync('import', ['-window', 'root', path.join(process.env.TESMADIL_SHOTS || scratch, 'page-real-input-failed.png')]);
    throw error;
  } finally {
    await browser.close();
  }
});
