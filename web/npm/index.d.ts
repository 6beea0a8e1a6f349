/** The direction of a conversion. */
export type Target = 'traditional' | 'simplified';

/** The encodings bytes may come in; 'auto' finds it from the text, as the converter does. */
export type Encoding = 'utf-8' | 'gbk' | 'gb18030' | 'utf-16le' | 'utf-16be' | 'big5' | 'auto';

/** Taiwan's or Hong Kong's forms of characters (為/爲, 裡/裏, 啟/啓), with `phrases`. */
export type Region = 'tw' | 'hk';

/** A word of the user's and its form: [simplified, traditional], as 软件, 軟體. */
export type Word = [simplified: string, traditional: string];

/** How a text is converted by words (`phrases: true`); the table's rule when it is not. */
export interface WordOptions {
  /** By words instead of the table's rule: each word in the form its meaning takes (头发 →
   * 頭髮, 系统 → 系統), a character outside any word in its usual form. Off by default. */
  phrases?: boolean;
  /** With phrases: the region's forms of characters; to simplified, read back from them. */
  region?: Region;
  /** With a region: its own words too (软件 → 軟體, 鼠标 → 滑鼠 in Taiwan; back, 軟體 →
   * 软件). Off by default. */
  regionWords?: boolean;
  /** With phrases: the user's own words, which win over the dictionary's. */
  words?: readonly Word[];
}

export interface Options extends WordOptions {
  /** Writes each converted character with its counterpart, as 国(國) followed by a space. */
  annotate?: boolean;
  /** The encoding of byte input (default 'utf-8'); the result comes back in the same one. */
  encoding?: Encoding;
}

/** A character of several forms that no word decided: a person may check just these. */
export interface UncertainCharacter {
  /** Where it is in the text given, as the string's index (UTF-16 code units). */
  offset: number;
  /** Where it stands in the text given, from 1, in characters. */
  line: number;
  column: number;
  /** The character, the form written (its usual one), and its other forms. */
  character: string;
  chosen: string;
  others: string[];
  /** Where its form is in the result, as the result string's index. */
  resultOffset: number;
}

/** A text not valid in its encoding, or whose result that encoding cannot hold. */
export class ConversionError extends Error {
  readonly name: 'ConversionError';
  /** The byte of the input at fault; 0 when the encoding cannot be told. */
  readonly offset: number;
  /** For detectEncoding: the encoding could not be told (too short, or valid in none). */
  readonly unclear?: boolean;
  /** What went wrong: bytes not valid in their encoding, a character it cannot hold, an
   * encoding that cannot be told, a text plainly not Chinese, bytes that are no text. */
  readonly kind: 'invalid' | 'unencodable' | 'unclear' | 'foreign' | 'not-text' | 'other';
  /** For 'foreign' and 'not-text': what the text looks like ('euc-kr', 'euc-jp', 'shift-jis',
   * 'japanese', 'korean', '8-bit', 'hz', 'iso-2022', 'binary'; 'partly-utf-8' for a text with
   * a part in UTF-8 among another encoding's text). */
  readonly looksLike?: string;
  /** Where the byte at fault stands, from 1, in characters; 0 where not known. */
  readonly line: number;
  readonly column: number;
  /** For 'unencodable': the character the encoding cannot hold. */
  readonly codePoint?: number;
  /** For detectEncoding: the likely encodings, best first; none for a text valid in none. */
  readonly likely?: Encoding[];
}

/** The text with simplified characters made traditional: 国家 → 國家. */
export function toTraditional(text: string, options?: Omit<Options, 'encoding'>): string;
export function toTraditional(bytes: Uint8Array, options?: Options): Uint8Array;
export function toTraditional(input: string | Uint8Array, options?: Options): string | Uint8Array;

/** The text with traditional characters made simplified: 國家 → 国家. */
export function toSimplified(text: string, options?: Omit<Options, 'encoding'>): string;
export function toSimplified(bytes: Uint8Array, options?: Options): Uint8Array;
export function toSimplified(input: string | Uint8Array, options?: Options): string | Uint8Array;

/** Either direction, chosen by `to` (default 'traditional'); as toTraditional and toSimplified. */
export function convert(text: string, options?: Omit<Options, 'encoding'> & { to?: Target }): string;
export function convert(bytes: Uint8Array, options?: Options & { to?: Target }): Uint8Array;
export function convert(input: string | Uint8Array, options?: Options & { to?: Target }): string | Uint8Array;

/**
 * The characters of several forms that no word decided when the text is converted by words
 * (as convert(text, { ...options, phrases: true }) converts it), in order.
 */
export function uncertain(text: string, options?: Omit<WordOptions, 'phrases'> & { to?: Target; annotate?: boolean }): UncertainCharacter[];

/** The encoding of bytes, found from the text; throws ConversionError when it cannot be told. */
export function detectEncoding(bytes: Uint8Array): { encoding: Exclude<Encoding, 'auto'>; marked: boolean };

/** Bytes in an encoding as a string; a byte-order mark is dropped. */
export function decode(bytes: Uint8Array, encoding: Exclude<Encoding, 'auto'>): string;

/** A string written in an encoding; throws ConversionError for a character it cannot hold. */
export function encode(text: string, encoding: Exclude<Encoding, 'auto'>): Uint8Array;

/** The built-in table: entry i of each list is one pair (万 and 萬 first). */
export function lists(): { simplified: string[]; traditional: string[] };

/** The engine's version, as "1.03". */
export const version: string;

/**
 * A page's HTML converted in place: the text under `root`, the attributes title, alt and
 * placeholder, the document's title (for a Document) and lang (zh-CN ↔ zh-TW, zh-Hans ↔
 * zh-Hant). Script, style, textarea, elements marked translate="no" and those whose lang is
 * not Chinese are left alone.
 */
export function convertDocument(root: Document | Element,
  options?: { to?: Target; annotate?: boolean } & WordOptions): { restore(): void };

/**
 * Loads the engine (once; later calls give the same promise). Done already when this module
 * is imported as 'tesmadil'; needed first with 'tesmadil/lazy', require('tesmadil') and the
 * <script> build. `source`: the module's bytes, to load them from elsewhere.
 */
export function ready(source?: BufferSource | WebAssembly.Module): Promise<void>;
/**
 * Loads the engine and the word tables that conversion by words needs: of one direction with
 * `to`, else both. In node they are read on first use without it; in browsers and workers a
 * call by words before it has settled throws. The engine alone leaves them out (2 MB).
 */
export function ready(options: { phrases: true; to?: Target }): Promise<void>;
