// tesmadil: Chinese text between simplified and traditional characters, with the table of
// 2,553 character pairs of the Tesmadil program. The engine is WebAssembly, loaded once when
// this module is first imported (top-level await), so every call after is synchronous. In a
// worker, import 'tesmadil/lazy' and await ready() inside the message handler instead.
import { ready } from './lazy.js';

export * from './lazy.js';
await ready();
