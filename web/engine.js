// The Tesmadil engine (tesmadil.wasm) for JavaScript: loads the module and wraps its calls.
// The same file serves the npm package (an ES module, and the CommonJS and <script> builds made
// from it), the page and its worker (classic scripts: the builds drop the last line, the export).
// Encodings go to the module by name; the module knows the names and the rules for them, and
// the rules of files and the table's captions, which the page takes from here.

const FAILURES = ['', 'invalid', 'unencodable', 'unclear', 'other', 'not-text', 'name', 'foreign', 'string', 'words'];
// A text this long or longer is converted in pieces of this size by convertLarge().
const PIECE = 1 << 20;

/** A text not valid in its encoding, or whose result the encoding cannot hold. */
class ConversionError extends Error {
  constructor(message, offset, details = {}) {
    super(message);
    this.name = 'ConversionError';
    /** The byte of the input at fault (0 for an encoding that cannot be told). */
    this.offset = offset;
    /** 'invalid', 'unencodable', 'unclear', 'not-text' or 'other'. */
    this.kind = details.kind || 'other';
    /** Where the byte at fault stands, from 1, in characters; 0 where not known. */
    this.line = details.line || 0;
    this.column = details.column || 0;
    const code = /U\+([0-9A-F]{4,6})/.exec(message);
    /** For 'unencodable': the character that cannot be written. */
    if (code) this.codePoint = parseInt(code[1], 16);
  }
}

function targetNumber(to) {
  if (to === undefined || to === 'traditional') return 0;
  if (to === 'simplified') return 1;
  throw new TypeError(`Unknown target ${JSON.stringify(to)}; use "traditional" or "simplified"`);
}

// The user's words, [[simplified, traditional], ...], as the lines the module reads.
function wordLines(words) {
  if (words === undefined || words === null) return '';
  if (!Array.isArray(words)) throw new TypeError('words must be a list of [simplified, traditional] pairs');
  return words.map((pair, i) => {
    if (!Array.isArray(pair) || pair.length !== 2 || !pair.every((w) => typeof w === 'string' && w !== '' && !/^#|[\t\r\n]/.test(w)))
      throw new TypeError(`words[${i}] is not a pair of words [simplified, traditional]`);
    return `${pair[0]}\t${pair[1]}\n`;
  }).join('');
}

function asBytes(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  return null;
}

/**
 * The engine from the module's bytes or a compiled WebAssembly.Module.
 * @returns {Promise<Engine>}
 */
async function loadEngine(source, wordsNow) {
  const module = source instanceof WebAssembly.Module ? source : await WebAssembly.compile(source);
  const instance = await WebAssembly.instantiate(module, {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`tesmadil.wasm exited with ${code}`); } },
  });
  return new Engine(instance.exports, wordsNow);
}

// The word tables' data file of each direction, loaded when words are first asked.
const WORDS_FILES = { traditional: 'words-traditional.bin', simplified: 'words-simplified.bin' };

class Engine {
  // wordsNow(to): a direction's word tables' bytes at once where they can be read so (from the
  // disk in node), or undefined; else they must be given (supplyWords) before words are asked.
  constructor(wasm, wordsNow = () => undefined) {
    this.wasm = wasm;
    this.wordsNow = wordsNow;
    wasm._initialize();
    this.encoder = new TextEncoder();
    // A mark at the start of a text is a character of it, kept as the library keeps it.
    this.decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    // The user's words the module has, as wordLines() writes them.
    this.userWords = '';
    this.buffer = null;
    this.refresh();
  }

  refresh() {
    // The memory's views are replaced whenever it grows.
    if (this.buffer !== this.wasm.memory.buffer) {
      this.buffer = this.wasm.memory.buffer;
      this.bytes = new Uint8Array(this.buffer);
      this.words = new Uint32Array(this.buffer);
      this.doubles = new Float64Array(this.buffer);
    }
  }

  // Writes an encoding's name into the module's name slot; the module parses it.
  setName(slot, encoding) {
    const name = encoding === undefined ? 'utf-8' : String(encoding);
    const at = this.wasm.tw_name(slot);
    this.refresh();
    const written = this.encoder.encodeInto(name.slice(0, 31), this.bytes.subarray(at, at + 31)).written;
    this.bytes[at + written] = 0;
  }

  // The fields of the last call's result.
  fields(pointer) {
    this.refresh();
    const w = pointer >> 2, d = pointer >> 3;
    return {
      data: this.words[w], size: this.words[w + 1], kind: this.words[w + 2], flags: this.words[w + 3],
      offset: this.doubles[d + 3], line: this.doubles[d + 4], column: this.doubles[d + 5],
    };
  }

  // The result of the last call: its bytes (a view into the module's memory, valid until the
  // next call) or a thrown ConversionError.
  result(pointer) {
    const r = this.fields(pointer);
    const bytes = this.bytes.subarray(r.data, r.data + r.size);
    // A name the module does not take, a string given with another encoding than UTF-8, or the
    // user's words or a region that cannot be taken.
    if (r.kind === 6 || r.kind === 8 || r.kind === 9) throw new TypeError(this.decoder.decode(bytes));
    if (r.kind !== 0) {
      // After an unclear encoding's message: what a text not Chinese looks like, then the
      // likely encodings, one a line.
      const [message, ...after] = this.decoder.decode(bytes).split('\n');
      const error = new ConversionError(message, Math.max(0, r.offset),
        { kind: FAILURES[r.kind], line: r.line, column: r.column });
      if (r.kind === 3 || r.kind === 5 || r.kind === 7) {
        if (r.kind !== 3) error.looksLike = after.shift();
        error.unclear = true;
        error.likely = after;
      }
      throw error;
    }
    return bytes;
  }

  // Copies bytes into the input buffer; returns their length.
  putBytes(bytes) {
    const at = this.wasm.tw_input(bytes.length);
    this.refresh();
    this.bytes.set(bytes, at);
    return bytes.length;
  }

  // Writes a string as UTF-8 into the input buffer; returns its length in bytes.
  putText(text) {
    const at = this.wasm.tw_input(text.length * 3);
    this.refresh();
    return this.encoder.encodeInto(text, this.bytes.subarray(at, at + text.length * 3)).written;
  }

  /**
   * A text converted. A string comes back a string; bytes (in options.encoding, default
   * UTF-8; 'auto' finds it from the text) come back as bytes in the same encoding. By the
   * table's rule, unless options.phrases asks for words (with options.region, options.regionWords and
   * options.words).
   */
  convert(input, to, options = {}) {
    const target = targetNumber(to);
    const annotate = options.annotate ? 1 : 0;
    const call = this.byWords(options, target) ? this.wasm.tw_convert_words : this.wasm.tw_convert;
    const bytes = asBytes(input);
    if (bytes === null) {
      if (typeof input !== 'string') throw new TypeError('The text must be a string or a Uint8Array');
      const size = this.putText(input);
      this.setName(0, options.encoding);
      return this.decoder.decode(this.result(call(size, target, annotate, 1)));
    }
    const size = this.putBytes(bytes);
    this.setName(0, options.encoding);
    return this.result(call(size, target, annotate, 0)).slice();
  }

  /** Whether the word tables of a direction ('traditional' or 'simplified') are loaded. */
  hasWords(to) {
    return this.wasm.tw_words_loaded(targetNumber(to)) === 1;
  }

  /** Gives the module a direction's word tables (the bytes of its data file); once is enough. */
  supplyWords(to, bytes) {
    const target = targetNumber(to);
    if (this.wasm.tw_words_loaded(target) === 1) return;
    const data = asBytes(bytes);
    // The module keeps the tables where they are put, for good.
    const at = this.wasm.malloc(data.length);
    if (!at) throw new Error('tesmadil: no memory for the word tables');
    this.refresh();
    this.bytes.set(data, at);
    try {
      this.result(this.wasm.tw_words_tables(target, at, data.length));
    } catch (error) {
      this.wasm.free(at);
      throw error;
    }
  }

  // The word tables of the direction, read now where they can be, else a clear error.
  needWords(target) {
    if (this.wasm.tw_words_loaded(target) === 1) return;
    const to = target === 0 ? 'traditional' : 'simplified';
    const bytes = this.wordsNow(to);
    if (bytes === undefined)
      throw new Error(`tesmadil: the word tables (to ${to}) are not loaded yet; await ready({ phrases: true }) first`);
    this.supplyWords(to, bytes);
  }

  // Whether the options ask for words; if so, the direction's tables are made sure of, the
  // region goes to the module (name slot 2) and the user's words too, when they are not those
  // it has.
  byWords({ phrases = false, region, regionWords = false, words } = {}, target = 0) {
    if (!phrases) {
      if (region !== undefined || words !== undefined || regionWords)
        throw new TypeError('The options region, regionWords and words go with phrases: true');
      return false;
    }
    this.needWords(target);
    const noRegion = region === undefined || region === null || region === '';
    if (regionWords && noRegion) throw new TypeError('The option regionWords goes with a region');
    this.setName(2, noRegion ? '' : String(region));
    this.wasm.tw_region_words(regionWords ? 1 : 0);
    const lines = wordLines(words);
    if (lines !== this.userWords) {
      this.userWords = '';
      try {
        this.result(this.wasm.tw_words_set(this.putText(lines)));
      } catch (error) {
        // The module names the line of the list it was given: the pair, as the caller counts.
        const line = /^Line (\d+) of the word list (.*)$/.exec(error.message);
        throw line ? new TypeError(`words[${line[1] - 1}] ${line[2]}`) : error;
      }
      this.userWords = lines;
    }
    return true;
  }

  /**
   * The characters of several forms that no word decided when the text is converted by words
   * (options as convert's, phrases implied): [{ offset, line, column, character, chosen, others,
   * resultOffset, resultLine, resultColumn }], offsets as a string's indexes, of the text and of
   * the result, lines and columns from 1 in characters. Bytes are read in options.encoding, and
   * only their first `options.most` characters looked at.
   */
  uncertain(input, to, options = {}) {
    const target = targetNumber(to);
    this.byWords({ ...options, phrases: true }, target);
    const bytes = asBytes(input);
    let size;
    if (bytes === null) {
      if (typeof input !== 'string') throw new TypeError('The text must be a string or a Uint8Array');
      size = this.putText(input);
      this.setName(0, 'utf-8');
    } else {
      size = this.putBytes(bytes);
      this.setName(0, options.encoding);
    }
    const lines = this.decoder.decode(this.result(this.wasm.tw_uncertain(size, target, options.annotate ? 1 : 0, options.most ?? Infinity)));
    return lines.split('\n').slice(0, -1).map((line) => {
      const [offset, l, c, resultOffset, resultLine, resultColumn, character, chosen, others] = line.split('\t');
      return {
        offset: Number(offset), line: Number(l), column: Number(c), character, chosen,
        others: others.split(' '), resultOffset: Number(resultOffset),
        resultLine: Number(resultLine), resultColumn: Number(resultColumn),
      };
    });
  }

  toTraditional(input, options) { return this.convert(input, 'traditional', options); }
  toSimplified(input, options) { return this.convert(input, 'simplified', options); }

  /**
   * The bytes read in one encoding and written in another, character for character. As a file
   * is saved: `mark` true writes a byte-order mark first, false none, and both drop one read at
   * the start (undefined keeps it as a character); `lines` writes every line break as CR LF, and
   * then UTF-16 always gets its mark.
   */
  transcode(input, from, to, { mark, lines = false } = {}) {
    const bytes = typeof input === 'string' ? this.encoder.encode(input) : asBytes(input);
    const size = this.putBytes(bytes);
    this.setName(0, from);
    this.setName(1, to);
    return this.result(this.wasm.tw_transcode(size, mark === undefined ? 0 : mark ? 1 : 2, lines ? 1 : 0)).slice();
  }

  /**
   * A text saved as the window saves it: the bytes (or a string) in `from`, written in `to`.
   * `opened` is the file the text came from ({ encoding, marked, lineFeeds }, or null for a typed
   * text): a byte-order mark as that file had one in the same encoding (always in UTF-16), and
   * LF alone between the lines as it had them (but in GBK). `typed`: the text is a box's, with
   * LF between its lines, which goes out with CR LF unless the file had LF alone; else the
   * bytes' own line breaks are kept.
   */
  save(input, from, to, { opened = null, typed = false } = {}) {
    const bytes = typeof input === 'string' ? this.encoder.encode(input) : asBytes(input);
    const size = this.putBytes(bytes);
    this.setName(0, from);
    this.setName(1, to);
    this.setName(2, opened ? opened.encoding : '');
    const flags = opened ? (opened.marked ? 1 : 0) | (opened.lineFeeds ? 2 : 0) : 0;
    return this.result(this.wasm.tw_save(size, flags, typed ? 1 : 0)).slice();
  }

  /** The name a converted file is offered under (name null: a typed text's). */
  fileName(name, to) {
    const size = name ? this.putText(name) : 0;
    return this.decoder.decode(this.result(this.wasm.tw_file_name(size, targetNumber(to))));
  }

  /** The name a person knows an encoding by: 'UTF-8', 'GBK', 'Big5', ... */
  encodingLabel(encoding) {
    this.setName(0, encoding);
    return this.decoder.decode(this.result(this.wasm.tw_encoding_label()));
  }

  /** Bytes in an encoding as a string; a byte-order mark is dropped. */
  decode(bytes, encoding) {
    return this.decoder.decode(this.transcode(bytes, encoding, 'utf-8', { mark: false }));
  }

  /**
   * Bytes as a person reads them: the first `most` characters as a string (no mark, LF between
   * lines, bytes that are no character as U+FFFD), and how many characters there are in all.
   */
  display(bytes, encoding, most = Infinity) {
    const size = this.putBytes(asBytes(bytes));
    this.setName(0, encoding);
    const pointer = this.wasm.tw_display(size, most);
    const text = this.decoder.decode(this.result(pointer));
    return { text, length: this.fields(pointer).offset };
  }

  /** Where byte `offset` of the bytes stands: { line, column }, from 1, in characters. */
  place(bytes, encoding, offset) {
    const size = this.putBytes(asBytes(bytes));
    this.setName(0, encoding);
    const r = this.fields(this.wasm.tw_place(size, offset));
    return { line: r.line, column: r.column };
  }

  /**
   * The encoding of bytes, found as the converter finds it: { encoding, marked }. Throws a
   * ConversionError (offset 0) when it cannot be told, with `likely` naming the candidates
   * (none for a text valid in no encoding); a text plainly not Chinese is refused with kind
   * 'foreign' (or 'not-text' for binary data) and `looksLike` ('euc-kr', '8-bit', ...).
   */
  detectEncoding(input) {
    const size = this.putBytes(asBytes(input));
    const pointer = this.wasm.tw_detect(size);
    const encoding = this.decoder.decode(this.result(pointer));
    return { encoding, marked: this.fields(pointer).flags === 1 };
  }

  /**
   * Bytes as a file is opened: { encoding, marked, lineFeeds, unclear, strayBytes }, the
   * encoding found from the text, or GBK byte for byte where it cannot be told (`unclear` then
   * says why); `strayBytes`: taken as GBK with bytes that are no GBK character.
   * Throws a ConversionError for bytes that are no text, or not valid in their plain encoding.
   */
  open(input) {
    const size = this.putBytes(asBytes(input));
    const pointer = this.wasm.tw_open(size);
    const r = this.fields(pointer);
    const [encoding, unclear] = this.decoder.decode(this.result(pointer)).split('\n');
    return {
      encoding, marked: (r.flags & 1) !== 0, lineFeeds: (r.flags & 2) !== 0, unclear: unclear || null,
      strayBytes: (r.flags & 8) !== 0,
    };
  }

  /**
   * A large text converted in pieces, calling progress(fraction) between them; returns the
   * converted bytes as a list of pieces, in the input's encoding.
   */
  convertLarge(input, to, options = {}, progress = () => {}) {
    const bytes = asBytes(input);
    const target = targetNumber(to);
    if (this.byWords(options, target)) return this.convertLargeByWords(bytes, target, options, progress);
    this.setName(0, options.encoding);
    const stream = this.wasm.tw_stream_new(target, options.annotate ? 1 : 0);
    if (!stream) this.result(this.wasm.tw_convert(0, target, 0, 0));
    let failure;
    try {
      const count = Math.max(1, Math.ceil(bytes.length / PIECE));
      const piece = (i) => bytes.subarray(i * PIECE, Math.min(bytes.length, (i + 1) * PIECE));
      // Which entries apply depends on the whole text: every piece is read twice.
      for (let i = 0; i < count; i++) {
        this.result(this.wasm.tw_stream_scan(stream, this.putBytes(piece(i)), i === count - 1 ? 1 : 0));
        progress((i + 1) / (2 * count));
      }
      const out = [];
      for (let i = 0; i < count; i++) {
        out.push(this.result(this.wasm.tw_stream_convert(stream, this.putBytes(piece(i)), i === count - 1 ? 1 : 0)).slice());
        progress((count + i + 1) / (2 * count));
      }
      return out;
    } catch (error) {
      failure = error;
    } finally {
      if (stream) this.wasm.tw_stream_free(stream);
    }
    // The place of the byte at fault, in the whole text.
    if (failure instanceof ConversionError && !failure.line && failure.kind !== 'unclear')
      Object.assign(failure, this.place(bytes, options.encoding, failure.offset));
    throw failure;
  }

  // By words, in one reading: each piece converted as it comes.
  convertLargeByWords(bytes, target, options, progress) {
    this.setName(0, options.encoding);
    this.setName(1, options.encoding);
    const stream = this.wasm.tw_words_new(target, options.annotate ? 1 : 0);
    if (!stream) this.result(this.wasm.tw_convert_words(0, target, 0, 0));
    let failure;
    try {
      const count = Math.max(1, Math.ceil(bytes.length / PIECE));
      const out = [];
      for (let i = 0; i < count; i++) {
        const piece = bytes.subarray(i * PIECE, Math.min(bytes.length, (i + 1) * PIECE));
        out.push(this.result(this.wasm.tw_words_convert(stream, this.putBytes(piece), i === count - 1 ? 1 : 0)).slice());
        progress((i + 1) / count);
      }
      return out;
    } catch (error) {
      failure = error;
    } finally {
      if (stream) this.wasm.tw_words_free(stream);
    }
    if (failure instanceof ConversionError && !failure.line)
      Object.assign(failure, this.place(bytes, options.encoding, failure.offset));
    throw failure;
  }

  /** The built-in table's two lists, entry i of each a pair. */
  lists() {
    const list = (which) => this.decoder.decode(this.result(this.wasm.tw_dictionary(which))).split('\n').slice(0, -1);
    return { simplified: list(0), traditional: list(1) };
  }

  /** What the window says of the table: { size, simplified, traditional, status }. */
  captions() {
    const [size, simplified, traditional, status] = this.decoder.decode(this.result(this.wasm.tw_dictionary(2))).split('\n');
    return { size, simplified, traditional, status };
  }

  version() { return this.decoder.decode(this.result(this.wasm.tw_version())); }

  /** The window's version panel: "当前版本：V1.03 20061225". */
  versionPanel() { return this.decoder.decode(this.result(this.wasm.tw_version_panel())); }
}

/**
 * The package's calls on an engine loaded on first ready(): `load()` gives the module's bytes
 * (or a WebAssembly.Module); ready(source) may give them instead. Each call before ready()
 * has settled throws. The word tables come from `words`: { now(to) } gives a direction's bytes
 * at once or undefined, { load(to) } a promise of them, which ready({ phrases: true, to })
 * awaits (both directions without `to`).
 */
function makeApi(load, words = {}) {
  let engine = null, loading = null;
  const wordsLoading = {};
  const loaded = () => {
    if (engine === null) throw new Error('tesmadil: the engine is not loaded yet; await ready() first');
    return engine;
  };
  const isSource = (value) => value instanceof WebAssembly.Module || value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  const loadWords = (to) => {
    wordsLoading[to] ??= (async () => {
      if (engine.hasWords(to)) return;
      const bytes = words.now?.(to) ?? await words.load?.(to);
      if (bytes === undefined) throw new Error(`tesmadil: no word tables (to ${to}) here`);
      engine.supplyWords(to, bytes);
    })().catch((error) => { delete wordsLoading[to]; throw error; });
    return wordsLoading[to];
  };
  return {
    ready(argument) {
      const source = isSource(argument) ? argument : undefined;
      const options = source === undefined && argument !== undefined && argument !== null ? argument : {};
      loading ??= (async () => { engine = await loadEngine(source ?? await load(), (to) => words.now?.(to)); })();
      if (!options.phrases) return loading;
      if (options.to !== undefined) targetNumber(options.to);
      const directions = options.to === undefined ? ['traditional', 'simplified'] : [options.to];
      return loading.then(() => Promise.all(directions.map(loadWords))).then(() => {});
    },
    ConversionError,
    toTraditional: (text, options) => loaded().convert(text, 'traditional', options),
    toSimplified: (text, options) => loaded().convert(text, 'simplified', options),
    convert: (text, options = {}) => loaded().convert(text, options.to, options),
    uncertain: (text, options = {}) => {
      if (typeof text !== 'string') throw new TypeError('uncertain() takes a string');
      return loaded().uncertain(text, options.to, options)
        .map(({ offset, line, column, character, chosen, others, resultOffset }) =>
          ({ offset, line, column, character, chosen, others, resultOffset }));
    },
    detectEncoding: (bytes) => loaded().detectEncoding(bytes),
    decode: (bytes, encoding) => loaded().decode(bytes, encoding),
    encode: (text, encoding) => loaded().transcode(text, 'utf-8', encoding),
    lists: () => loaded().lists(),
    convertDocument: (root, options) => convertDocument(loaded(), root, options),
    get version() { return loaded().version(); },
  };
}

// The language tag of a text made traditional or simplified: zh-CN ↔ zh-TW, zh-Hans ↔ zh-Hant;
// a tag that is not Chinese is left as it is.
function convertedLang(lang, to) {
  const parts = lang.split('-');
  if (parts[0].toLowerCase() !== 'zh') return lang;
  const traditional = to === 'traditional';
  const regions = traditional ? { cn: 'TW', sg: 'TW' } : { tw: 'CN', hk: 'CN', mo: 'CN' };
  const script = traditional ? 'Hant' : 'Hans';
  let hasScript = false;
  const out = parts.map((part, i) => {
    if (i === 0) return part;
    if (/^(hans|hant)$/i.test(part)) { hasScript = true; return script; }
    return regions[part.toLowerCase()] || part;
  });
  if (!hasScript && out.length === 1) out.push(script);
  return out.join('-');
}

/**
 * A page's HTML converted in place: the text under `root` (an element or a document), the
 * attributes title, alt and placeholder, the document's title and every lang attribute.
 * Script, style, textarea, what is marked translate="no" and what is in another language than
 * Chinese (by its lang) are left alone; options as convert's (annotate, phrases, region,
 * words). Returns { restore() }, which puts back what was there.
 */
function convertDocument(engine, root, { to = 'traditional', ...options } = {}) {
  const doc = root.nodeType === 9 ? root : root.ownerDocument;
  const top = root.nodeType === 9 ? root.documentElement : root;
  const undo = [];
  const convert = (text) => engine.convert(text, to, options);
  const skip = (element) => /^(SCRIPT|STYLE|TEXTAREA|NOSCRIPT)$/.test(element.tagName) ||
    element.getAttribute('translate') === 'no' || /^(?!zh\b)[a-z]/i.test(element.getAttribute('lang') || 'zh');
  const visit = (element) => {
    if (skip(element)) return;
    for (const name of ['title', 'alt', 'placeholder', 'lang']) {
      const old = element.getAttribute(name);
      if (old === null || old === '') continue;
      const now = name === 'lang' ? convertedLang(old, to) : convert(old);
      if (now !== old) {
        element.setAttribute(name, now);
        undo.push(() => element.setAttribute(name, old));
      }
    }
    for (let node = element.firstChild; node; node = node.nextSibling) {
      if (node.nodeType === 1) visit(node);
      else if (node.nodeType === 3 && /[^\x00-\x7f]/.test(node.nodeValue)) {
        const old = node.nodeValue, now = convert(old);
        if (now !== old) {
          node.nodeValue = now;
          undo.push(() => { node.nodeValue = old; });
        }
      }
    }
  };
  visit(top);
  if (root.nodeType === 9 && doc.title) {
    const old = doc.title, now = convert(old);
    if (now !== old) { doc.title = now; undo.push(() => { doc.title = old; }); }
  }
  return { restore() { while (undo.length) undo.pop()(); } };
}

export { loadEngine, makeApi, Engine, ConversionError, WORDS_FILES };
