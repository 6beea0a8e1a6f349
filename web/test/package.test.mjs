// The npm package as a program installs it: a table of cases, errors with their offsets, and a
// seeded comparison with the native converter in every direction, annotation and encoding.
// TESMADIL_PACKAGE: the installed package's folder; TESMADIL_CONVERT: the native converter.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import { createRequire } from 'node:module';

const t = await import(pathToFileURL(path.join(process.env.TESMADIL_PACKAGE, 'index.js')).href);
const nativeConverter = process.env.TESMADIL_CONVERT;

test('strings convert as the library converts them', () => {
  const cases = [
    ['traditional', {}, '国家的简体中文', '國家的簡體中文'],
    ['traditional', {}, '里面', '裏麵'],
    ['traditional', { annotate: true }, '国家', '国(國) 家'],
    ['simplified', {}, '國家乾隆', '国家干隆'],
    ['simplified', { annotate: true }, '國', '國(国) '],
    ['traditional', {}, '', ''],
    ['traditional', {}, 'Pellumo\r\n', 'Pellumo\r\n'],
    ['traditional', {}, '😀国\u0000x', '😀國\u0000x'],
    ['simplified', {}, '\ufeff國', '\ufeff国'],
  ];
  for (const [to, options, text, expected] of cases) {
    const convert = to === 'traditional' ? t.toTraditional : t.toSimplified;
    assert.equal(convert(text, options), expected, `${to} ${JSON.stringify(options)} ${text}`);
  }
});

test('bytes come back in their own encoding', () => {
  for (const encoding of ['utf-8', 'gbk', 'gb18030', 'utf-16le', 'utf-16be']) {
    const bytes = t.encode('国家的简体中文', encoding);
    const converted = t.toTraditional(bytes, { encoding });
    assert.ok(converted instanceof Uint8Array);
    assert.equal(t.decode(converted, encoding), '國家的簡體中文', encoding);
    assert.equal(t.decode(t.toTraditional(bytes, { encoding: 'auto' }), encoding), '國家的簡體中文', `auto ${encoding}`);
  }
  const big5 = t.encode('國家的繁體中文', 'big5');
  assert.equal(t.detectEncoding(big5).encoding, 'big5');
  assert.deepEqual([...t.toTraditional(big5, { encoding: 'big5' })], [...big5]);
});

test('errors name the byte at fault, what went wrong, and its line and column', () => {
  // [call, offset, message, kind, line, column]
  const cases = [
    [() => t.toTraditional(new Uint8Array([0x41, 0x42, 0xe5, 0x9b]), { encoding: 'utf-8' }), 2, /not valid UTF-8 at byte offset 2/, 'invalid', 1, 3],
    [() => t.toTraditional(new Uint8Array([0x41, 0x00, 0x00, 0xd8]), { encoding: 'utf-16le' }), 2, /not valid UTF-16LE/, 'invalid', 1, 2],
    [() => t.toSimplified(t.encode('國家國', 'big5'), { encoding: 'big5' }), 0, /U\+56FD \(国\) at byte offset 0 cannot be written in Big5/, 'unencodable', 1, 1],
    [() => t.toSimplified(t.encode('一\r\n二三禮', 'big5'), { encoding: 'big5' }), 8, /U\+793C \(礼\) at byte offset 8/, 'unencodable', 2, 3],
    [() => t.toTraditional(t.encode('国家', 'gbk'), { encoding: 'auto' }), 0, /unclear \(GBK or Big5\?\)\. Name its encoding/, 'unclear', 1, 1],
    [() => t.encode('😀', 'gbk'), 0, /U\+1F600 at byte offset 0 cannot be written in GBK/, 'unencodable', 1, 1],
    // The ninth character of the second line.
    [() => t.encode('第一行\n一二三四五六七八😀', 'gbk'), 34, /U\+1F600 at byte offset 34/, 'unencodable', 2, 9],
  ];
  for (const [call, offset, message, kind, line, column] of cases) {
    assert.throws(call, (error) => {
      assert.ok(error instanceof t.ConversionError);
      assert.match(error.message, message);
      assert.deepEqual([error.offset, error.kind, error.line, error.column], [offset, kind, line, column], error.message);
      return true;
    });
  }
  assert.throws(() => t.toTraditional('国', { encoding: 'gbk' }), TypeError);
  assert.throws(() => t.toTraditional(new Uint8Array(1), { encoding: 'latin1' }), TypeError);
  assert.throws(() => t.toTraditional(42), TypeError);
  // GBK is converted byte for byte, as the window's files are: no byte string is refused.
  assert.deepEqual([...t.toTraditional(new Uint8Array([0xff, 0x80, 0xb9, 0xfa]), { encoding: 'gbk' })], [0xff, 0x80, 0x87, 0xf8]);
  assert.throws(() => t.detectEncoding(t.encode('国家', 'gbk')), (error) => error.unclear === true && error.likely.join() === 'gbk,big5');
  // Valid in no encoding: no likely one, rather than the message's words as one.
  const none = new Uint8Array([0x80, 0xff, 0x00, 0xd8, 0x00, 0xdc, 0x00, 0xd8, 0xe5]);
  assert.throws(() => t.detectEncoding(none), (error) => error.unclear === true && Array.isArray(error.likely) && error.likely.length === 0);
});

test('texts that are not Chinese are refused, saying what they look like', () => {
  const iconvTo = (text, encoding) => new Uint8Array(spawnSync('iconv', ['-f', 'UTF-8', '-t', encoding], { input: text }).stdout);
  const cases = [
    ['Korean in EUC-KR', iconvTo('안녕하세요. 한국어 텍스트입니다. 이것은 시험입니다.'.repeat(20), 'EUC-KR'), 'foreign', 'euc-kr'],
    ['Russian in Windows-1251', iconvTo('Привет, это русский текст для проверки.'.repeat(20), 'CP1251'), 'foreign', '8-bit'],
    ['a program', new Uint8Array(readFileSync('/bin/ls')), 'not-text', 'binary'],
  ];
  for (const [what, bytes, kind, looksLike] of cases) {
    assert.throws(() => t.detectEncoding(bytes), (error) => {
      assert.ok(error instanceof t.ConversionError, what);
      assert.deepEqual([error.kind, error.looksLike, error.message.includes('\n')], [kind, looksLike, false], what);
      return true;
    });
  }
  // Russian in UTF-8 is UTF-8, and converts unchanged.
  const russian = 'Привет, это русский текст для проверки.'.repeat(20);
  assert.equal(t.detectEncoding(t.encode(russian, 'utf-8')).encoding, 'utf-8');
  assert.equal(t.toTraditional(russian), russian);
});

test('CommonJS: require() gives the calls after await ready(), and the same results', async () => {
  const required = createRequire(path.resolve(process.env.TESMADIL_PACKAGE, '..', '..', 'scratch.cjs'))('tesmadil');
  assert.throws(() => required.toTraditional('国'), /await ready\(\) first/);
  await required.ready();
  assert.equal(required.toTraditional('国家的简体中文'), t.toTraditional('国家的简体中文'));
  assert.equal(required.version, t.version);
  assert.throws(() => required.toSimplified(required.encode('國', 'big5'), { encoding: 'big5' }), required.ConversionError);
});

test('the lazy entry loads nothing until ready(), then gives the same results', async () => {
  // A module of its own, apart from the one 'tesmadil' imports (and has made ready).
  const lazy = await import(`${pathToFileURL(path.join(process.env.TESMADIL_PACKAGE, 'lazy.js')).href}?apart`);
  assert.equal(lazy.version, '');
  assert.throws(() => lazy.toSimplified('國'), /await ready\(\) first/);
  await lazy.ready();
  assert.equal(lazy.toSimplified('國家乾隆'), '国家干隆');
  assert.equal(lazy.version, '1.03');
});

// The word tables are data files of their own, read when words are first asked for a direction:
// a copy of the package with one direction's file missing or damaged converts by the table, and
// by words in the direction whose file is there, through either entry; what no file holds fails.
test('the word tables are read only when words are first asked, one direction at a time', () => {
  const calls = `[
    () => t.toTraditional('头发'), () => t.toTraditional('他的头发', { phrases: true }),
    () => t.toSimplified('頭髮', { phrases: true }), () => t.toSimplified('國家')]`;
  const program = (entry) => `(async () => {
    const t = ${entry === 'import' ? "await import('./index.js')" : "require('./index.cjs')"};
    await t.ready();
    const out = [];
    for (const call of ${calls}) { try { out.push(call()); } catch (error) { out.push('! ' + error.message); } }
    console.log(JSON.stringify(out));
  })();`;
  const cutShort = Buffer.concat([Buffer.from('TSMW'), Buffer.alloc(24, 0x7f)]);
  const cases = [
    ['import', 'words-simplified.bin', null, ['頭發', '他的頭髮', /ENOENT.*words-simplified\.bin/, '国家']],
    ['require', 'words-simplified.bin', null, ['頭發', '他的頭髮', /ENOENT.*words-simplified\.bin/, '国家']],
    ['import', 'words-traditional.bin', 'not tables', ['頭發', /This is not a file of word tables/, '头发', '国家']],
    ['require', 'words-traditional.bin', cutShort, ['頭發', /The word tables are cut short/, '头发', '国家']],
  ];
  for (const [entry, file, content, expected] of cases) {
    const copy = mkdtempSync(path.join(os.tmpdir(), 'tesmadil-words-'));
    try {
      cpSync(process.env.TESMADIL_PACKAGE, copy, { recursive: true, dereference: true });
      if (content === null) rmSync(path.join(copy, file));
      else writeFileSync(path.join(copy, file), content);
      const run = spawnSync(process.execPath, ['-e', program(entry)], { cwd: copy, encoding: 'utf8' });
      assert.equal(run.status, 0, run.stderr);
      const got = JSON.parse(run.stdout);
      expected.forEach((want, i) => {
        const what = `${entry}, ${file} ${content === null ? 'missing' : 'damaged'}: call ${i}`;
        if (want instanceof RegExp) assert.match(got[i], new RegExp(`^! .*${want.source}`), what);
        else assert.equal(got[i], want, what);
      });
    } finally {
      rmSync(copy, { recursive: true, force: true });
    }
  }
});

test('ready({ phrases: true }) loads the tables of one direction or both; no other direction is taken', async () => {
  await t.ready({ phrases: true });
  await t.ready({ phrases: true, to: 'simplified' });
  assert.equal(t.toSimplified('我瞭解乾隆', { phrases: true }), '我了解乾隆');
  assert.throws(() => t.ready({ phrases: true, to: 'klingon' }), TypeError);
});

test('the built-in table and the version', () => {
  const { simplified, traditional } = t.lists();
  assert.equal(simplified.length, 2553);
  assert.equal(traditional.length, 2553);
  assert.deepEqual([simplified[0], traditional[0]], ['万', '萬']);
  assert.equal(t.version, '1.03');
});

// A seeded text of table characters (both lists), other Han characters, ASCII, punctuation,
// line ends and characters beyond the BMP, of about `size` bytes in UTF-8.
function seededText(seed, size, { holdsIn = null } = {}) {
  let state = seed >>> 0;
  const next = () => ((state = (Math.imul(state, 1664525) + 1013904223) >>> 0) / 2 ** 32);
  const { simplified, traditional } = t.lists();
  const pick = (list) => list[Math.floor(next() * list.length)];
  const others = [...'的是了我不人在他有这个上们来到时大地为子中你说生国年着就那和要她出也得里后自以会'];
  const ascii = [...'abcdefgXYZ0123456789 ,.;()'];
  const punctuation = [...'，。、；：？！“”（）《》'];
  const pieces = [];
  let length = 0;
  while (length < size) {
    const r = next();
    const piece = r < 0.3 ? pick(simplified) : r < 0.55 ? pick(traditional) : r < 0.7 ? pick(others)
      : r < 0.85 ? pick(ascii) : r < 0.93 ? pick(punctuation) : r < 0.98 ? '\r\n' : '𠀀';
    pieces.push(piece);
    length += piece.length * 2;
  }
  const text = pieces.join('');
  if (!holdsIn) return text;
  // GBK and Big5 hold no characters beyond the BMP, and Big5 not every simplified one.
  const held = new Map();
  const holds = (c) => {
    if (!held.has(c)) { try { t.encode(c, holdsIn); held.set(c, true); } catch { held.set(c, false); } }
    return held.get(c);
  };
  return [...text].filter(holds).join('');
}

function native(args, input) {
  const run = spawnSync(nativeConverter, args, { input, maxBuffer: 1 << 30 });
  return { status: run.status, out: new Uint8Array(run.stdout), err: run.stderr.toString() };
}

test('the same bytes as the native converter, every direction, annotation and encoding', { skip: !nativeConverter }, () => {
  let seed = 2026;
  for (const encoding of ['utf-8', 'gbk', 'gb18030', 'utf-16le', 'utf-16be', 'big5']) {
    const text = seededText(seed++, 1 << 20, { holdsIn: encoding === 'big5' || encoding === 'gbk' ? encoding : null });
    const bytes = t.encode(text, encoding);
    for (const to of ['traditional', 'simplified']) {
      for (const annotate of [false, true]) {
        const args = ['-e', encoding, '-t', to, ...(annotate ? ['-a'] : [])];
        const expected = native(args, bytes);
        const label = `${encoding} ${to}${annotate ? ' annotated' : ''}`;
        let got;
        try {
          got = (to === 'traditional' ? t.toTraditional : t.toSimplified)(bytes, { encoding, annotate });
        } catch (error) {
          assert.notEqual(expected.status, 0, `${label}: wasm failed (${error.message}), native did not`);
          const offset = /byte offset (\d+)/.exec(expected.err);
          assert.ok(offset && Number(offset[1]) === error.offset, `${label}: ${error.message} / ${expected.err}`);
          continue;
        }
        assert.equal(expected.status, 0, `${label}: native failed: ${expected.err}`);
        assert.equal(Buffer.compare(Buffer.from(got), Buffer.from(expected.out)), 0, `${label}: the bytes differ`);
      }
    }
  }
});

test('a large text in pieces, as the page\'s worker converts it, gives the whole-text result', { skip: !nativeConverter }, async () => {
  const { loadEngine } = await import(pathToFileURL(path.join(process.env.TESMADIL_PACKAGE, 'engine.js')).href);
  const { readFile } = await import('node:fs/promises');
  const engine = await loadEngine(await readFile(path.join(process.env.TESMADIL_PACKAGE, 'tesmadil.wasm')));
  const bytes = t.encode(seededText(7, 3 << 20), 'gb18030');
  for (const [to, annotate] of [['traditional', false], ['simplified', true]]) {
    const fractions = [];
    const pieces = engine.convertLarge(bytes, to, { encoding: 'gb18030', annotate }, (f) => fractions.push(f));
    const whole = native(['-e', 'gb18030', '-t', to, ...(annotate ? ['-a'] : [])], bytes).out;
    assert.equal(Buffer.compare(Buffer.concat(pieces), Buffer.from(whole)), 0, `${to} ${annotate}`);
    assert.ok(fractions.length >= 4 && fractions.at(-1) === 1 && fractions.every((f, i) => i === 0 || f > fractions[i - 1]));
  }
});

test('by words: the same as the converter\'s --phrases; the table\'s rule stays the default', { skip: !nativeConverter }, () => {
  // [to, options, text, expected]: the converter gives the same with the same choices.
  const cases = [
    ['traditional', {}, '因此系统需要重新制作，他的头发', '因此係統需要重新製作，他的頭發'],
    ['traditional', { phrases: true }, '因此系统需要重新制作，他的头发', '因此系統需要重新製作，他的頭髮'],
    ['traditional', { phrases: true, region: 'tw' }, '因为里面', '因為裡面'],
    ['traditional', { phrases: true, region: 'hk' }, '因为里面', '因為裏面'],
    ['simplified', { phrases: true }, '我瞭解乾隆', '我了解乾隆'],
    ['simplified', { phrases: true, region: 'tw' }, '因為裡面', '因为里面'],
    ['traditional', { phrases: true, region: 'tw', regionWords: true }, '软件的鼠标和打印机', '軟體的滑鼠和印表機'],
    ['traditional', { phrases: true, region: 'tw' }, '软件的鼠标和打印机', '軟件的鼠標和打印機'],
    ['traditional', { phrases: true, region: 'hk', regionWords: true }, '甲胄与软件', '甲胄與軟件'],
    ['simplified', { phrases: true, region: 'tw', regionWords: true }, '軟體的滑鼠和印表機', '软件的鼠标和打印机'],
    ['traditional', { phrases: true, annotate: true }, '头发国家', '头(頭) 发(髮) 国(國) 家'],
    ['traditional', { phrases: true, words: [['软件', '軟體']] }, '软件的头发', '軟體的頭髮'],
    ['simplified', { phrases: true, words: [['软件', '軟體']] }, '軟體的頭髮', '软件的头发'],
    ['traditional', { phrases: true }, '\ufeff头发\r\n😀发', '\ufeff頭髮\r\n😀發'],
    ['traditional', { phrases: true }, '', ''],
  ];
  for (const [to, options, text, expected] of cases) {
    const label = `${to} ${JSON.stringify(options)} ${text}`;
    assert.equal(t.convert(text, { to, ...options }), expected, label);
    assert.equal((to === 'traditional' ? t.toTraditional : t.toSimplified)(text, options), expected, label);
    const args = ['-e', 'utf-8', '-t', to, ...(options.phrases ? ['--phrases'] : []), ...(options.annotate ? ['-a'] : []),
      ...(options.region ? [`--region=${options.region}`] : []), ...(options.regionWords ? ['--region-words'] : [])];
    if (options.words) {
      const file = path.join(path.dirname(process.env.TESMADIL_PACKAGE), 'words.txt');
      writeFileSync(file, options.words.map(([s, w]) => `${s}\t${w}\n`).join(''));
      args.push(`--words=${file}`);
    }
    assert.equal(Buffer.from(native(args, Buffer.from(text)).out).toString(), expected, `native ${label}`);
  }
  // Bytes in their encoding, found or named.
  for (const encoding of ['gbk', 'big5', 'utf-16le', 'auto']) {
    const bytes = t.encode('系统的头发，里面。'.repeat(10), encoding === 'auto' ? 'gb18030' : encoding === 'big5' ? 'utf-8' : encoding);
    if (encoding === 'big5') continue;
    const got = t.toTraditional(bytes, { phrases: true, encoding });
    assert.equal(t.decode(got, encoding === 'auto' ? 'gb18030' : encoding), '系統的頭髮，裏面。'.repeat(10), encoding);
  }
  // What cannot be taken is refused before anything is converted.
  for (const [options, message] of [
    [{ region: 'tw' }, /go with phrases/],
    [{ region: 'tw', regionWords: true }, /go with phrases/],
    [{ phrases: true, regionWords: true }, /goes with a region/],
    [{ words: [['软件', '軟體']] }, /go with phrases/],
    [{ phrases: true, region: 'cn' }, /region/],
    [{ phrases: true, words: [['软件']] }, /words\[0\]/],
    [{ phrases: true, words: [['software', '軟體']] }, /software|Han/],
    [{ phrases: true, words: 'x' }, /pairs/],
  ]) {
    assert.throws(() => t.toTraditional('软件', options), (error) => error instanceof TypeError && message.test(error.message), JSON.stringify(options));
  }
  // A refused list leaves none behind; a later list is taken afresh.
  assert.equal(t.toTraditional('软件', { phrases: true }), '軟件');
  assert.equal(t.toTraditional('软件', { phrases: true, words: [['软件', '軟體']] }), '軟體');
});

test('by words, a seeded text: the converter\'s bytes, and its --report-uncertain characters', { skip: !nativeConverter }, () => {
  let seed = 30;
  for (const [to, options] of [['traditional', {}], ['traditional', { region: 'tw', annotate: true }], ['simplified', { region: 'hk' }],
    ['traditional', { region: 'tw', regionWords: true }], ['simplified', { region: 'tw', regionWords: true, annotate: true }]]) {
    const text = seededText(seed++, 256 << 10);
    const args = ['-e', 'utf-8', '-t', to, '--phrases', '--report-uncertain', ...(options.annotate ? ['-a'] : []),
      ...(options.region ? [`--region=${options.region}`] : []), ...(options.regionWords ? ['--region-words'] : [])];
    const expected = native(args, Buffer.from(text));
    const label = `${to} ${JSON.stringify(options)}`;
    const got = t.convert(text, { to, phrases: true, ...options });
    assert.equal(got, Buffer.from(expected.out).toString(), `${label}: the text differs`);
    // "-:3:14: 发 -> 發 (also 髮)"
    const reported = expected.err.split('\n').filter((line) => line).map((line) => {
      const [, l, c, character, chosen, others] = /^-:(\d+):(\d+): (\S+) -> (\S+) \(also (.*)\)$/.exec(line);
      return { line: Number(l), column: Number(c), character, chosen, others: others.split(' ') };
    });
    const found = t.uncertain(text, { to, ...options });
    assert.ok(reported.length > 100, `${label}: only ${reported.length} reported`);
    assert.deepEqual(found.map(({ line, column, character, chosen, others }) => ({ line, column, character, chosen, others })), reported, label);
    for (const u of found) {
      assert.equal(String.fromCodePoint(text.codePointAt(u.offset)), u.character, `${label}: offset ${u.offset}`);
      const written = to === 'traditional' ? t.toTraditional(u.character, { phrases: true, ...options }) : t.toSimplified(u.character, { phrases: true, ...options });
      assert.equal(got.slice(u.resultOffset, u.resultOffset + written.length), written, `${label}: result offset ${u.resultOffset}`);
    }
  }
});

test('by words, a large text in pieces as the page\'s worker converts it gives the whole-text result', { skip: !nativeConverter }, async () => {
  const { loadEngine } = await import(pathToFileURL(path.join(process.env.TESMADIL_PACKAGE, 'engine.js')).href);
  const { readFile } = await import('node:fs/promises');
  const engine = await loadEngine(await readFile(path.join(process.env.TESMADIL_PACKAGE, 'tesmadil.wasm')));
  // As the page gives its worker the tables, the first time words are asked.
  assert.throws(() => engine.convert('头发', 'traditional', { phrases: true }), /await ready\(\{ phrases: true \}\)/);
  engine.supplyWords('traditional', await readFile(path.join(process.env.TESMADIL_PACKAGE, 'words-traditional.bin')));
  const bytes = t.encode(seededText(8, 3 << 20), 'gb18030');
  const fractions = [];
  const pieces = engine.convertLarge(bytes, 'traditional', { encoding: 'gb18030', phrases: true, region: 'tw' }, (f) => fractions.push(f));
  const whole = native(['-e', 'gb18030', '--phrases', '--region=tw'], bytes).out;
  assert.equal(Buffer.compare(Buffer.concat(pieces), Buffer.from(whole)), 0);
  assert.ok(fractions.length >= 3 && fractions.at(-1) === 1);
});

test('encodings by every name the converter and Python take for them, and no other', () => {
  // [name, the encoding it is]
  const cases = [['u8', 'utf-8'], ['UTF_8', 'utf-8'], ['utf8', 'utf-8'], ['cp65001', 'utf-8'], ['ms936', 'gbk'], ['936', 'gbk'],
    ['CP936', 'gbk'], ['GB2312', 'gbk'], ['gb18030', 'gb18030'], ['utf_16_le', 'utf-16le'], ['UTF-16BE', 'utf-16be'], ['ms950', 'big5']];
  for (const [name, encoding] of cases) {
    const text = encoding === 'big5' ? '國家乾隆' : '国家乾隆';
    assert.equal(t.decode(t.toTraditional(t.encode(text, encoding), { encoding: name }), encoding), '國家乾隆', name);
  }
  // "utf-16" goes by the byte-order mark, little-endian without one.
  const be = new Uint8Array([0xfe, 0xff, ...t.encode('国家', 'utf-16be')]);
  assert.equal(t.decode(t.toTraditional(be, { encoding: 'utf-16' }), 'utf-16be'), '國家');
  // A string may name UTF-8 by any of its names; nothing else.
  assert.equal(t.toTraditional('国家', { encoding: 'U8' }), '國家');
  for (const name of ['latin1', 'klingon', 'big5hkscs', 'utf-32', '']) {
    assert.throws(() => t.toTraditional(new Uint8Array([0x41]), { encoding: name }), TypeError, name);
  }
  assert.throws(() => t.toTraditional('国家', { encoding: 'utf-16' }), /A string is converted as Unicode text/);
  assert.throws(() => t.toTraditional(new Uint8Array(1), { encoding: 'big5hkscs' }), /not supported/);
});
