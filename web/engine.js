// The Tesmadil engine (tesmadil.wasm) for JavaScript: loads the module and wraps its calls.
// The same file serves the npm package (an ES module), the page and its worker (classic
// scripts: the page's build drops the last line, the export).

const ENCODINGS = ['utf-8', 'gbk', 'gb18030', 'utf-16le', 'utf-16be', 'big5', 'auto'];
const ENCODING_ALIASES = {
  utf8: 'utf-8', 'utf-8': 'utf-8', gbk: 'gbk', cp936: 'gbk', gb18030: 'gb18030',
  'utf-16le': 'utf-16le', utf16le: 'utf-16le', 'utf-16be': 'utf-16be', utf16be: 'utf-16be',
  big5: 'big5', cp950: 'big5', auto: 'auto',
};
// A text this long or longer is converted in pieces of this size by convertLarge().
const PIECE = 1 << 20;

/** A text not valid in its encoding, or whose result the encoding cannot hold. */
class ConversionError extends Error {
  constructor(message, offset) {
    super(message);
    this.name = 'ConversionError';
    /** The byte of the input at fault (0 for an encoding that cannot be told). */
    this.offset = offset;
  }
}

function encodingNumber(encoding) {
  if (encoding === undefined) return 0;
  const name = ENCODING_ALIASES[String(encoding).toLowerCase().replace(/_/g, '-')];
  if (!name) throw new TypeError(`Unknown encoding ${JSON.stringify(encoding)}; use one of ${ENCODINGS.join(', ')}`);
  return ENCODINGS.indexOf(name);
}

function targetNumber(to) {
  if (to === undefined || to === 'traditional') return 0;
  if (to === 'simplified') return 1;
  throw new TypeError(`Unknown target ${JSON.stringify(to)}; use "traditional" or "simplified"`);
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
async function loadEngine(source) {
  const module = source instanceof WebAssembly.Module ? source : await WebAssembly.compile(source);
  const instance = await WebAssembly.instantiate(module, {
    env: { emscripten_notify_memory_growth() {} },
    wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`tesmadil.wasm exited with ${code}`); } },
  });
  return new Engine(instance.exports);
}

class Engine {
  constructor(wasm) {
    this.wasm = wasm;
    wasm._initialize();
    this.encoder = new TextEncoder();
    // A mark at the start of a text is a character of it, kept as the library keeps it.
    this.decoder = new TextDecoder('utf-8', { ignoreBOM: true });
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

  // The result of the last call: its bytes (a view into the module's memory, valid until the
  // next call) or a thrown ConversionError.
  result(pointer) {
    this.refresh();
    const data = this.words[pointer >> 2], size = this.words[(pointer >> 2) + 1];
    const failed = this.words[(pointer >> 2) + 2], offset = this.doubles[(pointer >> 3) + 2];
    const bytes = this.bytes.subarray(data, data + size);
    if (failed) throw new ConversionError(this.decoder.decode(bytes), Math.max(0, offset));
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
   * UTF-8; 'auto' finds it from the text) come back as bytes in the same encoding.
   */
  convert(input, to, options = {}) {
    const target = targetNumber(to);
    const annotate = options.annotate ? 1 : 0;
    const bytes = asBytes(input);
    if (bytes === null) {
      if (typeof input !== 'string') throw new TypeError('The text must be a string or a Uint8Array');
      if (options.encoding !== undefined && encodingNumber(options.encoding) !== 0)
        throw new TypeError('A string is converted as Unicode text; give bytes with their encoding');
      const size = this.putText(input);
      return this.decoder.decode(this.result(this.wasm.tw_convert(size, target, annotate, 0)));
    }
    const size = this.putBytes(bytes);
    return this.result(this.wasm.tw_convert(size, target, annotate, encodingNumber(options.encoding))).slice();
  }

  toTraditional(input, options) { return this.convert(input, 'traditional', options); }
  toSimplified(input, options) { return this.convert(input, 'simplified', options); }

  /** The bytes read in one encoding and written in another, character for character. */
  transcode(input, from, to) {
    const bytes = typeof input === 'string' ? this.encoder.encode(input) : asBytes(input);
    const size = this.putBytes(bytes);
    return this.result(this.wasm.tw_transcode(size, encodingNumber(from), encodingNumber(to))).slice();
  }

  /** Bytes in an encoding as a string; a byte-order mark is dropped. */
  decode(bytes, encoding) {
    const text = this.decoder.decode(this.transcode(bytes, encoding, 'utf-8'));
    return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  }

  /**
   * The encoding of bytes, found as the converter finds it: { encoding, marked }. Throws a
   * ConversionError (offset 0) when it cannot be told, with `likely` naming the candidates.
   */
  detectEncoding(input) {
    const size = this.putBytes(asBytes(input));
    const pointer = this.wasm.tw_detect(size);
    this.refresh();
    const failed = this.words[(pointer >> 2) + 2];
    const number = this.doubles[(pointer >> 3) + 2];
    if (!failed) return { encoding: ENCODINGS[number], marked: this.words[(pointer >> 2) + 1] === 1 };
    try {
      this.result(pointer);
    } catch (error) {
      error.unclear = number < 0;
      const named = /\(([^)]*)\)/.exec(error.message);
      error.likely = named ? named[1].replace(/\?$/, '').split(' or ').map((name) => name.toLowerCase()) : [];
      throw error;
    }
  }

  /**
   * A large text converted in pieces, calling progress(fraction) between them; returns the
   * converted bytes as a list of pieces, in the input's encoding.
   */
  convertLarge(input, to, options = {}, progress = () => {}) {
    const bytes = asBytes(input);
    const stream = this.wasm.tw_stream_new(targetNumber(to), options.annotate ? 1 : 0,
      encodingNumber(options.encoding));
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
    } finally {
      this.wasm.tw_stream_free(stream);
    }
  }

  /** The built-in table's two lists, entry i of each a pair. */
  lists() {
    const list = (which) => this.decode(this.result(this.wasm.tw_list(which)).slice(), 'gbk')
      .split('\r\n').filter((line) => line !== '');
    return { simplified: list(0), traditional: list(1) };
  }

  version() { return this.decoder.decode(this.result(this.wasm.tw_version())); }
}

export { loadEngine, Engine, ConversionError, ENCODINGS };
