// A page as a program built with a bundler writes it: the package imported by its name.
import { ConversionError, encode, toSimplified, toTraditional } from 'tesmadil';

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
let offset = -1;
try {
  toTraditional(new Uint8Array([0xe5, 0x9b]));
} catch (error) {
  if (error instanceof ConversionError) offset = error.offset;
}
document.getElementById('out').textContent = JSON.stringify({
  traditional: toTraditional('国家的简体中文'),
  annotated: toTraditional('国家', { annotate: true }),
  simplified: toSimplified('乾隆'),
  gbk: hex(toTraditional(encode('国家', 'gbk'), { encoding: 'gbk' })),
  offset,
});
