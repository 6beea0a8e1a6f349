// A module worker as the package's README shows it: the handler set at once, the engine loaded
// inside it, so the first message is answered.
// By words, the tables of the one direction are loaded first.
import { ready, toTraditional } from 'tesmadil/lazy';

self.onmessage = async (event) => {
  await ready();
  const byTable = toTraditional(event.data);
  await ready({ phrases: true, to: 'traditional' });
  self.postMessage(`${byTable} ${toTraditional('头发', { phrases: true })}`);
};
