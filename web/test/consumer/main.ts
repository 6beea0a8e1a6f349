// A program using the package as its README shows, checked against the package's types.
import { ConversionError, convert, detectEncoding, encode, ready, toSimplified, toTraditional, uncertain, version } from 'tesmadil';
import type { UncertainCharacter, Word } from 'tesmadil';

const traditional: string = toTraditional('国家的简体中文', { annotate: false });
const simplified: string = toSimplified('國家');
const gbk: Uint8Array = toTraditional(encode('简体中文的文件', 'gbk'), { encoding: 'gbk' });
let offset = -1;
try {
  toTraditional(new Uint8Array([0xe5, 0x9b]), { encoding: 'utf-8' });
} catch (error) {
  if (error instanceof ConversionError) offset = error.offset;
}
// Text of either kind, as a program may hold it.
const either = (Math.random() < 2 ? '国家' : new Uint8Array()) as string | Uint8Array;
const back: string | Uint8Array = toSimplified(toTraditional(either));
console.log(back === '国家' ? 'either' : 'wrong');
// By words, with a region and words of one's own (the tables loaded first, as in a browser);
// the characters no word decided.
await ready({ phrases: true, to: 'traditional' });
const words: Word[] = [['软件', '軟體']];
const byWords: string = convert('软件的头发', { to: 'traditional', phrases: true, region: 'tw', regionWords: true, words });
const unsure: UncertainCharacter[] = uncertain('发', { to: 'traditional' });
console.log(byWords, unsure.map((u) => `${u.offset}:${u.character}>${u.chosen}/${u.others.join('')}`).join());
console.log(traditional, simplified, gbk.length, detectEncoding(gbk).encoding, offset, version);
