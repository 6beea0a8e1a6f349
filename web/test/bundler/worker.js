// A module worker as the package's README shows it: the handler set at once, the engine loaded
// inside it, so the first message is answered.
import { ready, toTraditional } from 'tesmadil/lazy';

self.onmessage = async (event) => {
  await ready();
  self.postMessage(toTraditional(event.data));
};
