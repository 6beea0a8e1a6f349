// The page's worker: converts texts too large for the page's own thread, and dropped files,
// posting its progress. The engine's code stands before this in the same script.
let enginePromise = null;

// A file's encoding as the window finds it: what the text tells; a text too short to tell, or
// not valid in any encoding but GBK's byte-for-byte reading, as GBK, with a note why.
function encodingOfFile(engine, bytes) {
  try {
    return { encoding: engine.detectEncoding(bytes).encoding, note: '' };
  } catch (error) {
    if (!error.unclear) throw error;
    return { encoding: 'gbk', note: error.message };
  }
}

self.onmessage = async (event) => {
  const job = event.data;
  if (job.wasm) {
    enginePromise = loadEngine(job.wasm);
    return;
  }
  try {
    const engine = await enginePromise;
    const bytes = new Uint8Array(job.bytes);
    const { encoding, note } = job.encoding === 'detect'
      ? encodingOfFile(engine, bytes) : { encoding: job.encoding, note: '' };
    let last = 0;
    const pieces = engine.convertLarge(bytes, job.to, { annotate: job.annotate, encoding }, (fraction) => {
      const now = Date.now();
      if (now - last > 50 || fraction === 1) {
        last = now;
        self.postMessage({ id: job.id, progress: fraction });
      }
    });
    self.postMessage({ id: job.id, done: true, pieces, encoding, note },
      pieces.map((piece) => piece.buffer));
  } catch (error) {
    self.postMessage({ id: job.id, error: error.message, offset: error.offset });
  }
};
