// A page as a program built with a bundler writes it: the package imported by its name, and a
// module worker that imports it too, sent a message the moment it is made. (Opened from the
// disk, where browsers allow no worker, the page converts on its own thread only.)
// The word tables are fetched only when words are first asked: what the page loaded until
// then, and after.
import { ConversionError, encode, ready, toSimplified, toTraditional } from 'tesmadil';

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
let offset = -1;
try {
  toTraditional(new Uint8Array([0xe5, 0x9b]));
} catch (error) {
  if (error instanceof ConversionError) offset = error.offset;
}
const results = {
  traditional: toTraditional('国家的简体中文'),
  annotated: toTraditional('国家', { annotate: true }),
  simplified: toSimplified('乾隆'),
  gbk: hex(toTraditional(encode('国家', 'gbk'), { encoding: 'gbk' })),
  offset,
};
// (From the disk, where no resource is timed, webpack's chunk shows as the script it adds.)
const loadedNow = () => [...performance.getEntriesByType('resource').map((entry) => entry.name),
  ...Array.from(document.scripts, (script) => script.src)];
const early = loadedNow();
let refused = '';
try {
  toTraditional('头发', { phrases: true });
} catch (error) {
  refused = /await ready\(\{ phrases: true \}\)/.test(error.message) ? 'await ready' : error.message;
}
await ready({ phrases: true, to: 'traditional' });
results.byWords = toTraditional('他的头发', { phrases: true });
results.beforeReady = refused;
results.fetchedForWords = loadedNow().filter((name) => !early.includes(name)).length > 0;
const fromWorker = location.protocol === 'file:' ? Promise.resolve('none from the disk') : new Promise((resolve) => {
  const worker = new Worker(new URL('./worker.js', import.meta.url), { type: 'module' });
  worker.onmessage = (event) => resolve(event.data);
  worker.onerror = (event) => resolve(`worker error: ${event.message}`);
  worker.postMessage('国家的简体中文');
});
fromWorker.then((worker) => {
  document.getElementById('out').textContent = JSON.stringify({ ...results, worker });
});
