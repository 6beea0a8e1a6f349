// A CommonJS program (TypeScript, module nodenext, in a "type": "commonjs" project) using the
// package as its README shows: require() through the import, then await ready().
import { ConversionError, ready, toSimplified, toTraditional, version } from 'tesmadil';

async function main(): Promise<void> {
  await ready();
  const either: string | Uint8Array = Math.random() < 2 ? '国家' : new Uint8Array();
  const converted = toTraditional(either);
  let offset = -1;
  try {
    toTraditional(new Uint8Array([0xe5, 0x9b]), { encoding: 'utf-8' });
  } catch (error) {
    if (error instanceof ConversionError) offset = error.offset;
  }
  console.log(converted, toSimplified('國家'), offset, version);
}
main();
