// The page's worker: everything that takes time with a file or a large text, so the page keeps
// answering at any size: finding a file's encoding, reading it for the boxes, converting, and
// writing the result in another encoding. The engine's code stands before this in the same
// script. It holds the text the source box stands for; the page holds what it shows.
let enginePromise = null;
// The source text: its bytes and their encoding.
let source = null;

// What the page may show of a text: { text, length } (its first `shown` characters).
const display = (engine, bytes, encoding, shown) => engine.display(bytes, encoding, shown);

// A file's encoding by the window's rule; bytes that are no text are refused.
const opening = (engine, bytes) => engine.open(bytes);

function joined(pieces) {
  const whole = new Uint8Array(pieces.reduce((n, piece) => n + piece.length, 0));
  let at = 0;
  for (const piece of pieces) { whole.set(piece, at); at += piece.length; }
  return whole;
}

// The text converted in its own encoding; where that encoding cannot hold the result (Big5
// made simplified), converted as UTF-8 instead, `held` then naming the encoding that could not.
function converted(engine, bytes, encoding, job, progress) {
  const options = { ...job.options, encoding };
  try {
    return { bytes: joined(engine.convertLarge(bytes, job.to, options, progress)), encoding, held: null };
  } catch (error) {
    if (error.kind !== 'unencodable' || encoding === 'utf-8') throw error;
    const utf8 = engine.transcode(bytes, encoding, 'utf-8');
    const pieces = engine.convertLarge(utf8, job.to, { ...job.options, encoding: 'utf-8' }, progress);
    return { bytes: joined(pieces), encoding: 'utf-8', held: encoding };
  }
}

const jobs = {
  // A file opened into the source box.
  open(engine, job) {
    const bytes = new Uint8Array(job.bytes);
    const file = opening(engine, bytes);
    source = { bytes, encoding: file.encoding };
    return { file, shown: display(engine, bytes, file.encoding, job.shown) };
  },
  // A large text pasted into the source box.
  paste(engine, job) {
    const bytes = new TextEncoder().encode(job.text);
    source = { bytes, encoding: 'utf-8' };
    return { shown: { text: job.text.slice(0, job.shown), length: job.text.length } };
  },
  // The source text, or the text sent, converted.
  convert(engine, job, progress) {
    const { bytes, encoding } = job.text !== undefined
      ? { bytes: new TextEncoder().encode(job.text), encoding: 'utf-8' } : source;
    const result = converted(engine, bytes, encoding, job, progress);
    // By words: the characters no word decided in the part the page shows.
    const uncertain = job.options.phrases ? engine.uncertain(bytes, job.to, { ...job.options, encoding, most: job.shown }) : null;
    return { ...result, uncertain, shown: display(engine, result.bytes, result.encoding, job.shown), transfer: [result.bytes.buffer] };
  },
  // Bytes saved in an encoding, as the window saves a file (Engine.save).
  save(engine, job) {
    const bytes = engine.save(new Uint8Array(job.bytes), job.from, job.to, { opened: job.opened, typed: job.typed });
    return { bytes, transfer: [bytes.buffer] };
  },
  // A dropped file converted in its own encoding.
  drop(engine, job, progress) {
    const bytes = new Uint8Array(job.bytes);
    const file = opening(engine, bytes);
    const result = converted(engine, bytes, file.encoding, job, progress);
    return { file, ...result, transfer: [result.bytes.buffer] };
  },
};

self.onmessage = async (event) => {
  const job = event.data;
  if (job.wasm) {
    enginePromise = loadEngine(job.wasm);
    return;
  }
  // A direction's word tables, given before the first job by words that needs them.
  if (job.words) {
    enginePromise = enginePromise.then((engine) => { engine.supplyWords(job.words, new Uint8Array(job.bytes)); return engine; });
    return;
  }
  try {
    const engine = await enginePromise;
    let last = 0;
    const progress = (fraction) => {
      const now = Date.now();
      if (now - last > 50 || fraction === 1) {
        last = now;
        self.postMessage({ id: job.id, progress: fraction });
      }
    };
    const { transfer = [], ...reply } = jobs[job.kind](engine, job, progress);
    self.postMessage({ id: job.id, ...reply }, transfer);
  } catch (error) {
    const { message, kind, offset, line, column, codePoint, likely, looksLike } = error;
    self.postMessage({ id: job.id, error: { message, kind, offset, line, column, codePoint, likely, looksLike } });
  }
};
